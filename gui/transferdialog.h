#pragma once
// The progress dialog of a transfer, as both programs show it: a status line
// and a progress bar, and, where the program has them, a Cancel button and
// the "compare after programming" check box. The user cannot close it: it
// has no close box, and Escape, Alt+F4 and the window manager's close do
// nothing; the run closes it (Finish) after its last message has been held.
// What differs between the programs (sizes, places, cursor, buttons) is the
// look it is built from.

#include "gui/queuedtransferstatus.h"
#include "link/transfer.h"

#include <QColor>
#include <QDialog>
#include <QRect>
#include <QSize>
#include <QString>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace gui {

struct TransferDialogLook {
    QSize client{};
    Qt::WindowFlags flags{};
    // The status line; a zero height is one line of the bold font. A
    // wrapped line is aligned to its top-left corner.
    QRect actionName{};
    bool wrapActionName = false;
    bool waitCursor = false;
    // The Cancel button and the check box; an empty caption leaves the
    // check box out, an empty rectangle the button.
    QRect cancelButton{};
    QString compareCaption{};
    QRect compareCheckBox{};
};

class TransferProgressDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kProgressMax = 256;
    // Between the check box's caption and Cancel, at the least.
    static constexpr int kCaptionGap = 2;
    // Right of Cancel, at the least, when it moves to make room.
    static constexpr int kMinRightMargin = 8;

    // cancel: what the Cancel button sets (the look must have the button).
    explicit TransferProgressDialog(const TransferDialogLook& look, gktlink::CancelToken* cancel = nullptr,
                                    QWidget* parent = nullptr);

    // Shows what status reports, in order, on this dialog's thread.
    void Follow(QueuedTransferStatus& status);

    // The status line: the text, and the colour unless it is Normal (a step
    // keeps the colour the line has). A second line of the text (the likely
    // cause of a failure) is the line's tool tip.
    void ShowStatus(const QString& text, gktlink::StatusColour colour);
    QString StatusText() const;
    QColor StatusColour() const;
    void SetProgressMax(int max);
    void SetProgress(int position);

    // Ends the modal run; the only way the dialog closes. Whatever the
    // followed status reported before is shown first.
    void Finish();

    QLabel* ActionName = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QCheckBox* CompareConfCheckBox = nullptr; // null without the check box
    QPushButton* Button1 = nullptr;           // Cancel; null without it

  signals:
    // Each status line as it is shown, with the colour it is shown in.
    void StatusShown(const QString& text, const QColor& colour);

  public slots:
    // Cancel: the run stops after the exchange in progress.
    void Button1Click();
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    gktlink::CancelToken* cancel_;
    QueuedTransferStatus* followed_ = nullptr;
    bool finishing_ = false;
};

} // namespace gui

#pragma once
// The transfer progress dialog: a status line and a progress bar that show
// what the transfer thread is doing. It has no button and no close box; the
// run closes it after its last message has been on screen for a while, and
// nothing the user does closes it earlier.

#include "gui/queuedtransferstatus.h"

#include <QColor>
#include <QDialog>

#include <atomic>

class QLabel;
class QProgressBar;

namespace ostrel {

class TFormReadWriteAtion : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kClientWidth = 376;
    static constexpr int kClientHeight = 87;
    static constexpr int kProgressMax = 256;

    explicit TFormReadWriteAtion(QWidget* parent = nullptr);
    ~TFormReadWriteAtion() override;

    // What the transfer thread reports into; the updates are shown on the
    // dialog's thread in the order they were made.
    gui::QueuedTransferStatus& Status() { return *status_; }

    // The status line: the text, and the colour unless it is Normal (a step
    // keeps the colour the line has).
    void ShowStatus(const QString& text, gktlink::StatusColour colour);
    QString StatusText() const;
    QColor StatusColour() const;

    // Ends the modal run; the only way the dialog closes. Whatever the
    // transfer reported before is shown first.
    void CloseByRun();

  signals:
    // The status line changed (text and the colour it is drawn in).
    void StatusShown(const QString& text, const QColor& colour);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  public slots:
    // Escape: nothing happens.
    void reject() override;

  private:
    gui::QueuedTransferStatus* status_ = nullptr;
    QLabel* ActionName = nullptr;
    QProgressBar* ProgressBar = nullptr;
    bool closingByRun_ = false;
};

// The dialog while it exists, empty otherwise. Set by the window's thread;
// the transfer thread waits for it before its first status text.
inline std::atomic<TFormReadWriteAtion*> FormReadWriteAtion{nullptr};

} // namespace ostrel

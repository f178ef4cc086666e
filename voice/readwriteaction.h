#pragma once
// The progress dialog of a voice transfer: the status line, the progress bar,
// the "compare after programming" check box and Cancel. The user cannot
// close it: it has no close box, and Escape and Alt+F4 do nothing; the
// transfer closes it after its final message has been shown for 1.5 s.

#include "voice/core/voicetransfer.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace vokalo {

class TFormReadWriteAtion : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kClientWidth = 376;
    static constexpr int kClientHeight = 113;
    // Between the check box's caption and Cancel, at the least.
    static constexpr int kCaptionGap = 2;
    // Right of Cancel, at the least, when it moves to make room.
    static constexpr int kMinRightMargin = 8;

    // Cancel and the check box write into controls, which the transfer
    // reads: the cancel token after every chunk, the check box once the image
    // has been written.
    explicit TFormReadWriteAtion(voice::TransferControls& controls, QWidget* parent = nullptr);

    // Called on the dialog's thread (the transfer hands them over queued).
    void ShowStatus(const QString& text, const QColor* colour);
    void SetProgressMax(int max);
    void SetProgress(int position);
    void ShowCompareChoice();
    void FreezeCompareChoice();
    // Ends the modal run; the only way the dialog closes.
    void Finish();

    QLabel* ActionName = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QCheckBox* CompareConfCheckBox = nullptr;
    QPushButton* Button1 = nullptr;

  signals:
    // Each status line as it is shown, with the colour it is shown in.
    void StatusShown(const QString& text, const QColor& colour);

  public slots:
    void Button1Click();
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    voice::TransferControls& controls_;
    bool finishing_ = false;
};

} // namespace vokalo

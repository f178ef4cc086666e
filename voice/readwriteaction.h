#pragma once
// The progress dialog of a voice transfer: the status line, the progress bar,
// the "compare after programming" check box and Cancel. The user cannot
// close it: it has no close box, and Escape and Alt+F4 do nothing; the
// transfer closes it after its final message has been shown for 1.5 s.

#include "gui/transferdialog.h"
#include "voice/core/voicetransfer.h"

namespace vokalo {

class TFormReadWriteAtion : public gui::TransferProgressDialog {
    Q_OBJECT
  public:
    // Cancel and the check box write into controls, which the transfer
    // reads: the cancel token after every chunk, the check box once the image
    // has been written.
    explicit TFormReadWriteAtion(voice::TransferControls& controls, QWidget* parent = nullptr);

    // Called on the dialog's thread (the transfer hands them over queued).
    void ShowCompareChoice();
    void FreezeCompareChoice();
};

} // namespace vokalo

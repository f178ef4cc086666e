#pragma once
// The transfer progress dialog of the configuration programmer: a status
// line and a progress bar that show what the transfer is doing, with an
// hourglass over them. It has no button and no close box; the run closes it
// after its last message has been on screen for a while, and nothing the
// user does closes it earlier.

#include "gui/transferdialog.h"

namespace ostrel {

class TFormReadWriteAtion : public gui::TransferProgressDialog {
    Q_OBJECT
  public:
    explicit TFormReadWriteAtion(QWidget* parent = nullptr);
};

} // namespace ostrel

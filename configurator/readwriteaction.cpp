#include "configurator/readwriteaction.h"

namespace ostrel {

// No button and no close box, an hourglass over it; the status line is one
// line of the bold font.
const gui::TransferDialogLook kReadWriteAtionLook{
    .client = QSize(376, 87),
    .flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint,
    .actionName = QRect(16, 20, 344, 0),
    .waitCursor = true,
};

TFormReadWriteAtion::TFormReadWriteAtion(QWidget* parent)
    : gui::TransferProgressDialog(kReadWriteAtionLook, nullptr, parent) {}

} // namespace ostrel

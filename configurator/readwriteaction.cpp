#include "configurator/readwriteaction.h"

namespace ostrel {

namespace {

gui::TransferDialogLook Look() {
    gui::TransferDialogLook look;
    look.client = QSize(TFormReadWriteAtion::kClientWidth, TFormReadWriteAtion::kClientHeight);
    look.flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    // One line of the bold font.
    look.actionName = QRect(16, 20, TFormReadWriteAtion::kClientWidth - 32, 0);
    look.waitCursor = true;
    return look;
}

} // namespace

TFormReadWriteAtion::TFormReadWriteAtion(QWidget* parent)
    : gui::TransferProgressDialog(Look(), nullptr, parent) {}

} // namespace ostrel

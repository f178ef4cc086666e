#include "voice/readwriteaction.h"

#include <QCheckBox>

namespace vokalo {

namespace {

gui::TransferDialogLook Look() {
    gui::TransferDialogLook look;
    look.client = QSize(TFormReadWriteAtion::kClientWidth, TFormReadWriteAtion::kClientHeight);
    // A title and nothing to close it with.
    look.flags =
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    // A long port name in a failure wraps into the gap above the bar.
    look.actionName = QRect(16, 16, 345, 34);
    look.wrapActionName = true;
    look.cancelButton = QRect(288, 80, 75, 25);
    look.compareCaption = QStringLiteral("Сравнить данные после программирования");
    look.compareCheckBox = QRect(16, 84, 270, 21);
    return look;
}

} // namespace

TFormReadWriteAtion::TFormReadWriteAtion(voice::TransferControls& controls, QWidget* parent)
    : gui::TransferProgressDialog(Look(), &controls.cancel, parent) {
    connect(CompareConfCheckBox, &QCheckBox::toggled, this,
            [&controls](bool on) { controls.compareAfterProgramming = on; });
}

void TFormReadWriteAtion::ShowCompareChoice() {
    CompareConfCheckBox->setChecked(true);
    CompareConfCheckBox->show();
}

void TFormReadWriteAtion::FreezeCompareChoice() {
    CompareConfCheckBox->setEnabled(false);
}

} // namespace vokalo

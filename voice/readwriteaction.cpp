#include "voice/readwriteaction.h"

#include <QCheckBox>

namespace vokalo {

// A title and nothing to close it with; Cancel and the check box below the
// bar. A long port name in a failure wraps into the gap above the bar.
const gui::TransferDialogLook kReadWriteAtionLook{
    .client = QSize(376, 113),
    .flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint,
    .actionName = QRect(16, 16, 345, 34),
    .wrapActionName = true,
    .cancelButton = QRect(288, 80, 75, 25),
    .compareCaption = QStringLiteral("Сравнить данные после программирования"),
    .compareCheckBox = QRect(16, 84, 270, 21),
};

TFormReadWriteAtion::TFormReadWriteAtion(voice::TransferControls& controls, QWidget* parent)
    : gui::TransferProgressDialog(kReadWriteAtionLook, &controls.cancel, parent) {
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

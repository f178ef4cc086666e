#include "voice/comportsetup.h"

namespace vokalo {

// Where the dialog was laid out on the screen (moved inside the screen when
// that place is off it); the list without a panel around it.
const gui::ComPortDialogLook kComPortLook{
    .client = QSize(193, 105),
    .flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint,
    .list = QRect(16, 24, 161, 22),
    .guardWheel = true,
    .okButton = QRect(16, 64, 75, 25),
    .cancelButton = QRect(104, 64, 75, 25),
    .at = QPoint(433, 458),
};

TFormCOMPortSetup::TFormCOMPortSetup(gktlink::Port& port, std::string& portName,
                                     std::function<bool()> openPort, std::function<void()> portPanelRule,
                                     QWidget* parent)
    : gui::ComPortDialog(kComPortLook, port, portName, std::move(openPort), std::move(portPanelRule),
                         parent) {
    setObjectName(QStringLiteral("FormCOMPortSetup"));
}

} // namespace vokalo

#include "voice/comportsetup.h"

namespace vokalo {

namespace {

gui::ComPortDialogLook Look() {
    gui::ComPortDialogLook look;
    look.client = QSize(TFormCOMPortSetup::kClientWidth, TFormCOMPortSetup::kClientHeight);
    look.flags =
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    look.list = QRect(16, 24, 161, 22);
    look.guardWheel = true;
    look.okButton = QRect(16, 64, 75, 25);
    look.cancelButton = QRect(104, 64, 75, 25);
    look.at = QPoint(TFormCOMPortSetup::kLeft, TFormCOMPortSetup::kTop);
    return look;
}

} // namespace

TFormCOMPortSetup::TFormCOMPortSetup(gktlink::Port& port, std::string& portName,
                                     std::function<bool()> openPort, std::function<void()> portPanelRule,
                                     QWidget* parent)
    : gui::ComPortDialog(Look(), port, portName, std::move(openPort), std::move(portPanelRule), parent) {
    setObjectName(QStringLiteral("FormCOMPortSetup"));
}

} // namespace vokalo

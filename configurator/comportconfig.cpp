#include "configurator/comportconfig.h"

#include "common/porttexts.h"
#include "gui/userdialogs.h"

namespace ostrel {

namespace {

// The caption of the program's error boxes.
const QString kErrorCaption = QStringLiteral("Программатор GSM контроллера GKT4100");

gui::ComPortDialogLook Look() {
    gui::ComPortDialogLook look;
    look.client = QSize(TFormCOMPortConfig::kClientWidth, TFormCOMPortConfig::kClientHeight);
    look.flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint;
    look.panel = QRect(8, 8, 181, 81);
    // Inside the panel, as high as the list wants.
    look.list = QRect(16, 24, 145, 0);
    look.okButton = QRect(16, 96, 75, 25);
    look.cancelButton = QRect(108, 96, 75, 25);
    return look;
}

// Opens the port under portName; false (and the error shown) when it could
// not be opened. A failed opening leaves the port closed.
bool OpenPort(gktlink::Port& port, const std::string& portName, gui::UserDialogs& dialogs, QWidget* parent) {
    const gktlink::OpenError error = port.Open(portName);
    if (error == gktlink::OpenError::None && port.Connected())
        return true;
    port.Close();
    const gktlink::OpenError shown = error == gktlink::OpenError::None ? gktlink::OpenError::Other : error;
    dialogs.Message(parent, QMessageBox::Critical, kErrorCaption,
                    QString::fromStdString(porttexts::OpenErrorText(shown, portName)), QMessageBox::Ok);
    return false;
}

} // namespace

TFormCOMPortConfig::TFormCOMPortConfig(gktlink::Port& port, std::string& portName, gui::UserDialogs& dialogs,
                                       std::function<void()> portPanelRule, QWidget* parent)
    : gui::ComPortDialog(
          Look(), port, portName,
          [this, &port, &portName, &dialogs] { return OpenPort(port, portName, dialogs, this); },
          std::move(portPanelRule), parent) {
    setObjectName(QStringLiteral("FormCOMPortConfig"));
}

TFormCOMPortConfig::~TFormCOMPortConfig() {
    if (FormCOMPortConfig == this)
        FormCOMPortConfig = nullptr;
}

} // namespace ostrel

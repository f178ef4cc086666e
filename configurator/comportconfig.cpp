#include "configurator/comportconfig.h"

#include "common/porttexts.h"
#include "gui/userdialogs.h"

namespace ostrel {

namespace {

// The caption of the program's error boxes.
const QString kErrorCaption = QStringLiteral("Программатор GSM контроллера GKT4100");

// Centred; the list inside a sunken panel, as high as it wants to be.
const gui::ComPortDialogLook kComPortLook{
    .client = QSize(197, 130),
    .flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
             Qt::WindowCloseButtonHint,
    .panel = QRect(8, 8, 181, 81),
    .list = QRect(16, 24, 145, 0),
    .okButton = QRect(16, 96, 75, 25),
    .cancelButton = QRect(108, 96, 75, 25),
};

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
          kComPortLook, port, portName,
          [this, &port, &portName, &dialogs] { return OpenPort(port, portName, dialogs, this); },
          std::move(portPanelRule), parent) {
    setObjectName(QStringLiteral("FormCOMPortConfig"));
}

TFormCOMPortConfig::~TFormCOMPortConfig() {
    if (FormCOMPortConfig == this)
        FormCOMPortConfig = nullptr;
}

} // namespace ostrel

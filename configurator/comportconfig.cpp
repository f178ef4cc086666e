#include "configurator/comportconfig.h"

#include "common/porttexts.h"
#include "gui/comportcombobox.h"
#include "gui/userdialogs.h"
#include "gui/windowfont.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace ostrel {

namespace {

// The caption of the program's error boxes.
const QString kErrorCaption = QStringLiteral("Программатор GSM контроллера GKT4100");

} // namespace

TFormCOMPortConfig::TFormCOMPortConfig(gktlink::Port& port, std::string& portName, gui::UserDialogs& dialogs,
                                       std::function<void()> portPanelRule, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      port_(port), portName_(portName), dialogs_(dialogs), portPanelRule_(std::move(portPanelRule)) {
    setObjectName(QStringLiteral("FormCOMPortConfig"));
    setWindowTitle(QStringLiteral("Выбор COM порта"));
    gui::UseWindowFont(this);
    setFixedSize(kClientWidth, kClientHeight);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bevel->setGeometry(0, 0, kClientWidth, kClientHeight);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    panel->setGeometry(8, 8, 181, 81);

    ComComboBox1 = new gui::ComPortComboBox(panel);
    ComComboBox1->setObjectName(QStringLiteral("ComComboBox1"));
    ComComboBox1->setGeometry(16, 24, 145, ComComboBox1->sizeHint().height());
    // Opens with the port in use selected; a choice counts only with OK.
    ComComboBox1->Refresh(QString::fromStdString(portName_));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setGeometry(16, 96, 75, 25);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TFormCOMPortConfig::Button1Click);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    cancel->setGeometry(108, 96, 75, 25);
    connect(cancel, &QPushButton::clicked, this, &TFormCOMPortConfig::Button2Click);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFormCOMPortConfig::~TFormCOMPortConfig() {
    if (FormCOMPortConfig == this)
        FormCOMPortConfig = nullptr;
}

bool TFormCOMPortConfig::OpenPort() {
    const gktlink::OpenError error = port_.Open(portName_);
    if (error == gktlink::OpenError::None && port_.Connected())
        return true;
    // A failed opening leaves the port closed.
    port_.Close();
    const gktlink::OpenError shown = error == gktlink::OpenError::None ? gktlink::OpenError::Other : error;
    dialogs_.Message(this, QMessageBox::Critical, kErrorCaption,
                     QString::fromStdString(porttexts::OpenErrorText(shown, portName_)), QMessageBox::Ok);
    return false;
}

void TFormCOMPortConfig::Button1Click() {
    const std::string chosen = ComComboBox1->SelectedPort().toStdString();
    // Another name for an open port: it is opened again under that name now.
    if (chosen != portName_) {
        const bool wasOpen = port_.Connected();
        portName_ = chosen;
        if (wasOpen) {
            port_.Close();
            if (!OpenPort())
                return;
        }
    }
    if (!port_.Connected() && !OpenPort())
        return;
    accept();
}

void TFormCOMPortConfig::Button2Click() {
    reject();
}

void TFormCOMPortConfig::done(int result) {
    // OK, Cancel, Escape or the close box: the port panel tells the state.
    QDialog::done(result);
    FormClose();
}

void TFormCOMPortConfig::FormClose() {
    if (portPanelRule_)
        portPanelRule_();
}

} // namespace ostrel

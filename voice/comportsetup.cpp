#include "voice/comportsetup.h"

#include "gui/comportcombobox.h"
#include "gui/wheelguard.h"
#include "gui/windowfont.h"
#include "voice/mainform.h"
#include "voice/resources.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace vokalo {

TFormCOMPortSetup::TFormCOMPortSetup(TForm1& form, QWidget* parent)
    : QDialog(parent != nullptr ? parent : &form), form_(form) {
    setObjectName(QStringLiteral("FormCOMPortSetup"));
    setWindowTitle(QStringLiteral("Выбор COM порта"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    gui::UseWindowFont(this);
    setFixedSize(kClientWidth, kClientHeight);

    auto* Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Bevel1->setGeometry(0, 0, kClientWidth, kClientHeight);

    ComComboBox1 = new gui::ComPortComboBox(this);
    ComComboBox1->setObjectName(QStringLiteral("ComComboBox1"));
    ComComboBox1->setGeometry(16, 24, 161, 22);
    ComComboBox1->Refresh(QString::fromStdString(form_.PortName()));
    gui::GuardWheel(this);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(16, 64, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TFormCOMPortSetup::Button1Click);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(104, 64, 75, 25);
    connect(Button2, &QPushButton::clicked, this, &TFormCOMPortSetup::Button2Click);

    QPoint at(kLeft, kTop);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        at.setX(qBound(area.left(), at.x(), area.right() - kClientWidth));
        at.setY(qBound(area.top(), at.y(), area.bottom() - kClientHeight - 30));
    }
    move(at);
}

void TFormCOMPortSetup::Button1Click() {
    const std::string name = ComComboBox1->SelectedPort().toStdString();
    // A new name closes the open port; the same name changes nothing.
    if (form_.ComPort1.Connected() && name != form_.portName_)
        form_.ComPort1.Close();
    form_.portName_ = name;
    if (form_.OpenComPort(true))
        accept();
}

void TFormCOMPortSetup::Button2Click() {
    reject();
}

void TFormCOMPortSetup::done(int result) {
    form_.ShowPortPanel();
    QDialog::done(result);
}

} // namespace vokalo

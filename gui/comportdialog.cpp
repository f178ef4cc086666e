/*
 * Builds the COM port dialog from a look: a raised bevel over the whole client area, an optional
 * sunken panel holding the port list, and OK and Cancel buttons at fixed places. The dialog keeps
 * references to the window's port and port name, so OK changes them in place. done() runs for
 * every way of closing and then calls the panel rule.
 */
#include "gui/comportdialog.h"

#include "gui/comportcombobox.h"
#include "gui/wheelguard.h"
#include "gui/windowfont.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace gui {

// port and portName are held as references, so both must outlive the dialog.
ComPortDialog::ComPortDialog(const ComPortDialogLook& look, gktlink::Port& port, std::string& portName,
                             std::function<bool()> openPort, std::function<void()> portPanelRule,
                             QWidget* parent)
    : QDialog(parent, look.flags), port_(port), portName_(portName), openPort_(std::move(openPort)),
      portPanelRule_(std::move(portPanelRule)) {
    setWindowTitle(QStringLiteral("Выбор COM порта"));
    UseWindowFont(this);
    setFixedSize(look.client);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bevel->setGeometry(QRect(QPoint(0, 0), look.client));

    QWidget* listParent = this;
    if (!look.panel.isEmpty()) {
        auto* panel = new QFrame(this);
        panel->setObjectName(QStringLiteral("Panel1"));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setLineWidth(2);
        panel->setGeometry(look.panel);
        listParent = panel;
    }

    ComComboBox1 = new ComPortComboBox(listParent);
    ComComboBox1->setObjectName(QStringLiteral("ComComboBox1"));
    QRect list = look.list;
    // A zero list height in the look is replaced by the combo box's own size hint height, which
    // exists only once the box is made.
    if (list.height() == 0)
        list.setHeight(ComComboBox1->sizeHint().height());
    ComComboBox1->setGeometry(list);
    // Opens with the port in use selected; a choice counts only with OK.
    ComComboBox1->Refresh(QString::fromStdString(portName_));
    if (look.guardWheel)
        GuardWheel(this);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(look.okButton);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &ComPortDialog::Button1Click);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(look.cancelButton);
    connect(Button2, &QPushButton::clicked, this, &ComPortDialog::Button2Click);

    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a given place, the dialog is centred. With one, it is clamped so its width fits
    // inside the right edge and its height plus 30 pixels fits above the bottom. Example: area
    // right 1919, client width 400, at.x 1800 gives x 1519.
    if (!look.at) {
        if (screen != nullptr)
            move(screen->availableGeometry().center() - rect().center());
        return;
    }
    QPoint at = *look.at;
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        at.setX(qBound(area.left(), at.x(), area.right() - look.client.width()));
        at.setY(qBound(area.top(), at.y(), area.bottom() - look.client.height() - 30));
    }
    move(at);
}

// SelectedPort gives the kept name of the chosen entry, or the typed text.
void ComPortDialog::Button1Click() {
    const std::string chosen = ComComboBox1->SelectedPort().toStdString();
    // Another name for an open port: it is opened again under that name now;
    // the same name changes nothing.
    if (chosen != portName_) {
        if (port_.Connected())
            port_.Close();
        portName_ = chosen;
    }
    // The dialog closes only when the port is open already or openPort_ reports success; on
    // failure it stays.
    if (port_.Connected() || (openPort_ && openPort_()))
        accept();
}

void ComPortDialog::Button2Click() {
    reject();
}

void ComPortDialog::done(int result) {
    // OK, Cancel, Escape or the close box: the port panel tells the state.
    QDialog::done(result);
    FormClose();
}

void ComPortDialog::FormClose() {
    // An empty rule is skipped, so the dialog also works without a status bar to update.
    if (portPanelRule_)
        portPanelRule_();
}

} // namespace gui

#pragma once
// The COM port dialog, as both programs show it: the list of the system's
// serial ports (a device path may also be typed) with OK and Cancel. OK makes
// the entry the window's port name, reopening an open port under a new name,
// opens the port when it is closed and closes the dialog only when the port
// is open then; an opening error is the program's to tell, and the dialog
// stays. Cancel leaves the port as it was. However the dialog closes, the
// window's port panel is brought up to date. What differs between the
// programs (sizes, places, frame) is the look it is built from.

#include "link/port.h"

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>
#include <string>

class QPushButton;

namespace gui {

class ComPortComboBox;

struct ComPortDialogLook {
    QSize client{};
    Qt::WindowFlags flags{};
    // A sunken panel around the list; none when empty. The list's place is
    // inside the panel then; a zero height is the list's own.
    QRect panel{};
    QRect list{};
    bool guardWheel = false;
    QRect okButton{};
    QRect cancelButton{};
    // Where the dialog goes on the screen (moved inside it); centred when
    // not given.
    std::optional<QPoint> at{};
};

class ComPortDialog : public QDialog {
    Q_OBJECT
  public:
    // port and portName are the window's port and the name it goes by (kept
    // in its settings file); openPort opens the port under portName and
    // tells the user why it could not, true when it is open then;
    // portPanelRule shows the port state in the window's status bar.
    ComPortDialog(const ComPortDialogLook& look, gktlink::Port& port, std::string& portName,
                  std::function<bool()> openPort, std::function<void()> portPanelRule,
                  QWidget* parent = nullptr);

    ComPortComboBox* ComboBox() const { return ComComboBox1; }

    ComPortComboBox* ComComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

  public slots:
    void Button1Click();
    void Button2Click();

  protected:
    void done(int result) override;

  private:
    void FormClose();

    gktlink::Port& port_;
    std::string& portName_;
    std::function<bool()> openPort_;
    std::function<void()> portPanelRule_;
};

} // namespace gui

#pragma once
// The COM port dialog of the voice programmer: a list of the system's serial
// ports (a device path may also be typed) with OK and Cancel. OK makes the
// entry the window's port, reopening it under the new name, and closes the
// dialog only when the port is open then; an opening error is shown and the
// dialog stays. However it closes, the port panel follows the port.

#include "gui/comportdialog.h"

namespace vokalo {

class TFormCOMPortSetup : public gui::ComPortDialog {
    Q_OBJECT
  public:
    // port and portName are the window's ComPort1 and the name it goes by
    // (kept in the settings file); openPort opens it under that name and
    // tells the user why it could not; portPanelRule shows the port state
    // in the window's status bar.
    TFormCOMPortSetup(gktlink::Port& port, std::string& portName, std::function<bool()> openPort,
                      std::function<void()> portPanelRule, QWidget* parent = nullptr);
};

} // namespace vokalo

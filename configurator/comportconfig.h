#pragma once
// The COM port dialog of the configuration programmer: the user picks the
// port from the list (or types a device path) and OK opens it. A port that
// cannot be opened is reported in an error box and the dialog stays; Cancel
// leaves the port as it was. However the dialog closes, the window's port
// panel is brought up to date.

#include "gui/comportdialog.h"

namespace gui {
class UserDialogs;
} // namespace gui

namespace ostrel {

class TFormCOMPortConfig : public gui::ComPortDialog {
    Q_OBJECT
  public:
    // port and portName are the window's ComPort1 and the name it goes by
    // (kept in the settings file); portPanelRule shows the port state in the
    // window's status bar.
    TFormCOMPortConfig(gktlink::Port& port, std::string& portName, gui::UserDialogs& dialogs,
                       std::function<void()> portPanelRule, QWidget* parent = nullptr);
    ~TFormCOMPortConfig() override;
};

// The dialog while it exists, empty otherwise (window's thread only).
inline TFormCOMPortConfig* FormCOMPortConfig = nullptr;

} // namespace ostrel

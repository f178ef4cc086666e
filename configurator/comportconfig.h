#pragma once
// The COM port dialog: the user picks the port from the list (or types a
// device path) and OK opens it. A port that cannot be opened is reported in
// an error box and the dialog stays; Cancel leaves the port as it was.
// However the dialog closes, the window's port panel is brought up to date.

#include "link/port.h"

#include <QDialog>

#include <functional>
#include <string>

namespace gui {
class ComPortComboBox;
class UserDialogs;
} // namespace gui

namespace ostrel {

class TFormCOMPortConfig : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kClientWidth = 197;
    static constexpr int kClientHeight = 130;

    // port and portName are the window's ComPort1 and the name it goes by
    // (kept in the settings file); portPanelRule shows the port state in the
    // window's status bar.
    TFormCOMPortConfig(gktlink::Port& port, std::string& portName, gui::UserDialogs& dialogs,
                       std::function<void()> portPanelRule, QWidget* parent = nullptr);
    ~TFormCOMPortConfig() override;

    gui::ComPortComboBox* ComboBox() const { return ComComboBox1; }

  public slots:
    void Button1Click();
    void Button2Click();

  protected:
    void done(int result) override;

  private:
    void FormClose();
    // Opens the port under portName_; false (and the error shown) when it
    // could not be opened.
    bool OpenPort();

    gktlink::Port& port_;
    std::string& portName_;
    gui::UserDialogs& dialogs_;
    std::function<void()> portPanelRule_;
    gui::ComPortComboBox* ComComboBox1 = nullptr;
};

// The dialog while it exists, empty otherwise (window's thread only).
inline TFormCOMPortConfig* FormCOMPortConfig = nullptr;

} // namespace ostrel

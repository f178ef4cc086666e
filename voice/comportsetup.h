#pragma once
// The COM port dialog of the voice programmer: a list of the system's serial
// ports (a device path may also be typed) with OK and Cancel. OK makes the
// entry the window's port, reopening it under the new name, and closes the
// dialog only when the port is open then; an opening error is shown and the
// dialog stays. However it closes, the port panel follows the port.

#include <QDialog>

class QPushButton;

namespace gui {
class ComPortComboBox;
}

namespace vokalo {

class TForm1;

class TFormCOMPortSetup : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kClientWidth = 193;
    static constexpr int kClientHeight = 105;
    // Where the dialog was laid out on the screen; moved inside the screen
    // when that place is off it.
    static constexpr int kLeft = 433;
    static constexpr int kTop = 458;

    explicit TFormCOMPortSetup(TForm1& form, QWidget* parent = nullptr);

    gui::ComPortComboBox* ComComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

  public slots:
    void Button1Click();
    void Button2Click();

  protected:
    void done(int result) override; // FormClose

  private:
    TForm1& form_;
};

} // namespace vokalo

#pragma once
// The configuration pages of the editor window: the page panels, their
// controls, moving them into the configuration image (StorePage) and filling
// them from it (ShowPage), and the page controls with behaviour of their own.
// The window (TForm1) owns one TPages and places its panels in the page area.
//
// Every control carries an object name (MaskEditPassword, ComboBoxDialPriority,
// TrackBarHiBarrier, StringGrid1, ...) so that the window, the services thread
// and the tests can find it. An edit with its up-down button is one QSpinBox
// named after the edit (EditDelayARM, EditAlarmDelay, ...).

#include "configurator/core/block.h"

#include <QColor>
#include <QObject>
#include <QWidget>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

class QCheckBox;
class QComboBox;
class QDateTime;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTableWidget;

// Request and state flags the pages hand to the controller services thread.
struct PageRequests {
    std::atomic<bool> clockEditActive{false};
    std::atomic<bool> setClockRequested{false};
    std::atomic<bool> sendPinRequested{false};

    // The clock text is written before setClockRequested is set and read by
    // the services thread after it has seen the flag; a copy under the lock.
    void SetClockText(const std::string& text) {
        std::lock_guard<std::mutex> g(clockLock_);
        clockText_ = text;
    }
    std::string ClockText() const {
        std::lock_guard<std::mutex> g(clockLock_);
        return clockText_;
    }

  private:
    mutable std::mutex clockLock_;
    std::string clockText_;
};

class TPages : public QObject {
    Q_OBJECT
  public:
    // The panels are created as children of pageArea. selectedIndex gives the
    // tree index of the selected node (-1 for none).
    TPages(config::ConfigImage& image, PageRequests& requests, QWidget* pageArea,
           std::function<int()> selectedIndex);
    ~TPages() override;

    // The panel of a tree index 0 to 29; several indexes share a panel. The
    // three picture pages (0, 13, 22) are the window's: nullptr here.
    QWidget* PanelFor(int index) const;

    // Controls of the page into the image / from the image. Indexes 0, 13,
    // 22 and every index outside 0 to 29 do nothing.
    void StorePage(int index);
    void ShowPage(int index);

    // Key table headers, row numbers and column widths (before page 12 is shown).
    void PrepareKeyTable();
    // Barrier and present-value labels in volts or percent for the selected page.
    void UpdateBarrierLabels();
    // Colour of the present-value label from the value, the barriers and the level.
    void UpdateCurrentValueColour();

    // --- Page controls with behaviour of their own (window's thread) ---

    // The clock page's "Установить": checks the typed controller time and,
    // when it is valid, asks the services thread to set the controller clock.
    // Runs on a mouse press on the button. Returns true when the request was made.
    bool Button2MouseDown();
    // The clock page's "Синхро.": the computer's time goes to the controller.
    void Button3Click();
    // Page 1's "Установить": stores the selected page, then asks for the PIN.
    void Button1Click();
    void ButtonVoltPercClick();
    // The label under "Переход в режим ОХРАНА импульсом или TOUCH,".
    void Label22Click();

    // --- Writes of the controller services thread (call on the window's
    // thread, e.g. through a queued call) ---

    // Present value of the shown input, 0 to 255: the bar, then the labels and
    // the colour follow.
    void SetCurrentValue(int value);
    // Controller clock as read from the controller: day, month, two-digit
    // year, hours and minutes (seconds stay the field's fixed 00). Numbers
    // above 99 are written from their last two digits.
    void ShowControllerClock(int day, int month, int year, int hour, int minute);
    // Computer clock field: the given local date and time.
    void ShowComputerClock(const QDateTime& now);

    // A key presented to the controller (16 upper-case hexadecimal digits).
    enum class KeyRegistration { Added, AlreadyInTable, TableFull };
    // Puts the key into the first row whose key code is 16 blanks, with the
    // user name "KEY" and the row number. A key already in the table shows
    // the warning (through ShowWarning, so this returns when it was closed)
    // and changes nothing; a full table changes nothing.
    KeyRegistration RegisterKey(const QString& keyText);

    // Texts of the key table row 1 to 8 (in the order shown), for the services thread.
    QString KeyCodeCell(int row) const;
    QString UserNameCell(int row) const;

    // The remembered colour of the present-value label.
    QColor CurrentValueColour() const { return currentValueColour_; }

  protected:
    // Every warning of the pages goes through here (a modal warning box with
    // an OK button); tests override it to see the messages.
    virtual void ShowWarning(const QString& caption, const QString& text);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildPanel1();
    void BuildPanel5();
    void BuildPanel2();
    void BuildPanel3();
    void BuildPanel4();
    void BuildPanel6();
    void BuildPanel9();
    QWidget* NewPanel(const char* name);

    void StoreCommon();
    void ShowCommon();
    void StoreConnection(int record);
    void ShowConnection(int record);
    void StoreTestPoints();
    void ShowTestPoints();
    void StorePower();
    void ShowPower();
    void StoreArmInput();
    void ShowArmInput();
    void StoreInput(int record);
    void ShowInput(int record);
    void StoreOutput(int record);
    void ShowOutput(int record);

    void TrackBarHiBarrierChange();
    void TrackBarLoBarrierChange();
    void RadioButtonReleLevelClick();
    void StringGrid1RowMoved();

    config::ConfigImage& image_;
    PageRequests& requests_;
    QWidget* pageArea_;
    std::function<int()> selectedIndex_;
    QColor currentValueColour_;
    bool restoringRows_ = false;

    QWidget* panel1_ = nullptr; // common connection parameters
    QWidget* panel5_ = nullptr; // connections
    QWidget* panel2_ = nullptr; // clock and test messages
    QWidget* panel3_ = nullptr; // power, indication
    QWidget* panel4_ = nullptr; // ARM input
    QWidget* panel6_ = nullptr; // inputs
    QWidget* panel9_ = nullptr; // relays and outputs

    // Page 1
    QLineEdit* maskEditPassword_ = nullptr;
    QLineEdit* maskEditDTMFPass_ = nullptr;
    QCheckBox* checkBoxControlOnlyList_ = nullptr;
    QCheckBox* checkBoxACK_ = nullptr;
    QCheckBox* checkBoxDTMFControlOnlyList_ = nullptr;
    QLineEdit* maskEditPIN_ = nullptr;
    QLineEdit* maskEditSMSCA_ = nullptr;
    QPushButton* button1_ = nullptr;
    QComboBox* comboBoxDialPriority_ = nullptr;

    // Pages 2 to 9
    QLabel* label74_ = nullptr;
    QLineEdit* maskEditPhone_ = nullptr;
    QComboBox* comboBoxTranspPrior_ = nullptr;
    QComboBox* comboBoxDialCount_ = nullptr;
    QComboBox* comboBoxVoiceData_ = nullptr;
    QCheckBox* checkBoxNotACK_ = nullptr;
    QComboBox* comboBoxDialTranspWaitTime_ = nullptr;
    QCheckBox* dialSources_[12] = {};
    QComboBox* comboBoxOnLineTime_ = nullptr;
    QComboBox* comboBoxSMSCount_ = nullptr;
    QComboBox* comboBoxSMSTranspWaitTime_ = nullptr;
    QCheckBox* smsSources_[12] = {};
    QCheckBox* checkBoxNotRcInCall_ = nullptr;

    // Page 10
    QLineEdit* maskEditTestTime_[4] = {};
    QComboBox* comboBoxTestTime_[4] = {};
    QLineEdit* maskEditContrCurTime_ = nullptr;
    QLineEdit* maskEditPCCurTime_ = nullptr;
    QPushButton* button2_ = nullptr;
    QPushButton* button3_ = nullptr;

    // Page 11
    QCheckBox* checkBoxExtPowerFault_ = nullptr;
    QComboBox* comboBoxPowerSignAverTime_ = nullptr;
    QComboBox* comboBoxRecoveryTime_ = nullptr;
    QCheckBox* checkBoxExtPowerRec_ = nullptr;
    QCheckBox* checkBoxBatteryDischargeEventEn_ = nullptr;
    QSpinBox* editAccDischargeVal_ = nullptr;
    QCheckBox* checkBoxIn8QualLev_ = nullptr;
    QCheckBox* checkBoxAllLedsDis_ = nullptr;
    QCheckBox* checkBoxActSvStBlinkEn_ = nullptr;

    // Page 12
    QRadioButton* armModeButtons_[4] = {}; // PulsAD, LevelAD, PulsARM, TouchAD
    QLabel* label22_ = nullptr;
    QSpinBox* editDelayARM_ = nullptr;
    QComboBox* comboBoxArmToRele_[4] = {};
    QComboBox* comboBoxDisarmToRele_[4] = {};
    QComboBox* comboBoxADHint_ = nullptr;
    QTableWidget* stringGrid1_ = nullptr;

    // Pages 14 to 21
    QLabel* label10_ = nullptr;
    QCheckBox* checkBoxSensEn_ = nullptr;
    QComboBox* comboBoxSensName_ = nullptr;
    QComboBox* comboBoxSensActSt_ = nullptr;
    QComboBox* comboBoxSensPassSt_ = nullptr;
    QComboBox* comboBoxSensType_ = nullptr;
    QComboBox* comboBoxSensActLevel_ = nullptr;
    QCheckBox* checkBox24HZone_ = nullptr;
    QComboBox* comboBoxAverageTime_ = nullptr;
    QSpinBox* editAlarmDelay_ = nullptr;
    QSpinBox* editRecoveryTime_ = nullptr;
    QCheckBox* checkBoxReleToAlarm_ = nullptr;
    QCheckBox* checkBoxListen_ = nullptr;
    QSlider* trackBarHiBarrier_ = nullptr;
    QSlider* trackBarLoBarrier_ = nullptr;
    QProgressBar* progressBarCurrentVal_ = nullptr;
    QLabel* labelHiBarrier_ = nullptr;
    QLabel* labelLoBarrier_ = nullptr;
    QLabel* labelCurrentVal_ = nullptr;
    QPushButton* buttonVoltPerc_ = nullptr;
    QComboBox* comboBoxActRele_[4] = {};
    QComboBox* comboBoxPassRele_[4] = {};

    // Pages 23 to 29
    QLabel* label6_ = nullptr;
    QCheckBox* checkBoxReleEn_ = nullptr;
    QComboBox* comboBoxReleName_ = nullptr;
    QRadioButton* radioButtonReleLevel_ = nullptr;
    QRadioButton* radioButtonRelePulse_ = nullptr;
    QSpinBox* editRelePulseTime_ = nullptr;
    QCheckBox* checkBoxSMSControlEn_ = nullptr;
    QCheckBox* checkBoxDTMFControlEn_ = nullptr;
    QCheckBox* checkBoxReleInversion_ = nullptr;
};

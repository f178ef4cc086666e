// Page exchange: the controls of a page into the configuration image
// (StorePage) and from it (ShowPage).

#include "configurator/core/eeprom.h"
#include "configurator/core/exteeprom.h"
#include "configurator/core/layout.h"
#include "configurator/core/modemeeprom.h"
#include "configurator/core/toucheeprom.h"
#include "configurator/pages/pagefields.h"
#include "configurator/pages/pages.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>

using namespace pagefields;
using config::F;

namespace {

// Source check boxes of a connection: inputs 1 to 8, power, ARMED, DISARMED, test.
constexpr F kDialSources[12] = {F::DialInput1, F::DialInput2, F::DialInput3, F::DialInput4,
                                F::DialInput5, F::DialInput6, F::DialInput7, F::DialInput8,
                                F::DialPower,  F::DialArm,    F::DialDisarm, F::DialTest};
// Index i here, in kDialSources and in dialSources_/smsSources_ refers to the same source, so the
// three arrays must keep one order.
constexpr F kSmsSources[12] = {F::SmsInput1, F::SmsInput2, F::SmsInput3, F::SmsInput4,
                               F::SmsInput5, F::SmsInput6, F::SmsInput7, F::SmsInput8,
                               F::SmsPower,  F::SmsArm,    F::SmsDisarm, F::SmsTest};
// These reaction tables follow the order of the four reaction combo boxes: relay 1, relay 2,
// output 1, output 2.
constexpr F kArmReaction[4] = {F::ArmReactionRelay1, F::ArmReactionRelay2, F::ArmReactionOutput1,
                               F::ArmReactionOutput2};
constexpr F kDisarmReaction[4] = {F::DisarmReactionRelay1, F::DisarmReactionRelay2, F::DisarmReactionOutput1,
                                  F::DisarmReactionOutput2};
constexpr F kActiveReaction[4] = {F::ActiveReactionRelay1, F::ActiveReactionRelay2, F::ActiveReactionOutput1,
                                  F::ActiveReactionOutput2};
constexpr F kPassiveReaction[4] = {F::PassiveReactionRelay1, F::PassiveReactionRelay2,
                                   F::PassiveReactionOutput1, F::PassiveReactionOutput2};
// The lowest maximum ShowOutput gives the pulse up-down; a larger stored pulse raises it.
constexpr int kPulseTimeMax = 250;

} // namespace

// Maps a page number to a record: pages 2..9 are connections 0..7, 14..21 are inputs 0..7 and
// 23..29 are outputs 0..6. For example, page 25 is output 2, shown as "Выход 1". Any other page
// stores nothing. ShowPage must use the same ranges.
void TPages::StorePage(int index) {
    if (index == 1)
        StoreCommon();
    else if (index >= 2 && index <= 9)
        StoreConnection(index - 2);
    else if (index == 10)
        StoreTestPoints();
    else if (index == 11)
        StorePower();
    else if (index == 12)
        StoreArmInput();
    else if (index >= 14 && index <= 21)
        StoreInput(index - 14);
    else if (index >= 23 && index <= 29)
        StoreOutput(index - 23);
}

// The mirror of StorePage, with the same page ranges. A page number outside them leaves the
// controls as they are.
void TPages::ShowPage(int index) {
    if (index == 1)
        ShowCommon();
    else if (index >= 2 && index <= 9)
        ShowConnection(index - 2);
    else if (index == 10)
        ShowTestPoints();
    else if (index == 11)
        ShowPower();
    else if (index == 12)
        ShowArmInput();
    else if (index >= 14 && index <= 21)
        ShowInput(index - 14);
    else if (index >= 23 && index <= 29)
        ShowOutput(index - 23);
}

// --- Page 1 ---

void TPages::StoreCommon() {
    // Page 1 writes only to the settings block; the four texts go through the Eeprom setters,
    // which decide how each is packed.
    auto& b = image_.settings;
    Eeprom::SetSmsPassword(b, MaskedText(maskEditPassword_));
    Eeprom::SetSmsCentre(b, MaskedText(maskEditSMSCA_));
    Eeprom::SetPin(b, MaskedText(maskEditPIN_));
    Eeprom::SetDtmfPassword(b, MaskedText(maskEditDTMFPass_));
    StoreFlag(checkBoxDTMFControlOnlyList_, b, F::DtmfOnlyFromList);
    StoreFlag(checkBoxControlOnlyList_, b, F::SmsOnlyFromList);
    StoreFlag(checkBoxACK_, b, F::AlwaysAcknowledge);
    StoreList(comboBoxDialPriority_, b, F::DialPriority);
}

void TPages::ShowCommon() {
    const auto& b = image_.settings;
    maskEditPassword_->setText(Q(Eeprom::GetSmsPassword(b)));
    maskEditSMSCA_->setText(Q(Eeprom::GetSmsCentre(b)));
    maskEditPIN_->setText(Q(Eeprom::GetPin(b)));
    maskEditDTMFPass_->setText(Q(Eeprom::GetDtmfPassword(b)));
    ShowFlag(checkBoxDTMFControlOnlyList_, b, F::DtmfOnlyFromList);
    ShowFlag(checkBoxControlOnlyList_, b, F::SmsOnlyFromList);
    ShowFlag(checkBoxACK_, b, F::AlwaysAcknowledge);
    ShowList(comboBoxDialPriority_, b, F::DialPriority);
}

// --- Pages 2 to 9 ---

void TPages::StoreConnection(int c) {
    // Connection fields live in their own block, image_.connections, with c as the record number.
    auto& b = image_.connections;
    Modemeeprom::SetPhone(b, c, MaskedText(maskEditPhone_));
    StoreList(comboBoxTranspPrior_, b, F::TransportPriority, c);
    StoreList(comboBoxDialCount_, b, F::DialCount, c);
    // The configurator programs voice connections only.
    config::Set(b, F::ConnectionType, 0, c);
    StoreFlag(checkBoxNotACK_, b, F::DeliveredOnAnswer, c);
    StoreList(comboBoxDialTranspWaitTime_, b, F::DialWaitTime, c);
    // Twelve sources per connection, each with a call check box and an SMS check box.
    for (int i = 0; i < 12; ++i) {
        StoreFlag(dialSources_[i], b, kDialSources[i], c);
        StoreFlag(smsSources_[i], b, kSmsSources[i], c);
    }
    // The field holds a code, not the combo index; OnlineTimeCode converts on store and
    // OnlineTimeIndex converts back in ShowConnection.
    config::Set(b, F::OnlineTime, config::OnlineTimeCode(comboBoxOnLineTime_->currentIndex()), c);
    StoreList(comboBoxSMSCount_, b, F::SmsCount, c);
    StoreList(comboBoxSMSTranspWaitTime_, b, F::SmsWaitTime, c);
    StoreFlag(checkBoxNotRcInCall_, b, F::RejectIncoming, c);
}

void TPages::ShowConnection(int c) {
    const auto& b = image_.connections;
    label74_->setText(QStringLiteral("Соединение %1").arg(c + 1));
    maskEditPhone_->setText(Q(Modemeeprom::GetPhone(b, c)));
    ShowList(comboBoxTranspPrior_, b, F::TransportPriority, c);
    // Always the first entry, matching the ConnectionType of 0 that StoreConnection writes.
    comboBoxVoiceData_->setCurrentIndex(0);
    ShowList(comboBoxDialCount_, b, F::DialCount, c);
    ShowFlag(checkBoxNotACK_, b, F::DeliveredOnAnswer, c);
    ShowList(comboBoxDialTranspWaitTime_, b, F::DialWaitTime, c);
    for (int i = 0; i < 12; ++i) {
        ShowFlag(dialSources_[i], b, kDialSources[i], c);
        ShowFlag(smsSources_[i], b, kSmsSources[i], c);
    }
    comboBoxOnLineTime_->setCurrentIndex(config::OnlineTimeIndex(config::Get(b, F::OnlineTime, c)));
    ShowList(comboBoxSMSCount_, b, F::SmsCount, c);
    ShowList(comboBoxSMSTranspWaitTime_, b, F::SmsWaitTime, c);
    ShowFlag(checkBoxNotRcInCall_, b, F::RejectIncoming, c);
}

// --- Page 10 ---

void TPages::StoreTestPoints() {
    // Four test points, each with a period and a time.
    auto& b = image_.settings;
    for (int i = 0; i < 4; ++i) {
        // The period first: an empty time then empties the whole point.
        StoreList(comboBoxTestTime_[i], b, F::TestPeriod, i);
        Eeprom::SetTestTime(b, i, MaskedText(maskEditTestTime_[i]));
    }
}

void TPages::ShowTestPoints() {
    // Not const, unlike the other Show methods, because GetTestTime may rewrite the record. It is
    // read before the period is shown so that the combo reflects any repair.
    auto& b = image_.settings;
    for (int i = 0; i < 4; ++i) {
        std::string text;
        Eeprom::GetTestTime(b, i, text); // repairs a point with an impossible time
        ShowList(comboBoxTestTime_[i], b, F::TestPeriod, i);
        maskEditTestTime_[i]->setText(Q(text));
    }
}

// --- Page 11 ---

void TPages::StorePower() {
    auto& b = image_.settings;
    StoreFlag(checkBoxExtPowerFault_, b, F::PowerFailMessage);
    StoreList(comboBoxPowerSignAverTime_, b, F::PowerAverageTime);
    StoreList(comboBoxRecoveryTime_, b, F::PowerMessageInterval);
    StoreFlag(checkBoxExtPowerRec_, b, F::PowerRestoreMessage);
    StoreFlag(checkBoxBatteryDischargeEventEn_, b, F::DischargeMessage);
    // The up-down position is stored unscaled, and ShowPower reads it back the same way.
    config::Set(b, F::DischargeThreshold, unsigned(UpDownPosition(editAccDischargeVal_)));
    StoreFlag(checkBoxIn8QualLev_, b, F::In8SignalLevel);
    StoreFlag(checkBoxAllLedsDis_, b, F::LedsOff);
    StoreFlag(checkBoxActSvStBlinkEn_, b, F::ActivityBlink);
}

void TPages::ShowPower() {
    const auto& b = image_.settings;
    ShowFlag(checkBoxExtPowerFault_, b, F::PowerFailMessage);
    ShowList(comboBoxPowerSignAverTime_, b, F::PowerAverageTime);
    ShowList(comboBoxRecoveryTime_, b, F::PowerMessageInterval);
    ShowFlag(checkBoxExtPowerRec_, b, F::PowerRestoreMessage);
    ShowFlag(checkBoxBatteryDischargeEventEn_, b, F::DischargeMessage);
    editAccDischargeVal_->setValue(int(config::Get(b, F::DischargeThreshold)));
    ShowFlag(checkBoxIn8QualLev_, b, F::In8SignalLevel);
    ShowFlag(checkBoxAllLedsDis_, b, F::LedsOff);
    ShowFlag(checkBoxActSvStBlinkEn_, b, F::ActivityBlink);
}

// --- Page 12 ---

void TPages::StoreArmInput() {
    auto& b = image_.settings;
    // Stores the index of the first checked mode button. If none is checked, ArmMode keeps its old
    // value.
    for (unsigned mode = 0; mode < 4; ++mode)
        if (armModeButtons_[mode]->isChecked()) {
            config::Set(b, F::ArmMode, mode);
            break;
        }
    config::Set(b, F::ArmDelay, unsigned(UpDownPosition(editDelayARM_)));
    for (int i = 0; i < 4; ++i) {
        StoreList(comboBoxArmToRele_[i], b, kArmReaction[i]);
        StoreList(comboBoxDisarmToRele_[i], b, kDisarmReaction[i]);
    }
    StoreList(comboBoxADHint_, b, F::ReportKeyName);
    // Rows in the order shown; records 8 to 15 are not the table's.
    for (int r = 0; r < Toucheeprom::kTableRows; ++r) {
        // StringGrid1RowMoved keeps item row r equal to screen row r, so record r gets the r-th
        // row on screen.
        Toucheeprom::SetKeyCode(image_.keys, r, S(stringGrid1_->item(r, 1)->text()));
        Toucheeprom::SetUserName(image_.keys, r, S(stringGrid1_->item(r, 2)->text()));
    }
}

void TPages::ShowArmInput() {
    const auto& b = image_.settings;
    // The mask keeps the index in 0..3 whatever the stored value holds; a stored 6 selects button
    // 2.
    armModeButtons_[config::Get(b, F::ArmMode) & 3u]->setChecked(true);
    editDelayARM_->setValue(int(config::Get(b, F::ArmDelay)));
    for (int i = 0; i < 4; ++i) {
        ShowList(comboBoxArmToRele_[i], b, kArmReaction[i]);
        ShowList(comboBoxDisarmToRele_[i], b, kDisarmReaction[i]);
    }
    ShowList(comboBoxADHint_, b, F::ReportKeyName);
    // Headers, row numbers and column widths are set before the cells are filled.
    PrepareKeyTable();
    for (int r = 0; r < Toucheeprom::kTableRows; ++r) {
        stringGrid1_->item(r, 1)->setText(Q(Toucheeprom::GetKeyCode(image_.keys, r)));
        stringGrid1_->item(r, 2)->setText(Q(Toucheeprom::GetUserName(image_.keys, r)));
    }
}

// --- Pages 14 to 21 ---

void TPages::StoreInput(int k) {
    auto& b = image_.settings;
    StoreFlag(checkBoxSensEn_, b, F::InputEnabled, k);
    // Input and state names go into image_.names from the combo text, which may be typed in as
    // well as chosen.
    Exteeprom::SetInputName(image_.names, k, S(comboBoxSensName_->currentText()));
    Exteeprom::SetActiveStateName(image_.names, k, S(comboBoxSensActSt_->currentText()));
    Exteeprom::SetPassiveStateName(image_.names, k, S(comboBoxSensPassSt_->currentText()));
    StoreList(comboBoxSensType_, b, F::Analog, k);
    StoreList(comboBoxSensActLevel_, b, F::ActiveLevel, k);
    // Bar positions (0..255) are stored unscaled.
    config::Set(b, F::UpperBound, unsigned(trackBarHiBarrier_->value()), k);
    config::Set(b, F::LowerBound, unsigned(trackBarLoBarrier_->value()), k);
    StoreFlag(checkBox24HZone_, b, F::AlwaysArmed, k);
    StoreFlag(checkBoxListen_, b, F::Listen, k);
    StoreFlag(checkBoxReleToAlarm_, b, F::OutputsOnAlarm, k);
    StoreList(comboBoxAverageTime_, b, F::AverageTime, k);
    // The delay is kept in units of two seconds.
    config::Set(b, F::AlarmDelay, unsigned(UpDownPosition(editAlarmDelay_) / 2), k);
    config::Set(b, F::RecoveryTime, unsigned(UpDownPosition(editRecoveryTime_)), k);
    for (int i = 0; i < 4; ++i) {
        StoreList(comboBoxActRele_[i], b, kActiveReaction[i], k);
        StoreList(comboBoxPassRele_[i], b, kPassiveReaction[i], k);
    }
}

void TPages::ShowInput(int k) {
    const auto& b = image_.settings;
    label10_->setText(QStringLiteral("Вход %1").arg(k + 1));
    checkBoxListen_->setText(QStringLiteral("Устанавливать соединение по номеру %1 из списка").arg(k + 1));
    ShowFlag(checkBoxSensEn_, b, F::InputEnabled, k);
    comboBoxSensName_->setEditText(Q(Exteeprom::GetInputName(image_.names, k)));
    comboBoxSensActSt_->setEditText(Q(Exteeprom::GetActiveStateName(image_.names, k)));
    comboBoxSensPassSt_->setEditText(Q(Exteeprom::GetPassiveStateName(image_.names, k)));
    ShowList(comboBoxSensType_, b, F::Analog, k);
    ShowList(comboBoxSensActLevel_, b, F::ActiveLevel, k);
    // Upper bar first; each setting pushes the other bar when they would cross.
    trackBarHiBarrier_->setValue(int(config::Get(b, F::UpperBound, k)));
    trackBarLoBarrier_->setValue(int(config::Get(b, F::LowerBound, k)));
    ShowFlag(checkBox24HZone_, b, F::AlwaysArmed, k);
    ShowList(comboBoxAverageTime_, b, F::AverageTime, k);
    // Back to seconds: a stored 3 shows as 6, so a 7 typed in comes back as 6 after the division
    // in StoreInput.
    editAlarmDelay_->setValue(int(config::Get(b, F::AlarmDelay, k)) * 2);
    editRecoveryTime_->setValue(int(config::Get(b, F::RecoveryTime, k)));
    ShowFlag(checkBoxListen_, b, F::Listen, k);
    ShowFlag(checkBoxReleToAlarm_, b, F::OutputsOnAlarm, k);
    for (int i = 0; i < 4; ++i) {
        ShowList(comboBoxActRele_[i], b, kActiveReaction[i], k);
        ShowList(comboBoxPassRele_[i], b, kPassiveReaction[i], k);
    }
}

// --- Pages 23 to 29 ---

void TPages::StoreOutput(int j) {
    auto& b = image_.settings;
    StoreFlag(checkBoxReleEn_, b, F::OutputEnabled, j);
    Exteeprom::SetOutputName(image_.names, j, S(comboBoxReleName_->currentText()));
    // 0 means level switching; any other value is the pulse length, so choosing pulse with 30
    // stores 30.
    config::Set(b, F::PulseTime,
                radioButtonReleLevel_->isChecked() ? 0u : unsigned(UpDownPosition(editRelePulseTime_)), j);
    StoreFlag(checkBoxSMSControlEn_, b, F::SmsControl, j);
    StoreFlag(checkBoxDTMFControlEn_, b, F::DtmfControl, j);
    StoreFlag(checkBoxReleInversion_, b, F::Inverted, j);
}

void TPages::ShowOutput(int j) {
    const auto& b = image_.settings;
    // Records 0 and 1 are relays and the rest are outputs numbered from 1: j = 0 gives "Реле 1", j
    // = 2 gives "Выход 1" and j = 6 gives "Выход 5".
    const bool relay = j < 2;
    label6_->setText(relay ? QStringLiteral("Реле %1").arg(j + 1) : QStringLiteral("Выход %1").arg(j - 1));
    checkBoxReleEn_->setText(relay ? QStringLiteral("Разрешено") : QStringLiteral("Разрешен"));
    ShowFlag(checkBoxReleEn_, b, F::OutputEnabled, j);
    comboBoxReleName_->setEditText(Q(Exteeprom::GetOutputName(image_.names, j)));
    const int pulse = int(config::Get(b, F::PulseTime, j));
    // A pulse longer than the up-down offers (only from a controller or a
    // file) is shown and kept as it is rather than cut to the bound.
    editRelePulseTime_->setMaximum(std::max(pulse, kPulseTimeMax));
    if (pulse != 0) {
        radioButtonRelePulse_->setChecked(true);
        editRelePulseTime_->setValue(pulse);
    } else {
        radioButtonReleLevel_->setChecked(true);
        editRelePulseTime_->setValue(0);
    }
    // Brings the up-down's enabled state in line with the radio button just checked.
    RadioButtonReleLevelClick();
    ShowFlag(checkBoxSMSControlEn_, b, F::SmsControl, j);
    ShowFlag(checkBoxDTMFControlEn_, b, F::DtmfControl, j);
    ShowFlag(checkBoxReleInversion_, b, F::Inverted, j);
}

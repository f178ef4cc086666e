/*
 * Reads and writes the digit, password and test-time fields of the settings block and fills the
 * block with factory values. Every field is located through the layout table (ByteOffset,
 * ByteWidth, FieldDefOf). Digit fields go through the shared digit codec, using its signed form
 * for fields shown as DigitsS. A test time is split into its hour and minute bit fields and is
 * checked against 23 and 59 when it is read back.
 */
#include "configurator/core/eeprom.h"

#include "common/cp1251.h"

#include <cstdio>

namespace Eeprom {

using config::FieldId;

namespace {

uint8_t* At(SettingsBlock& b, FieldId id, int record = 0) {
    return b.data() + config::ByteOffset(id, record);
}
const uint8_t* At(const SettingsBlock& b, FieldId id, int record = 0) {
    return b.data() + config::ByteOffset(id, record);
}

void SetDigits(SettingsBlock& b, FieldId id, std::string_view text) {
    // The last argument is true only for fields shown as DigitsS; in this block that is only the
    // SMS centre.
    config::EncodeDigits(At(b, id), config::ByteWidth(id), text,
                         config::FieldDefOf(id).show == config::Show::DigitsS);
}
std::string GetDigits(const SettingsBlock& b, FieldId id) {
    return config::DecodeDigits(At(b, id), config::ByteWidth(id),
                                config::FieldDefOf(id).show == config::Show::DigitsS);
}

void EmptyTestPoint(SettingsBlock& b, int point) {
    Set(b, FieldId::TestHour, 0, point);
    Set(b, FieldId::TestMinute, 0, point);
    Set(b, FieldId::TestPeriod, 0, point);
}

} // namespace

void SetDefaults(SettingsBlock& b) {
    for (int k = 0; k < config::RecordCount(FieldId::AverageTime); ++k) {
        // FieldId order equals table order (layout.cpp checks this), so this inner loop covers
        // every input field before LowerBound and sets each one to 0 for record k. The two bounds
        // then get 0x55 and 0xAA.
        for (FieldId id = FieldId::AverageTime; id < FieldId::LowerBound; id = FieldId(int(id) + 1))
            Set(b, id, 0, k);
        Set(b, FieldId::LowerBound, 0x55, k);
        Set(b, FieldId::UpperBound, 0xAA, k);
    }
    for (int j = 0; j < config::RecordCount(FieldId::PulseTime); ++j)
        for (FieldId id : {FieldId::PulseTime, FieldId::OutputEnabled, FieldId::SmsControl,
                           FieldId::DtmfControl, FieldId::Inverted})
            Set(b, id, 0, j);
    Set(b, FieldId::AlwaysAcknowledge, 1);
    Set(b, FieldId::SmsOnlyFromList, 1);
    Set(b, FieldId::DtmfOnlyFromList, 1);
    Set(b, FieldId::DialPriority, 0);
    SetDtmfPassword(b, "5917");
    SetSmsPassword(b, "TOLVEKRA");
    SetPin(b, "37      ");
    SetSmsCentre(b, std::string(18, ' '));
    // Power, battery, ARM input and both reaction bytes are whole bytes.
    Set(b, FieldId::PowerAverageTime, 3);
    Set(b, FieldId::PowerFailMessage, 1);
    Set(b, FieldId::PowerMessageInterval, 4);
    Set(b, FieldId::PowerRestoreMessage, 1);
    Set(b, FieldId::DischargeThreshold, 20);
    Set(b, FieldId::DischargeMessage, 1);
    // This loop covers ArmDelay, ArmMode and both reaction bytes (bytes 96 to 98) by walking the
    // FieldId values between the two ends, so it depends on their enum order.
    for (FieldId id = FieldId::ArmDelay; id <= FieldId::DisarmReactionOutput2; id = FieldId(int(id) + 1))
        Set(b, id, 0);
    Set(b, FieldId::ReportKeyName, 1);
    Set(b, FieldId::In8SignalLevel, 0);
    Set(b, FieldId::LedsOff, 0);
    Set(b, FieldId::ActivityBlink, 1);
    // Hour and period share the byte that is written directly below, so that one write clears both
    // for point i.
    for (int i = 0; i < config::RecordCount(FieldId::TestMinute); ++i) {
        Set(b, FieldId::TestMinute, 0, i);
        // The whole hour byte: hour, period and the unused bits between.
        b[size_t(config::ByteOffset(FieldId::TestHour, i))] = 0;
    }
    Set(b, FieldId::ControllerOwnedByte, 0);
}

void SetSmsCentre(SettingsBlock& b, std::string_view text) {
    SetDigits(b, FieldId::SmsCentre, text);
}
std::string GetSmsCentre(const SettingsBlock& b) {
    return GetDigits(b, FieldId::SmsCentre);
}
void SetPin(SettingsBlock& b, std::string_view text) {
    SetDigits(b, FieldId::Pin, text);
}
std::string GetPin(const SettingsBlock& b) {
    return GetDigits(b, FieldId::Pin);
}
void SetDtmfPassword(SettingsBlock& b, std::string_view text) {
    SetDigits(b, FieldId::DtmfPassword, text);
}
std::string GetDtmfPassword(const SettingsBlock& b) {
    return GetDigits(b, FieldId::DtmfPassword);
}

void SetSmsPassword(SettingsBlock& b, std::string_view text) {
    const size_t width = config::ByteWidth(FieldId::SmsPassword);
    // Blanks are removed after the text is cut to the field width, so over-long text loses its
    // tail first. "AB CD EFGH" is cut to "AB CD EF" and stored as "ABCDEF".
    std::string chars;
    for (char c : cp1251::FromUtf8(text).substr(0, width))
        if (c != ' ')
            chars += c;
    uint8_t* field = At(b, FieldId::SmsPassword);
    for (size_t i = 0; i < width; ++i)
        field[i] = i < chars.size() ? uint8_t(chars[i]) : i == chars.size() ? 0x00 : 0xFF;
}

std::string GetSmsPassword(const SettingsBlock& b) {
    return config::ReadText(At(b, FieldId::SmsPassword));
}

bool SetTestTime(SettingsBlock& b, int point, std::string_view text) {
    const std::string t = cp1251::FromUtf8(text);
    // Position 2, the separator, is never read. A place without a digit counts as 0, so "1_:3_"
    // stores 10:30.
    auto digit = [&](size_t pos) { return pos < t.size() && t[pos] >= '0' && t[pos] <= '9'; };
    auto value = [&](size_t pos) { return digit(pos) ? t[pos] - '0' : 0; };
    if (!digit(0) && !digit(1) && !digit(3) && !digit(4)) {
        EmptyTestPoint(b, point);
        return false;
    }
    int hour = 10 * value(0) + value(1);
    int minute = 10 * value(3) + value(4);
    // The clamps turn "99:99" into 23:59. Only the hour and the minute are written; the test
    // period keeps its value.
    if (hour > 23)
        hour = 23;
    if (minute > 59)
        minute = 59;
    Set(b, FieldId::TestHour, unsigned(hour), point);
    Set(b, FieldId::TestMinute, unsigned(minute), point);
    return true;
}

std::string TestTimeText(const SettingsBlock& b, int point) {
    const unsigned hour = Get(b, FieldId::TestHour, point);
    const unsigned minute = Get(b, FieldId::TestMinute, point);
    // The hour field has 5 bits and the minute field 6, so stored values up to 31 and 63 are
    // possible. Any hour past 23 or minute past 59 is shown as "--:--".
    if (hour > 23 || minute > 59)
        return "--:--";
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02u:%02u", hour, minute);
    return buf;
}

bool GetTestTime(SettingsBlock& b, int point, std::string& text) {
    text = TestTimeText(b, point);
    // The block changes only when the text shows that the stored time was out of range.
    if (text == "--:--") {
        EmptyTestPoint(b, point);
        return false;
    }
    return true;
}

} // namespace Eeprom

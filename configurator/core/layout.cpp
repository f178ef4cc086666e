/*
 * Holds the field table for all four blocks and the record groups that place repeated fields, and
 * derives from them the offsets, bit masks and names the other code uses. A field's byte is its
 * group's base, plus the stride times the record, plus the field's own offset. Fields of up to 8
 * bits are read and written in place through a mask; wider fields cover whole bytes. The table is
 * checked once against FieldId order, because lookups index it by id. In the items lists, an
 * item's position is the stored code, except for OnlineTime, which is mapped through
 * OnlineTimeIndex.
 */
#include "configurator/core/layout.h"

#include <array>
#include <cassert>

namespace config {

namespace items {
namespace {
// Makes one item per number, the number followed by the suffix, so {2, 4} with " Сек." gives "2
// Сек." and "4 Сек.".
std::vector<std::string> Numbered(std::initializer_list<int> numbers, std::string_view suffix) {
    std::vector<std::string> v;
    for (int n : numbers)
        v.push_back(std::to_string(n) + std::string(suffix));
    return v;
}
// Both ends are included: Range(1, 16) gives 16 items.
std::vector<std::string> Range(int from, int to, std::string_view suffix) {
    std::vector<std::string> v;
    for (int n = from; n <= to; ++n)
        v.push_back(std::to_string(n) + std::string(suffix));
    return v;
}
} // namespace

const std::vector<std::string>& AverageTime() {
    // An item's index is the stored 4-bit code, so every one of the 16 codes has text.
    static const std::vector<std::string> v{
        "60 мСек.", "120 мСек.", "240 мСек.", "360 мСек.", "480 мСек.", "660 мСек.", "840 мСек.", "1Сек.",
        "2 Сек.",   "3 Сек.",    "4 Сек.",    "6 Сек.",    "8 Сек.",    "10 Сек.",   "12 Сек.",   "15 Сек."};
    return v;
}
const std::vector<std::string>& ActiveLevel() {
    // There are six items for a 3-bit field, so codes 6 and 7 have no item and are shown with the
    // fallback text. The numbering 0 to 5 is the one CurrentValueColour takes.
    static const std::vector<std::string> v{"Низкий (Uвх. <= Нижн. гр.) или высокий (Uвх. >= Верхн. гр.)",
                                            "Низкий (Uвх. <= Нижн. гр.)",
                                            "Свободный (Нижн. гр. <= Uвх. <= Верхн. гр.)",
                                            "Высокий (Uвх. >= Верхн. гр.)",
                                            "Низкий гистерезисный (Uвх. <= Нижн. гр.)",
                                            "Высокий гистерезисный (Uвх. >= Верхн. гр.)"};
    return v;
}
const std::vector<std::string>& InputType() {
    // Indexes 0 and 1 match the two values of the 1-bit Analog field.
    static const std::vector<std::string> v{"Цифровой", "Аналоговый"};
    return v;
}
const std::vector<std::string>& Reaction() {
    // Three items fill codes 0 to 2 of each 2-bit reaction field; code 3 has no item.
    static const std::vector<std::string> v{"нет реакции", "включить", "выключить"};
    return v;
}
const std::vector<std::string>& DialPriority() {
    // Three items for the 2-bit DialPriority field; code 3 has no item.
    static const std::vector<std::string> v{"Чередование от 1 до 8 по кольцу, без приоритета.",
                                            "Приоритет у соединения с меньшим номером.",
                                            "Приоритет у текущего соединения, до полной передачи."};
    return v;
}
const std::vector<std::string>& PowerAverageTime() {
    // Eight items, one for each code of the 3-bit PowerAverageTime field; each step doubles the
    // time.
    static const std::vector<std::string> v = Numbered({2, 4, 8, 16, 32, 64, 128, 256}, " Сек.");
    return v;
}
const std::vector<std::string>& PowerInterval() {
    static const std::vector<std::string> v = Numbered({2, 4, 8, 16, 32, 64, 128, 256}, " Мин.");
    return v;
}
const std::vector<std::string>& ArmMode() {
    // Four items fill the 2-bit ArmMode field at bits 6 and 7 of byte 96.
    static const std::vector<std::string> v{
        "Смена режима ОХРАНА/НАБЛЮДЕНИЕ импульсом", "Активный уровень - ОХРАНА, неактивный - НАБЛЮДЕНИЕ",
        "Переход в режим ОХРАНА импульсом или TOUCH, переход в режим НАБЛЮДЕНИЕ - TOUCH",
        "Смена режима ОХРАНА/НАБЛЮДЕНИЕ - TOUCH"};
    return v;
}
const std::vector<std::string>& ReportKeyName() {
    static const std::vector<std::string> v{"Код ключа", "Имя пользователя"};
    return v;
}
const std::vector<std::string>& TestPeriod() {
    // Eight items fill every code of the 3-bit test-period field, which sits at bits 5 to 7 of the
    // hour byte.
    static const std::vector<std::string> v{"Нет оповещения.",
                                            "Каждый день.",
                                            "2,4,6,8,10,12,14,16,18,20,22,24,26,28,30 числа.",
                                            "3,6,9,12,15,18,21,24,27,30 числа.",
                                            "4,8,12,16,20,24,28 числа.",
                                            "5,10,15,20,25,30 числа.",
                                            "6,12,18,24,30 числа.",
                                            "7,14,21,28 числа."};
    return v;
}
const std::vector<std::string>& Count() {
    // The items are the codes themselves, for the 2-bit dial and SMS counts.
    static const std::vector<std::string> v{"0", "1", "2", "3"};
    return v;
}
const std::vector<std::string>& TransportPriority() {
    static const std::vector<std::string> v{"Дозвон и SMS равноценны",
                                            "Посылать SMS только если неудачный дозвон",
                                            "Дозвон только если неудача при посылке SMS"};
    return v;
}
const std::vector<std::string>& ConnectionType() {
    // Two items for the 1-bit ConnectionType field.
    static const std::vector<std::string> v{"Голосовое", "Модемное"};
    return v;
}
const std::vector<std::string>& WaitTime() {
    // Sixteen items for the 4-bit wait-time fields: code c shows c + 1 minutes.
    static const std::vector<std::string> v = Range(1, 16, " Мин.");
    return v;
}
const std::vector<std::string>& OnlineTime() {
    // There are 62 items: two special entries at indexes 0 and 1, then 1 to 60 seconds at indexes
    // 2 to 61. OnlineTimeIndex maps the stored codes onto these positions.
    static const std::vector<std::string> v = [] {
        std::vector<std::string> r{"По длине сообщения", "Задается DTMF упр."};
        for (auto& s : Range(1, 60, " Сек."))
            r.push_back(s);
        return r;
    }();
    return v;
}
} // namespace items

namespace {

using B = BlockKind;
using G = Group;
using S = Show;

// GroupDefOf indexes this array by the Group value, so the entries must stay in Group enum order.
// Each entry gives the record count, the base offset and the stride. Inputs take 7 bytes each from
// byte 0, outputs 2 each from byte 56, and test points 2 each from byte 101. Group None has one
// record at base 0, so a single field's offset is its byte.
constexpr std::array<GroupDef, 8> kGroups{{
    {G::None, 1, 0, 0},
    {G::Input, 8, 0, 7},
    {G::Output, 7, 56, 2},
    {G::TestPoint, 4, 101, 2},
    {G::InputNames, 8, 0, 24},
    {G::OutputNames, 7, 192, 8},
    {G::Connection, 8, 0, 15},
    {G::Key, 16, 0, 16},
}};

const std::vector<FieldDef>& Table() {
    // Each entry gives the id, block, group, name, byte offset within the record, first bit, width
    // in bits, show kind and, for list fields, the item list. The lists are function-local
    // statics, so the pointers stay valid for the life of the program. Entries must stay in
    // FieldId order (see Check). The dump and the differences follow the table order.
    static const std::vector<FieldDef> t = [] {
        using namespace items;
        // The field table, one field a line.
        // clang-format off
        const std::vector<FieldDef> v{
            // Settings block, input record k at 7 * (k - 1).
            {FieldId::AverageTime, B::Settings, G::Input, "AverageTime", 0, 0, 4, S::List, &AverageTime()},
            {FieldId::ActiveLevel, B::Settings, G::Input, "ActiveLevel", 0, 4, 3, S::List, &ActiveLevel()},
            {FieldId::AlwaysArmed, B::Settings, G::Input, "AlwaysArmed", 0, 7, 1, S::Flag, nullptr},
            {FieldId::RecoveryTime, B::Settings, G::Input, "RecoveryTime", 1, 0, 6, S::Number, nullptr},
            {FieldId::Analog, B::Settings, G::Input, "Analog", 1, 6, 1, S::List, &InputType()},
            {FieldId::InputEnabled, B::Settings, G::Input, "Enabled", 1, 7, 1, S::Flag, nullptr},
            {FieldId::AlarmDelay, B::Settings, G::Input, "AlarmDelay", 2, 0, 6, S::Doubled, nullptr},
            {FieldId::OutputsOnAlarm, B::Settings, G::Input, "OutputsOnAlarm", 2, 6, 1, S::Flag, nullptr},
            {FieldId::Listen, B::Settings, G::Input, "Listen", 2, 7, 1, S::Flag, nullptr},
            {FieldId::ActiveReactionRelay1, B::Settings, G::Input, "ActiveReaction.Relay1", 3, 0, 2, S::List,
             &Reaction()},
            {FieldId::ActiveReactionRelay2, B::Settings, G::Input, "ActiveReaction.Relay2", 3, 2, 2, S::List,
             &Reaction()},
            {FieldId::ActiveReactionOutput1, B::Settings, G::Input, "ActiveReaction.Output1", 3, 4, 2, S::List,
             &Reaction()},
            {FieldId::ActiveReactionOutput2, B::Settings, G::Input, "ActiveReaction.Output2", 3, 6, 2, S::List,
             &Reaction()},
            {FieldId::PassiveReactionRelay1, B::Settings, G::Input, "PassiveReaction.Relay1", 4, 0, 2, S::List,
             &Reaction()},
            {FieldId::PassiveReactionRelay2, B::Settings, G::Input, "PassiveReaction.Relay2", 4, 2, 2, S::List,
             &Reaction()},
            {FieldId::PassiveReactionOutput1, B::Settings, G::Input, "PassiveReaction.Output1", 4, 4, 2, S::List,
             &Reaction()},
            {FieldId::PassiveReactionOutput2, B::Settings, G::Input, "PassiveReaction.Output2", 4, 6, 2, S::List,
             &Reaction()},
            {FieldId::LowerBound, B::Settings, G::Input, "LowerBound", 5, 0, 8, S::Number, nullptr},
            {FieldId::UpperBound, B::Settings, G::Input, "UpperBound", 6, 0, 8, S::Number, nullptr},
            // Settings block, output record j at 56 + 2 * j.
            {FieldId::PulseTime, B::Settings, G::Output, "PulseTime", 0, 0, 8, S::PulseTime, nullptr},
            {FieldId::OutputEnabled, B::Settings, G::Output, "Enabled", 1, 0, 1, S::Flag, nullptr},
            {FieldId::SmsControl, B::Settings, G::Output, "SmsControl", 1, 1, 1, S::Flag, nullptr},
            {FieldId::DtmfControl, B::Settings, G::Output, "DtmfControl", 1, 2, 1, S::Flag, nullptr},
            {FieldId::Inverted, B::Settings, G::Output, "Inverted", 1, 3, 1, S::Flag, nullptr},
            // Settings block, single settings.
            {FieldId::AlwaysAcknowledge, B::Settings, G::None, "AlwaysAcknowledge", 70, 0, 1, S::Flag, nullptr},
            {FieldId::SmsOnlyFromList, B::Settings, G::None, "SmsOnlyFromList", 70, 1, 1, S::Flag, nullptr},
            {FieldId::DtmfOnlyFromList, B::Settings, G::None, "DtmfOnlyFromList", 70, 2, 1, S::Flag, nullptr},
            {FieldId::DialPriority, B::Settings, G::None, "DialPriority", 70, 3, 2, S::List, &DialPriority()},
            {FieldId::DtmfPassword, B::Settings, G::None, "DtmfPassword", 71, 0, 16, S::DigitsU, nullptr},
            {FieldId::SmsPassword, B::Settings, G::None, "SmsPassword", 73, 0, 64, S::Password, nullptr},
            {FieldId::Pin, B::Settings, G::None, "Pin", 81, 0, 32, S::DigitsU, nullptr},
            {FieldId::SmsCentre, B::Settings, G::None, "SmsCentre", 85, 0, 72, S::DigitsS, nullptr},
            {FieldId::PowerAverageTime, B::Settings, G::None, "PowerAverageTime", 94, 0, 3, S::List,
             &PowerAverageTime()},
            {FieldId::PowerFailMessage, B::Settings, G::None, "PowerFailMessage", 94, 3, 1, S::Flag, nullptr},
            {FieldId::PowerMessageInterval, B::Settings, G::None, "PowerMessageInterval", 94, 4, 3, S::List,
             &PowerInterval()},
            {FieldId::PowerRestoreMessage, B::Settings, G::None, "PowerRestoreMessage", 94, 7, 1, S::Flag, nullptr},
            {FieldId::DischargeThreshold, B::Settings, G::None, "DischargeThreshold", 95, 0, 7, S::Number, nullptr},
            {FieldId::DischargeMessage, B::Settings, G::None, "DischargeMessage", 95, 7, 1, S::Flag, nullptr},
            {FieldId::ArmDelay, B::Settings, G::None, "ArmDelay", 96, 0, 6, S::Number, nullptr},
            {FieldId::ArmMode, B::Settings, G::None, "ArmMode", 96, 6, 2, S::List, &ArmMode()},
            {FieldId::ArmReactionRelay1, B::Settings, G::None, "ArmReaction.Relay1", 97, 0, 2, S::List,
             &Reaction()},
            {FieldId::ArmReactionRelay2, B::Settings, G::None, "ArmReaction.Relay2", 97, 2, 2, S::List,
             &Reaction()},
            {FieldId::ArmReactionOutput1, B::Settings, G::None, "ArmReaction.Output1", 97, 4, 2, S::List,
             &Reaction()},
            {FieldId::ArmReactionOutput2, B::Settings, G::None, "ArmReaction.Output2", 97, 6, 2, S::List,
             &Reaction()},
            {FieldId::DisarmReactionRelay1, B::Settings, G::None, "DisarmReaction.Relay1", 98, 0, 2, S::List,
             &Reaction()},
            {FieldId::DisarmReactionRelay2, B::Settings, G::None, "DisarmReaction.Relay2", 98, 2, 2, S::List,
             &Reaction()},
            {FieldId::DisarmReactionOutput1, B::Settings, G::None, "DisarmReaction.Output1", 98, 4, 2, S::List,
             &Reaction()},
            {FieldId::DisarmReactionOutput2, B::Settings, G::None, "DisarmReaction.Output2", 98, 6, 2, S::List,
             &Reaction()},
            {FieldId::ReportKeyName, B::Settings, G::None, "ReportKeyName", 99, 0, 1, S::List, &ReportKeyName()},
            {FieldId::In8SignalLevel, B::Settings, G::None, "In8SignalLevel", 100, 0, 1, S::Flag, nullptr},
            {FieldId::LedsOff, B::Settings, G::None, "LedsOff", 100, 1, 1, S::Flag, nullptr},
            {FieldId::ActivityBlink, B::Settings, G::None, "ActivityBlink", 100, 2, 1, S::Flag, nullptr},
            // Settings block, test point i: minute at 101 + 2 * i, hour and period at 102 + 2 * i.
            {FieldId::TestMinute, B::Settings, G::TestPoint, "Minute", 0, 0, 6, S::Number, nullptr},
            {FieldId::TestHour, B::Settings, G::TestPoint, "Hour", 1, 0, 5, S::Number, nullptr},
            {FieldId::TestPeriod, B::Settings, G::TestPoint, "TestPeriod", 1, 5, 3, S::List, &TestPeriod()},
            {FieldId::ControllerOwnedByte, B::Settings, G::None, "ControllerOwnedByte", 109, 0, 8, S::Number,
             nullptr},
            // Names block.
            {FieldId::InputName, B::Names, G::InputNames, "Name", 0, 0, 64, S::Text, nullptr},
            {FieldId::ActiveStateName, B::Names, G::InputNames, "ActiveStateName", 8, 0, 64, S::Text, nullptr},
            {FieldId::PassiveStateName, B::Names, G::InputNames, "PassiveStateName", 16, 0, 64, S::Text, nullptr},
            {FieldId::OutputName, B::Names, G::OutputNames, "Name", 0, 0, 64, S::Text, nullptr},
            // Connections block, connection c at 15 * (c - 1).
            {FieldId::Phone, B::Connections, G::Connection, "Phone", 0, 0, 72, S::DigitsS, nullptr},
            {FieldId::DialCount, B::Connections, G::Connection, "DialCount", 9, 0, 2, S::List, &Count()},
            {FieldId::SmsCount, B::Connections, G::Connection, "SmsCount", 9, 2, 2, S::List, &Count()},
            {FieldId::TransportPriority, B::Connections, G::Connection, "TransportPriority", 9, 4, 2, S::List,
             &TransportPriority()},
            {FieldId::ConnectionType, B::Connections, G::Connection, "ConnectionType", 9, 6, 1, S::List,
             &ConnectionType()},
            {FieldId::DeliveredOnAnswer, B::Connections, G::Connection, "DeliveredOnAnswer", 9, 7, 1, S::Flag,
             nullptr},
            {FieldId::DialInput1, B::Connections, G::Connection, "DialSources.Input1", 10, 0, 1, S::Flag, nullptr},
            {FieldId::DialInput2, B::Connections, G::Connection, "DialSources.Input2", 10, 1, 1, S::Flag, nullptr},
            {FieldId::DialInput3, B::Connections, G::Connection, "DialSources.Input3", 10, 2, 1, S::Flag, nullptr},
            {FieldId::DialInput4, B::Connections, G::Connection, "DialSources.Input4", 10, 3, 1, S::Flag, nullptr},
            {FieldId::DialInput5, B::Connections, G::Connection, "DialSources.Input5", 10, 4, 1, S::Flag, nullptr},
            {FieldId::DialInput6, B::Connections, G::Connection, "DialSources.Input6", 10, 5, 1, S::Flag, nullptr},
            {FieldId::DialInput7, B::Connections, G::Connection, "DialSources.Input7", 10, 6, 1, S::Flag, nullptr},
            {FieldId::DialInput8, B::Connections, G::Connection, "DialSources.Input8", 10, 7, 1, S::Flag, nullptr},
            {FieldId::DialPower, B::Connections, G::Connection, "DialSources.Power", 11, 0, 1, S::Flag, nullptr},
            {FieldId::DialArm, B::Connections, G::Connection, "DialSources.Armed", 11, 1, 1, S::Flag, nullptr},
            {FieldId::DialDisarm, B::Connections, G::Connection, "DialSources.Disarmed", 11, 2, 1, S::Flag,
             nullptr},
            {FieldId::DialTest, B::Connections, G::Connection, "DialSources.Test", 11, 3, 1, S::Flag, nullptr},
            {FieldId::SmsPower, B::Connections, G::Connection, "SmsSources.Power", 11, 4, 1, S::Flag, nullptr},
            {FieldId::SmsArm, B::Connections, G::Connection, "SmsSources.Armed", 11, 5, 1, S::Flag, nullptr},
            {FieldId::SmsDisarm, B::Connections, G::Connection, "SmsSources.Disarmed", 11, 6, 1, S::Flag, nullptr},
            {FieldId::SmsTest, B::Connections, G::Connection, "SmsSources.Test", 11, 7, 1, S::Flag, nullptr},
            {FieldId::SmsInput1, B::Connections, G::Connection, "SmsSources.Input1", 12, 0, 1, S::Flag, nullptr},
            {FieldId::SmsInput2, B::Connections, G::Connection, "SmsSources.Input2", 12, 1, 1, S::Flag, nullptr},
            {FieldId::SmsInput3, B::Connections, G::Connection, "SmsSources.Input3", 12, 2, 1, S::Flag, nullptr},
            {FieldId::SmsInput4, B::Connections, G::Connection, "SmsSources.Input4", 12, 3, 1, S::Flag, nullptr},
            {FieldId::SmsInput5, B::Connections, G::Connection, "SmsSources.Input5", 12, 4, 1, S::Flag, nullptr},
            {FieldId::SmsInput6, B::Connections, G::Connection, "SmsSources.Input6", 12, 5, 1, S::Flag, nullptr},
            {FieldId::SmsInput7, B::Connections, G::Connection, "SmsSources.Input7", 12, 6, 1, S::Flag, nullptr},
            {FieldId::SmsInput8, B::Connections, G::Connection, "SmsSources.Input8", 12, 7, 1, S::Flag, nullptr},
            {FieldId::OnlineTime, B::Connections, G::Connection, "OnlineTime", 13, 0, 6, S::OnlineTime,
             &OnlineTime()},
            {FieldId::RejectIncoming, B::Connections, G::Connection, "RejectIncoming", 13, 6, 1, S::Flag, nullptr},
            {FieldId::DialWaitTime, B::Connections, G::Connection, "DialWaitTime", 14, 0, 4, S::List, &WaitTime()},
            {FieldId::SmsWaitTime, B::Connections, G::Connection, "SmsWaitTime", 14, 4, 4, S::List, &WaitTime()},
            // Keys block, record r at 16 * r.
            {FieldId::KeyCode, B::Keys, G::Key, "KeyCode", 0, 0, 64, S::KeyCode, nullptr},
            {FieldId::UserName, B::Keys, G::Key, "UserName", 8, 0, 64, S::Text, nullptr},
        };
        // clang-format on
        return v;
    }();
    return t;
}

// Runs once, on the first call to Fields. It checks that the table has one entry per FieldId and
// that entry i has id i, which the direct indexing in FieldDefOf needs. The assertions act only in
// builds that have assertions enabled.
struct Check {
    Check() {
        const auto& t = Table();
        assert(t.size() == size_t(FieldId::Count));
        for (size_t i = 0; i < t.size(); ++i)
            assert(t[i].id == FieldId(i));
        (void)t;
    }
};

} // namespace

std::span<const FieldDef> Fields() {
    static const Check check;
    return Table();
}

const FieldDef& FieldDefOf(FieldId id) {
    // id must be below FieldId::Count.
    return Fields()[size_t(id)];
}

const GroupDef& GroupDefOf(Group g) {
    return kGroups[size_t(g)];
}

int RecordCount(FieldId id) {
    // The record count comes from the group: 8 for any input field, 1 for a single setting.
    return GroupDefOf(FieldDefOf(id).group).count;
}

int ByteOffset(FieldId id, int record) {
    const FieldDef& d = FieldDefOf(id);
    const GroupDef& g = GroupDefOf(d.group);
    // record must lie in 0 to count - 1; for Group None that means only 0.
    assert(record >= 0 && record < g.count);
    // For example, UpperBound of record 7 is at 0 + 7 * 7 + 6 = 55, PulseTime of record 6 at 56 +
    // 2 * 6 + 0 = 68, and the hour of test point 3 at 101 + 2 * 3 + 1 = 108.
    return g.base + g.stride * record + d.offset;
}

std::string RecordName(Group g, int record) {
    switch (g) {
    case Group::None:
        return {};
    case Group::Input:
    case Group::InputNames:
        return "Input" + std::to_string(record + 1);
    case Group::Output:
    case Group::OutputNames:
        // Records 0 and 1 are relays; the rest are outputs counted from 1 again, so record 2 is
        // "Output1" and record 6 is "Output5".
        return record < 2 ? "Relay" + std::to_string(record + 1) : "Output" + std::to_string(record - 1);
    case Group::TestPoint:
        return "TestPoint" + std::to_string(record + 1);
    case Group::Connection:
        return "Connection" + std::to_string(record + 1);
    case Group::Key:
        return "Key" + std::to_string(record + 1);
    }
    // Reached only for a value outside the enum.
    return {};
}

std::string_view BlockName(BlockKind b) {
    return InfoOf(b).name;
}

unsigned GetBits(const uint8_t* block, FieldId id, int record) {
    const FieldDef& d = FieldDefOf(id);
    // Only fields within one byte are allowed here; wider fields are read as bytes by their own
    // accessors.
    assert(d.width <= 8);
    const unsigned mask = (1u << d.width) - 1u;
    // For example, ActiveLevel (bit 4, width 3) in the byte 0xDF gives (0xDF >> 4) & 7 = 5.
    return (block[ByteOffset(id, record)] >> d.bit) & mask;
}

void SetBits(uint8_t* block, FieldId id, unsigned value, int record) {
    const FieldDef& d = FieldDefOf(id);
    assert(d.width <= 8);
    const unsigned mask = ((1u << d.width) - 1u) << d.bit;
    uint8_t& byte = block[ByteOffset(id, record)];
    // Only the field's bits change, and the value is cut to the field width. Writing ActiveLevel 5
    // into 0xFF gives (0xFF & ~0x70) | 0x50 = 0xDF, and a value of 9 would store 1.
    byte = static_cast<uint8_t>((byte & ~mask) | ((value << d.bit) & mask));
}

uint8_t CoveredBits(BlockKind b, int i) {
    // Built once for every block and byte: a bit field ORs its mask into its byte, and a wider
    // field marks width / 8 whole bytes. In block 1, byte 70 gets 0x1F from its three flags and
    // the 2-bit priority, byte 100 gets 0x07, byte 101 (a minute) gets 0x3F, and bytes from 110 on
    // stay 0.
    static const auto covered = [] {
        std::array<std::array<uint8_t, kBlockSize>, 5> c{};
        for (const FieldDef& d : Table()) {
            const GroupDef& g = GroupDefOf(d.group);
            for (int r = 0; r < g.count; ++r) {
                const int at = g.base + g.stride * r + d.offset;
                if (d.width < 8) {
                    c[size_t(d.block)][size_t(at)] |= uint8_t(((1u << d.width) - 1u) << d.bit);
                    continue;
                }
                // A 72-bit digit field such as the SMS centre at byte 85 marks nine bytes, 85 to
                // 93.
                for (int k = 0; k < d.width / 8; ++k)
                    c[size_t(d.block)][size_t(at + k)] = 0xFF;
            }
        }
        return c;
    }();
    // The value of b must be below the size of the outer array, and i must be below kBlockSize.
    return covered[size_t(b)][size_t(i)];
}

int OnlineTimeIndex(unsigned code) {
    // Codes 0 and 61 are the two special items. Codes 1 to 60 shift up by one, so code 5 lands on
    // index 6, the item for 5 seconds. Codes 62 and 63, which the 6-bit field can hold, give -1
    // and so the fallback text.
    if (code == 0)
        return 0;
    if (code == 61)
        return 1;
    if (code <= 60)
        return int(code) + 1;
    return -1;
}

unsigned OnlineTimeCode(int index) {
    // This reverses OnlineTimeIndex for indexes 0 to 61. Any other index gives 62, which
    // OnlineTimeIndex maps back to -1.
    if (index == 0)
        return 0;
    if (index == 1)
        return 61;
    if (index >= 2 && index <= 61)
        return unsigned(index - 1);
    return 62;
}

} // namespace config

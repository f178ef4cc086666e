#pragma once
// The layout of the four configuration blocks, described once as data: every
// field with its block, record group, byte offset, bit position and width, its
// name, and how the pages show it (a number, a check box, a list with its
// items, a digit or text field). Accessors, pages, the dump and diff of the
// command-line tool and the tests all read this table; nothing else knows a
// bit position.

#include "configurator/core/block.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace config {

// Groups of repeated records. A field outside any group has one record.
enum class Group : uint8_t {
    None,
    Input,       // settings: 8 input records of 7 bytes from 0
    Output,      // settings: 7 output records of 2 bytes from 56 (relay 1, 2, outputs 1..5)
    TestPoint,   // settings: 4 test points of 2 bytes from 101
    InputNames,  // names: 8 records of 24 bytes from 0
    OutputNames, // names: 7 names of 8 bytes from 192
    Connection,  // connections: 8 records of 15 bytes from 0
    Key,         // keys: 16 records of 16 bytes from 0
};

struct GroupDef {
    Group group;
    int count;
    int base;
    int stride;
};

// How a page shows a field.
enum class Show : uint8_t {
    Number,     // up-down, track bar or plain number
    Flag,       // check box
    List,       // drop-down list, item index = code
    OnlineTime, // the call length list: index 0 = code 0, 1 = code 61, n + 1 = code n
    Doubled,    // alarm delay: shown in seconds, stored in units of 2 seconds
    PulseTime,  // "уровень" for 0, else pulse length in seconds
    DigitsU,    // unsigned digit field
    DigitsS,    // signed digit field
    Password,   // SMS password: up to 8 characters, NUL, then 0xFF
    Text,       // 8-byte text field
    KeyCode,    // 8 bytes shown as 16 hexadecimal digits
};

// Field identifiers, in layout order within each block.
// clang-format off
enum class FieldId : uint16_t {
    // settings block, input record
    AverageTime, ActiveLevel, AlwaysArmed, RecoveryTime, Analog, InputEnabled, AlarmDelay,
    OutputsOnAlarm, Listen,
    ActiveReactionRelay1, ActiveReactionRelay2, ActiveReactionOutput1, ActiveReactionOutput2,
    PassiveReactionRelay1, PassiveReactionRelay2, PassiveReactionOutput1, PassiveReactionOutput2,
    LowerBound, UpperBound,
    // settings block, output record
    PulseTime, OutputEnabled, SmsControl, DtmfControl, Inverted,
    // settings block, single settings
    AlwaysAcknowledge, SmsOnlyFromList, DtmfOnlyFromList, DialPriority, DtmfPassword, SmsPassword, Pin,
    SmsCentre, PowerAverageTime, PowerFailMessage, PowerMessageInterval, PowerRestoreMessage,
    DischargeThreshold, DischargeMessage, ArmDelay, ArmMode,
    ArmReactionRelay1, ArmReactionRelay2, ArmReactionOutput1, ArmReactionOutput2,
    DisarmReactionRelay1, DisarmReactionRelay2, DisarmReactionOutput1, DisarmReactionOutput2,
    ReportKeyName, In8SignalLevel, LedsOff, ActivityBlink,
    // settings block, test point
    TestMinute, TestHour, TestPeriod,
    ControllerOwnedByte,
    // names block
    InputName, ActiveStateName, PassiveStateName, OutputName,
    // connections block
    Phone, DialCount, SmsCount, TransportPriority, ConnectionType, DeliveredOnAnswer,
    DialInput1, DialInput2, DialInput3, DialInput4, DialInput5, DialInput6, DialInput7, DialInput8,
    DialPower, DialArm, DialDisarm, DialTest, SmsPower, SmsArm, SmsDisarm, SmsTest,
    SmsInput1, SmsInput2, SmsInput3, SmsInput4, SmsInput5, SmsInput6, SmsInput7, SmsInput8,
    OnlineTime, RejectIncoming, DialWaitTime, SmsWaitTime,
    // keys block
    KeyCode, UserName,
    Count
};
// clang-format on

struct FieldDef {
    FieldId id;
    BlockKind block;
    Group group;
    std::string_view name; // as in the dump: block.Record.name
    uint8_t offset;        // within the record (or the block, for group None)
    uint8_t bit;           // lowest bit; 0 for byte fields
    uint8_t width;         // in bits; a multiple of 8 for byte fields
    Show show;
    const std::vector<std::string>* items; // the list's items, for List and OnlineTime
};

// The whole table, in layout order; Fields()[i].id == FieldId(i).
std::span<const FieldDef> Fields();
const FieldDef& FieldDefOf(FieldId id);
const GroupDef& GroupDefOf(Group g);

// Number of records of the field's group, and the byte offset of a record's
// field within its block.
int RecordCount(FieldId id);
int ByteOffset(FieldId id, int record);
// Width in bytes of a field that spans whole bytes (digit, text, key fields).
inline size_t ByteWidth(FieldId id) {
    return FieldDefOf(id).width / 8;
}
// "Input3", "Relay1", "Output5", "TestPoint2", "Connection8", "Key16"; empty
// for a single field.
std::string RecordName(Group g, int record);
std::string_view BlockName(BlockKind b); // "settings", "names", "connections", "keys"

// Bit-field access on a raw block. Writing changes only the field's bits and
// masks the value to the field's width.
unsigned GetBits(const uint8_t* block, FieldId id, int record = 0);
void SetBits(uint8_t* block, FieldId id, unsigned value, int record = 0);

template <BlockKind K> unsigned Get(const Block<K>& b, FieldId id, int record = 0) {
    return GetBits(b.data(), id, record);
}
template <BlockKind K> void Set(Block<K>& b, FieldId id, unsigned value, int record = 0) {
    SetBits(b.data(), id, value, record);
}

// The bits of byte i of a block of this kind that belong to some field.
uint8_t CoveredBits(BlockKind b, int i);
// True when byte i of a block of this kind holds at least one bit of a field.
inline bool ByteCovered(BlockKind b, int i) {
    return CoveredBits(b, i) != 0;
}

// The item lists of the pages, in item order (UTF-8).
namespace items {
const std::vector<std::string>& AverageTime(); // 16 items, "60 мСек." ...
const std::vector<std::string>& ActiveLevel(); // 6 items
const std::vector<std::string>& InputType();   // "Цифровой", "Аналоговый"
const std::vector<std::string>& Reaction(); // "нет реакции", "включить", "выключить"
const std::vector<std::string>& DialPriority();      // 3 items
const std::vector<std::string>& PowerAverageTime();  // 2 .. 256 " Сек."
const std::vector<std::string>& PowerInterval();     // 2 .. 256 " Мин."
const std::vector<std::string>& ArmMode();           // the four radio buttons
const std::vector<std::string>& ReportKeyName();     // "Код ключа", "Имя пользователя"
const std::vector<std::string>& TestPeriod();        // 8 items
const std::vector<std::string>& Count();             // "0" .. "3"
const std::vector<std::string>& TransportPriority(); // 3 items
const std::vector<std::string>& ConnectionType();    // "Голосовое", "Модемное"
const std::vector<std::string>& WaitTime();          // 1 .. 16 " Мин."
const std::vector<std::string>& OnlineTime();        // 62 items
} // namespace items

// The call length list and its code.
int OnlineTimeIndex(unsigned code); // -1 when the list has no item for it (62, 63)
unsigned OnlineTimeCode(int index); // 62 for no selection

} // namespace config

/*
 * Maps each field to the caption its control shows and to the navigation page that shows it. It
 * also gives captions for tree pages and for blocks. kCaptions holds one row per FieldId, indexed
 * directly by the id's value, and a compile-time check keeps the rows in field order. FieldPage
 * combines a row's panel with the page table from pagetable.h and the field's group from the field
 * table. It turns a field and record into a tree index, or into -1 when no page of that panel
 * shows it.
 */
#include "configurator/core/captions.h"

#include "configurator/core/pagetable.h"

#include <array>
#include <cassert>

namespace config {

namespace {

struct FieldCaptionDef {
    FieldId id;
    // The kind of page that shows the field. FieldPage uses it to find the first such page and to
    // check that the page it lands on is of that kind.
    PagePanel panel;
    // "{}" stands for the record's number as the page shows it (the input,
    // the test point, the key table's row, from 1).
    std::string_view caption;
};

using P = PagePanel;

// One line per field, in the order of the field table.
// clang-format off
constexpr std::array<FieldCaptionDef, size_t(FieldId::Count)> kCaptions{{
    {FieldId::AverageTime, P::Input, "Время усреднения входного сгнала"},
    {FieldId::ActiveLevel, P::Input, "Активный входной уровень"},
    {FieldId::AlwaysArmed, P::Input, "Всегда контролировать этот вход (24 часа в сутки)"},
    {FieldId::RecoveryTime, P::Input, "Время восстановления опроса датчика после срабатывания, Мин"},
    {FieldId::Analog, P::Input, "Тип входа"},
    {FieldId::InputEnabled, P::Input, "Разрешен"},
    {FieldId::AlarmDelay, P::Input,
     "Задержка выдачи сигнального сообщения и управления выходами при активизации входа, С"},
    {FieldId::OutputsOnAlarm, P::Input, "Все выходы/реле управляется тревожным событием"},
    {FieldId::Listen, P::Input, "Устанавливать соединение по номеру {} из списка"},
    {FieldId::ActiveReactionRelay1, P::Input, "При переходе в акт. сост.: Реле 1"},
    {FieldId::ActiveReactionRelay2, P::Input, "При переходе в акт. сост.: Реле 2"},
    {FieldId::ActiveReactionOutput1, P::Input, "При переходе в акт. сост.: Выход 1"},
    {FieldId::ActiveReactionOutput2, P::Input, "При переходе в акт. сост.: Выход 2"},
    {FieldId::PassiveReactionRelay1, P::Input, "При переходе в пасс. сост.: Реле 1"},
    {FieldId::PassiveReactionRelay2, P::Input, "При переходе в пасс. сост.: Реле 2"},
    {FieldId::PassiveReactionOutput1, P::Input, "При переходе в пасс. сост.: Выход 1"},
    {FieldId::PassiveReactionOutput2, P::Input, "При переходе в пасс. сост.: Выход 2"},
    {FieldId::LowerBound, P::Input, "Границы тревожной зоны: Нижняя граница"},
    {FieldId::UpperBound, P::Input, "Границы тревожной зоны: Верхняя граница"},
    {FieldId::PulseTime, P::Output, "Тип коммутации"},
    {FieldId::OutputEnabled, P::Output, "Разрешено"},
    {FieldId::SmsControl, P::Output, "Разрешено управлять командами по SMS"},
    {FieldId::DtmfControl, P::Output, "Разрешено управлять по DTMF"},
    {FieldId::Inverted, P::Output, "Инверсия выхода"},
    {FieldId::AlwaysAcknowledge, P::Common, "Всегда пдтверждать выполнение SMS команды"},
    {FieldId::SmsOnlyFromList, P::Common, "SMS управление только с телефонов из списка"},
    {FieldId::DtmfOnlyFromList, P::Common, "DTMF управление только с телефонов из списка"},
    {FieldId::DialPriority, P::Common, "Принцип чередования соединений при дозвоне"},
    {FieldId::DtmfPassword, P::Common, "Пароль доступа для DTMF управления"},
    {FieldId::SmsPassword, P::Common, "Пароль доступа для SMS управления"},
    {FieldId::Pin, P::Common, "PIN код"},
    {FieldId::SmsCentre, P::Common, "Номер телефона SMS центра"},
    {FieldId::PowerAverageTime, P::Power, "Внешнее питание: Время усреднения сигнала"},
    {FieldId::PowerFailMessage, P::Power, "Внешнее питание: Формировать сообщение при падении"},
    {FieldId::PowerMessageInterval, P::Power, "Внешнее питание: Формировать сообщения не чаще"},
    {FieldId::PowerRestoreMessage, P::Power, "Внешнее питание: Формировать сообщение при восстановлении"},
    {FieldId::DischargeThreshold, P::Power, "Считать разрядом значение меньше или равное, %"},
    {FieldId::DischargeMessage, P::Power, "Аккумулятор: Формировать сообщение при разряде"},
    {FieldId::ArmDelay, P::ArmInput, "Задержка взвода после поступления активного уровня, С"},
    {FieldId::ArmMode, P::ArmInput, "Режим входа"},
    {FieldId::ArmReactionRelay1, P::ArmInput, "При переходе в реж. ОХРАНА: Реле 1"},
    {FieldId::ArmReactionRelay2, P::ArmInput, "При переходе в реж. ОХРАНА: Реле 2"},
    {FieldId::ArmReactionOutput1, P::ArmInput, "При переходе в реж. ОХРАНА: Выход 1"},
    {FieldId::ArmReactionOutput2, P::ArmInput, "При переходе в реж. ОХРАНА: Выход 2"},
    {FieldId::DisarmReactionRelay1, P::ArmInput, "Переход в НАБЛЮДЕНИЕ: Реле 1"},
    {FieldId::DisarmReactionRelay2, P::ArmInput, "Переход в НАБЛЮДЕНИЕ: Реле 2"},
    {FieldId::DisarmReactionOutput1, P::ArmInput, "Переход в НАБЛЮДЕНИЕ: Выход 1"},
    {FieldId::DisarmReactionOutput2, P::ArmInput, "Переход в НАБЛЮДЕНИЕ: Выход 2"},
    {FieldId::ReportKeyName, P::ArmInput, "В сообщении передавать"},
    {FieldId::In8SignalLevel, P::Power, "Индикатор IN8 показывает уровень принимаемого сигнала"},
    {FieldId::LedsOff, P::Power, "Выключить все индикаторы, кроме POWER/NET и ARM"},
    {FieldId::ActivityBlink, P::Power, "Показывать прошедшую активность входов вспышками"},
    {FieldId::TestMinute, P::ClockTests, "Точка {}, минуты"},
    {FieldId::TestHour, P::ClockTests, "Точка {}, часы"},
    {FieldId::TestPeriod, P::ClockTests, "Точка {}, периодичность"},
    {FieldId::ControllerOwnedByte, P::ControllerPicture, "Байт, который контроллер ведёт сам"},
    {FieldId::InputName, P::Input, "Название входа"},
    {FieldId::ActiveStateName, P::Input, "Название активного состояния входа"},
    {FieldId::PassiveStateName, P::Input, "Название пассивного состояния входа"},
    {FieldId::OutputName, P::Output, "Название"},
    {FieldId::Phone, P::Connection, "Номер"},
    {FieldId::DialCount, P::Connection, "Дозвон: Количество"},
    {FieldId::SmsCount, P::Connection, "SMS: Количество"},
    {FieldId::TransportPriority, P::Connection, "Приоритет транспорта"},
    {FieldId::ConnectionType, P::Connection, "Тип соединения"},
    {FieldId::DeliveredOnAnswer, P::Connection, "Для доставки достаточно дозвониться"},
    {FieldId::DialInput1, P::Connection, "Дозвон: Вх.1"},
    {FieldId::DialInput2, P::Connection, "Дозвон: Вх.2"},
    {FieldId::DialInput3, P::Connection, "Дозвон: Вх.3"},
    {FieldId::DialInput4, P::Connection, "Дозвон: Вх.4"},
    {FieldId::DialInput5, P::Connection, "Дозвон: Вх.5"},
    {FieldId::DialInput6, P::Connection, "Дозвон: Вх.6"},
    {FieldId::DialInput7, P::Connection, "Дозвон: Вх.7"},
    {FieldId::DialInput8, P::Connection, "Дозвон: Вх.8"},
    {FieldId::DialPower, P::Connection, "Дозвон: Неисправность питания"},
    {FieldId::DialArm, P::Connection, "Дозвон: ОХРАНА"},
    {FieldId::DialDisarm, P::Connection, "Дозвон: НАБЛЮДЕНИЕ"},
    {FieldId::DialTest, P::Connection, "Дозвон: Тестовое сообщение"},
    {FieldId::SmsPower, P::Connection, "SMS: Неисправность питания"},
    {FieldId::SmsArm, P::Connection, "SMS: ОХРАНА"},
    {FieldId::SmsDisarm, P::Connection, "SMS: НАБЛЮДЕНИЕ"},
    {FieldId::SmsTest, P::Connection, "SMS: Тестовое сообщение"},
    {FieldId::SmsInput1, P::Connection, "SMS: Вх.1"},
    {FieldId::SmsInput2, P::Connection, "SMS: Вх.2"},
    {FieldId::SmsInput3, P::Connection, "SMS: Вх.3"},
    {FieldId::SmsInput4, P::Connection, "SMS: Вх.4"},
    {FieldId::SmsInput5, P::Connection, "SMS: Вх.5"},
    {FieldId::SmsInput6, P::Connection, "SMS: Вх.6"},
    {FieldId::SmsInput7, P::Connection, "SMS: Вх.7"},
    {FieldId::SmsInput8, P::Connection, "SMS: Вх.8"},
    {FieldId::OnlineTime, P::Connection, "Дозвон: Продолжительность соединения"},
    {FieldId::RejectIncoming, P::Connection, "Отбивать входяще вызовы (DTMF управление невозможно)"},
    {FieldId::DialWaitTime, P::Connection, "Дозвон: Снять данные с передачи, если не переданны за"},
    {FieldId::SmsWaitTime, P::Connection, "SMS: Снять данные с передачи, если не переданны за"},
    {FieldId::KeyCode, P::ArmInput, "Код ключа TOUCH № {}"},
    {FieldId::UserName, P::ArmInput, "Имя пользователя № {}"},
}};
// clang-format on

constexpr bool InFieldOrder() {
    // Each row's id must match its index, because FieldPage and FieldCaption look a row up by
    // size_t(id) without searching.
    for (size_t i = 0; i < kCaptions.size(); ++i)
        if (kCaptions[i].id != FieldId(i))
            return false;
    return true;
}
// The array size is fixed at FieldId::Count. Too many rows fail to compile, and a missing row is
// zero-filled with id FieldId(0), so this assertion fails on it.
static_assert(InFieldOrder(), "one caption per field, in the field table's order");

} // namespace

// An index outside the page table gives an empty string, not an error.
std::string PageCaption(int index) {
    // The tree's own caption, from the page table.
    return IsPageIndex(index) ? std::string(kPageTable[size_t(index)].caption) : std::string();
}

int FieldPage(FieldId id, int record) {
    // The id is used directly as an array index, so it must be a real field below FieldId::Count.
    const FieldCaptionDef& c = kCaptions[size_t(id)];
    // Fields on the controller picture have no page in the tree.
    if (c.panel == PagePanel::ControllerPicture)
        return -1;
    // Pages that show one record of a group: the record picks the page.
    int page = FirstIndexOf(c.panel);
    // In the groups listed below, each record has a page of its own, laid out one after another.
    // In every other group the record is ignored and the panel's first page is used.
    switch (FieldDefOf(id).group) {
    case Group::Input:
    case Group::InputNames:
    case Group::Output:
    case Group::OutputNames:
    case Group::Connection:
        // If the Connection pages start at tree index F, connection record 2 lands on F + 2.
        page += record;
        break;
    default:
        break;
    }
    // A record past the panel's run of pages lands on a page of another panel, or on none, and so
    // gives -1, not a wrong page.
    return PageHoldsData(page) && kPageTable[size_t(page)].panel == c.panel ? page : -1;
}

// Builds the caption from the table row, adjusting it by record number. TestHour record 1 gives
// "Точка 2, часы", and Phone ignores the record.
std::string FieldCaption(FieldId id, int record) {
    std::string text(kCaptions[size_t(id)].caption);
    // A relay's switch is "Разрешено", an output's "Разрешен".
    if (id == FieldId::OutputEnabled && record >= 2)
        text = "Разрешен";
    // Only the first "{}" is replaced, with the record counted from 1.
    if (const size_t at = text.find("{}"); at != std::string::npos)
        text.replace(at, 2, std::to_string(record + 1));
    return text;
}

std::string_view BlockCaption(BlockKind b) {
    switch (b) {
    case BlockKind::Settings:
        return "настройки";
    case BlockKind::Names:
        return "имена";
    case BlockKind::Connections:
        return "соединения";
    case BlockKind::Keys:
        return "ключи";
    }
    // A value outside the four enumerators falls through the switch and gets an empty caption.
    return {};
}

} // namespace config

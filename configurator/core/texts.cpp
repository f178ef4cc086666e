/*
 * Builds the texts that the header declares. Step texts are fixed arrays indexed by block, 0 to 3.
 * The other texts come from functions that pick or assemble a message from a load result, a port
 * name, an identifier, a state code, a key or a row number. Texts that name a port use its short
 * name. The controller-not-found text is worded by the shared link texts from a failure record, so
 * both programs show the same message.
 */
#include "configurator/core/texts.h"

#include "common/linktexts.h"
#include "common/portname.h"
#include "configurator/core/cntfile.h"

namespace config::text {

const char* const kProgramBlock[4] = {"Программирование [1-й блок] ...", "Программирование [2-й блок] ...",
                                      "Программирование [3-й блок] ...", "Программирование [4-й блок] ..."};
const char* const kReadBackBlock[4] = {
    "Чтение конфигурации [1-й блок] ...", "Чтение конфигурации [2-й блок] ...",
    "Чтение конфигурации [3-й блок] ...", "Чтение конфигурации [4-й блок] ..."};
const char* const kReadBlock[4] = {"Чтение [1-й блок] ...", "Чтение [2-й блок] ...", "Чтение [3-й блок] ...",
                                   "Чтение [4-й блок] ..."};

// Only kCntBadCheck gets the unknown-format text. Every other value, kCntOk included, gets the
// cannot-open text, so callers pass only a result that failed.
const char* CntLoadFailure(int result) {
    return result == kCntBadCheck ? "Неизвестный формат файла" : "Невозможно открыть файл";
}

// The port by its short name: a stable by-id path would not fit the panel.
std::string PortNotFound(const std::string& portName) {
    return " " + portname::ShortName(portName) + " не найден.";
}

// Builds a ControllerNotFound failure record with the short port name and lets the shared link
// texts word it.
std::string ControllerNotFound(const std::string& portName) {
    return linktexts::FailureText(
        {.kind = gktlink::LinkFailureKind::ControllerNotFound, .port = portname::ShortName(portName)});
}

std::string VersionNotSupported(const std::string& identifier) {
    return "Версия " + identifier + std::string(linktexts::kVersionSuffix);
}

// Indexes a fixed table of five texts by the code: code 3 gives the network-registration text, and
// code 5 or more gives the unknown-state text. A uint8_t cannot be negative, so only the upper
// bound needs a check.
std::string_view StateText(uint8_t code) {
    static constexpr std::string_view kStates[] = {
        "Неверный PIN, осталось 0 попыток",    "Неверный PIN, осталась 1 попытка",
        "Неверный PIN, осталось 2 попытки",    "Регистрация в сети...",
        "Зарегистрирован в сети. Ожидание...",
    };
    return code < std::size(kStates) ? kStates[code] : "Неизвестное состояние";
}

std::string DuplicateKey(const std::string& key) {
    return "Ключ с кодом: " + key + ", уже внесен в таблицу";
}

// Row 3 gives "KEY3". Any int is formatted as it is; the row is not checked against the table's
// size.
std::string NewKeyName(int row) {
    return "KEY" + std::to_string(row);
}

} // namespace config::text

#pragma once
// Every text the configuration programmer shows the user from its core,
// grouped by where it appears. UTF-8; they are shown, never stored. Texts
// both programs share (port not found, identification, transfer errors) are
// in common/linktexts.h.

#include <cstdint>
#include <string>
#include <string_view>

namespace config::text {

// ---- Configuration files -------------------------------------------------

// The message for a configuration file that was not loaded (a CntResult
// other than kCntOk): "Неизвестный формат файла" for a failed check,
// "Невозможно открыть файл" otherwise.
const char* CntLoadFailure(int result);

// ---- Configuration transfer: the progress dialog's status line ----------

// Step texts of block k (0 to 3), shown before the step.
extern const char* const kProgramBlock[4];  // "Программирование [1-й блок] ..."
extern const char* const kReadBackBlock[4]; // "Чтение конфигурации [1-й блок] ..."
extern const char* const kReadBlock[4];     // "Чтение [1-й блок] ..."
inline constexpr const char* kProgramMismatch = "Ошибка в конфигурации контроллера";
inline constexpr const char* kCompareDifferent = "Конфигурация контроллера отличается от текущей";
inline constexpr const char* kProgramDone = "Программирование завершено успешно";
inline constexpr const char* kReadDone = "Конфигурация считана";
inline constexpr const char* kCompareSame = "Конфигурация контроллера соответствует текущей";
// The copy asked for before programming could not be kept: nothing written.
inline constexpr const char* kBackupNotKept =
    "Не удалось сохранить копию конфигурации контроллера. Программирование не начато";

// ---- Controller services: status bar panel 3 -----------------------------

inline constexpr const char* kPortSetup = "Настройка COM порта...";
// " " + port name + " не найден."
std::string PortNotFound(const std::string& portName);
// "Контроллер не найден на " + port name
std::string ControllerNotFound(const std::string& portName);
// "Версия " + identifier + " не поддерживается"
std::string VersionNotSupported(const std::string& identifier);
// The text of a controller state code; "Неизвестное состояние" for any code
// but 0 to 4.
std::string_view StateText(uint8_t code);

// ---- Controller services: key registration -------------------------------

inline constexpr const char* kKeysCaption = "Регистрация ключей Touch Memory";
// "Ключ с кодом: " + key + ", уже внесен в таблицу"
std::string DuplicateKey(const std::string& key);
// The user name a newly registered key gets in table row row (1 to 8).
std::string NewKeyName(int row);

} // namespace config::text

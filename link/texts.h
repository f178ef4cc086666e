#pragma once
// The status texts of the link operations, shared by both programs (UTF-8;
// shown exactly as they stand).

#include <string_view>

namespace gktlink::text {

inline constexpr std::string_view kPortNotFound = "Указанный COM порт не найден";
inline constexpr std::string_view kIdentifying = "Идентификация...";
inline constexpr std::string_view kControllerNotFoundOn = "Контроллер не найден на ";
inline constexpr std::string_view kVersionPrefix = "Контроллер версии ";
inline constexpr std::string_view kVersionSuffix = " не поддерживается";
inline constexpr std::string_view kTransferError = "Ошибка передачи данных";
// The length failure of a memory-1 read has its own text.
inline constexpr std::string_view kTransferError1 = "Ошибка передачи данных1";
inline constexpr std::string_view kErrorCode = ", код ошибки ";

} // namespace gktlink::text

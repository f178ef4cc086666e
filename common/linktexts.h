#pragma once
// The words of the link operations, shared by both programs and gkt (UTF-8;
// shown exactly as they stand). The link layer reports its failures as
// values; FailureText is the one place that turns them into text, and
// TextStatus the status base that shows them so.

#include "link/transferstatus.h"

#include <string>
#include <string_view>

namespace linktexts {

inline constexpr std::string_view kPortNotFound = "Указанный COM порт не найден";
inline constexpr std::string_view kIdentifying = "Идентификация...";
inline constexpr std::string_view kControllerNotFoundOn = "Контроллер не найден на ";
inline constexpr std::string_view kVersionPrefix = "Контроллер версии ";
inline constexpr std::string_view kVersionSuffix = " не поддерживается";
inline constexpr std::string_view kTransferError = "Ошибка передачи данных";
// The length failure of a memory-1 read has its own text.
inline constexpr std::string_view kTransferError1 = "Ошибка передачи данных1";
inline constexpr std::string_view kErrorCode = ", код ошибки ";

// The status line for a failure of the link.
std::string FailureText(const gktlink::LinkFailure& failure);

// A transfer status that shows a link failure as its text in red.
class TextStatus : public gktlink::TransferStatus {
  public:
    void LinkFailed(const gktlink::LinkFailure& failure) override {
        SetStatus(FailureText(failure), gktlink::StatusColour::Red);
    }
};

} // namespace linktexts

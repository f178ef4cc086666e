#pragma once
// What a transfer reports while it runs: the progress dialog's status line
// (text and colour) and progress bar, and the firmware identifier panel.
// The window programs forward these to their window's thread; gkt prints
// them; the tests record them.
//
// The link layer says nothing in words: a failure of the line or of the
// controller reaches the status as a LinkFailure value, and the programs
// turn it into their text (common/linktexts.h) in one place.

#include <cstdint>
#include <string>

namespace gktlink {

enum class StatusColour { Normal, Red, Blue };

enum class LinkFailureKind : uint8_t {
    ControllerNotFound,  // no valid identification reply (port)
    UnsupportedFirmware, // the identifier is not in the accepted list (firmwareId)
    TransferError,       // a memory command's reply was wrong or missing
    ReadLength,          // a memory-1 read's reply had the wrong length
    Refused,             // a memory-2 write was refused with a status code (code)
};

struct LinkFailure {
    LinkFailureKind kind = LinkFailureKind::TransferError;
    std::string port{};       // ControllerNotFound: the port's short name
    std::string firmwareId{}; // UnsupportedFirmware: the identifier as shown
    int code = 0;             // Refused: the controller's status byte
    bool operator==(const LinkFailure&) const = default;
};

class TransferStatus {
  public:
    virtual ~TransferStatus() = default;
    virtual void SetStatus(const std::string& text, StatusColour colour) = 0;
    virtual void SetProgressMax(int max) = 0;
    virtual void SetProgress(int position) = 0;
    // The firmware identifier of the controller last identified ("" to clear).
    virtual void SetFirmwareId(const std::string& id) = 0;
    // The link failed; shown as a red status line in the program's words.
    virtual void LinkFailed(const LinkFailure& failure) = 0;
};

} // namespace gktlink

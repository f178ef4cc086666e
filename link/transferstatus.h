#pragma once
// What a transfer reports while it runs: the progress dialog's status line
// (text and colour) and progress bar, and the firmware identifier panel.
// The window programs forward these to their window's thread; gkt prints
// them; the tests record them.

#include <string>

namespace gktlink {

enum class StatusColour { Normal, Red, Blue };

class TransferStatus {
  public:
    virtual ~TransferStatus() = default;
    virtual void SetStatus(const std::string& text, StatusColour colour) = 0;
    virtual void SetProgressMax(int max) = 0;
    virtual void SetProgress(int position) = 0;
    // The firmware identifier of the controller last identified ("" to clear).
    virtual void SetFirmwareId(const std::string& id) = 0;
};

} // namespace gktlink

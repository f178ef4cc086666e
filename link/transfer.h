#pragma once
// What both programs' transfers share: the mode of a run, its outcome and the
// token that stops it. The configuration transfer, the voice transfer, their
// window threads and gkt all speak these types.

#include <atomic>
#include <cstdint>

namespace gktlink {

// The values are the ones the windows hand their transfer threads.
enum class TransferMode : uint8_t { Read = 0, Program = 1, Compare = 2 };

enum class TransferOutcome : uint8_t {
    Success,     // programmed (verified or not), read, or compared equal
    PortNotOpen, // the port is not open; nothing sent
    LinkFailed,  // no controller, identifier refused, or a memory command failed
    Mismatch,    // programming: what was read back differs from what was written
    Different,   // comparing: the controller's contents differ from the current ones
    Cancelled,   // the cancel token stopped the run between two exchanges
};

// Set by whoever wants a run to stop (a window closing, a dialog's Cancel
// button, gkt's SIGINT); looked at by the run between two exchanges. Safe to
// set from any thread or a signal handler.
class CancelToken {
  public:
    void Cancel() noexcept { cancelled_.store(true); }
    bool Cancelled() const noexcept { return cancelled_.load(); }
    // Ready for the next run.
    void Reset() noexcept { cancelled_.store(false); }

  private:
    std::atomic<bool> cancelled_{false};
};

// A token nobody sets, for runs that cannot be stopped.
inline const CancelToken& NeverCancelled() {
    static const CancelToken never;
    return never;
}

} // namespace gktlink

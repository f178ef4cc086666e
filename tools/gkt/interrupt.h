#pragma once
// Ctrl-C (SIGINT) and SIGTERM during a controller transfer. The first signal
// asks the transfer to stop between two exchanges, so the controller is left
// as after a Cancel in the windows: a voice run leaves the fast mode once the
// line has been quiet for a while. A second signal ends gkt at once.
//
// The handler only sets lock-free atomics; everything else happens in the
// transfer's own checks.

#include "link/transfer.h"
#include "link/transferstatus.h"

namespace gkt {

class TransferInterrupt {
  public:
    // Catches the two signals while the object lives. A signal that was set to
    // be ignored when gkt started (a background job of a shell without job
    // control) stays ignored. The first signal cancels the run through
    // cancel, the token the transfer is given.
    explicit TransferInterrupt(gktlink::CancelToken& cancel);
    ~TransferInterrupt();
    TransferInterrupt(const TransferInterrupt&) = delete;
    TransferInterrupt& operator=(const TransferInterrupt&) = delete;

    bool Requested() const;
    // The exit status of an interrupted transfer: 128 + the signal's number
    // (130 for Ctrl-C, 143 for SIGTERM), as a shell reports a program that
    // signal ended.
    int ExitStatus() const;

    // The exit status of a transfer that ended with exitCode: a run that did
    // not succeed after a signal came was stopped by it (or failed on its
    // way out): its last status text says it was interrupted (the voice
    // transfer says so itself: toldByTransfer) and the exit status is
    // ExitStatus(). A run that succeeded all the same keeps its 0.
    int Finish(gktlink::TransferStatus& status, bool toldByTransfer, int exitCode) const;
};

} // namespace gkt

#pragma once
// The configuration transfer: programs, reads or compares a copy of the
// configuration image over the port, run by the window's transfer runner on
// its thread while the window's thread sits in the modal progress dialog. It
// hands back what became of the copy as a value that the window applies to
// its document once the run has ended. It never touches a widget: it
// reports through the runner's transfer status.

#include "configurator/core/block.h"
#include "configurator/core/difference.h"
#include "link/port.h"
#include "link/transfer.h"
#include "link/transferstatus.h"

namespace ostrel {

class TReadData {
  public:
    TReadData(gktlink::TransferMode mode, const config::ConfigImage& image);

    const gktlink::TransferMode TransferMode;

    // Before the run: a program run first reads the controller's
    // configuration and keeps it in the history ("before-program"), or stops
    // without writing when it cannot.
    void SetBackup(bool on) { backup_ = on; }

    // The run itself, on the runner's thread.
    gktlink::TransferOutcome Execute(gktlink::Port& port, gktlink::TransferStatus& status,
                                     const gktlink::CancelToken& cancel);

    // What the run handed back; valid once the runner has been waited for.
    struct Result {
        gktlink::TransferOutcome outcome = gktlink::TransferOutcome::Cancelled;
        // The copy it was given as the run left it: what was read (a whole
        // read only), the controller's own byte cleared (program, compare).
        config::ConfigImage image;
        // What it read from the controller.
        config::ControllerImage controllerRead;
    };
    const Result& Handed() const { return result_; }
    gktlink::TransferOutcome Outcome() const { return result_.outcome; }
    const config::ControllerImage& ControllerRead() const { return result_.controllerRead; }

  private:
    Result result_;
    bool backup_ = false;
};

} // namespace ostrel

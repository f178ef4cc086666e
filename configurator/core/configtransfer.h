#pragma once
// The configuration transfer: program, read or compare the four blocks of the
// configuration image over the link, reporting each step and the result in
// the transfer status. The body of the configuration programmer's transfer
// thread and of gkt's program, read and compare; no Qt.
//
// The caller keeps the port to itself for the run (the services thread is
// paused) and, before programming, clears the connection types of the image
// (Modemeeprom::ClearConnectionTypes), as the program action does.

#include "configurator/core/block.h"
#include "configurator/core/difference.h"
#include "link/port.h"
#include "link/transfer.h"
#include "link/transferstatus.h"

#include <functional>
#include <string>

namespace config {

// Runs one transfer. Program and compare set the controller-owned byte of the
// image to 0 once the controller is identified. A read replaces the image only
// when all four blocks were read; a failed read leaves it as it was.
// cancel is looked at between two exchanges; once set the run stops at once
// (the window is closing, gkt got SIGINT) with no final message.
// Outcomes: Success, PortNotOpen, LinkFailed, Mismatch (program), Different
// (compare), Cancelled.
// read, when given, receives the blocks read from the controller (read back
// after programming), each marked once it was read whole; a compare that
// stops at a differing block holds the blocks up to that one. The
// controller's own byte is as the controller keeps it.
// A copy of the controller's configuration taken by a program run before it
// writes anything.
struct ProgramBackup {
    ControllerImage copy; // the blocks read whole
    // Keeps the whole copy (in the history) with the controller's firmware
    // identifier; false stops the run before anything is written.
    std::function<bool(const ControllerImage&, const std::string& firmware)> keep;
};

// backup, when given to a program run, has the four blocks read first (with
// the read's status texts) and kept; a copy that could not be read whole or
// kept stops the run there, having written nothing. Without it the line
// carries exactly the program run.
gktlink::TransferOutcome
RunConfigurationTransfer(gktlink::TransferMode mode, ConfigImage& image, gktlink::Port& port,
                         gktlink::TransferStatus& status,
                         const gktlink::CancelToken& cancel = gktlink::NeverCancelled(),
                         ControllerImage* read = nullptr, ProgramBackup* backup = nullptr);

} // namespace config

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
#include "link/port.h"
#include "link/transferstatus.h"

#include <cstdint>
#include <functional>

namespace config {

enum class TransferMode : uint8_t { Read = 0, Program = 1, Compare = 2 };

enum class TransferOutcome {
    Success,     // programmed and verified, read, or the same
    PortNotOpen, // "Указанный COM порт не найден"; nothing sent
    LinkFailed,  // no controller, identifier refused, or a memory command failed
    Mismatch,    // programming: a block read back differs
    Different,   // comparing: the controller's configuration differs
    Cancelled,   // the terminate check asked to stop; no final message
};

// Runs one transfer. Program and compare set the controller-owned byte of the
// image to 0 once the controller is identified. A read replaces the image only
// when all four blocks were read; a failed read leaves it as it was.
// terminated is asked between two exchanges; when it gives true the run
// stops at once (the window is closing).
TransferOutcome RunConfigurationTransfer(TransferMode mode, ConfigImage& image, gktlink::Port& port,
                                         gktlink::TransferStatus& status,
                                         const std::function<bool()>& terminated = {});

} // namespace config

/*
 * Carries out one program, read or compare run over the link. It checks the port, drops stray
 * input and identifies the controller. A program run may then read and keep a backup. Then, block
 * by block, it writes the block (program only) and reads it back, comparing it with the image
 * unless the run is a read. Run does the work and reports each step through status.
 * RunConfigurationTransfer wraps status in the port's report object and reports a line failure
 * only when Run leaves lineFailed set.
 */
#include "configurator/core/configtransfer.h"

#include "common/linktexts.h"
#include "common/porttexts.h"
#include "configurator/core/firmware.h"
#include "configurator/core/layout.h"
#include "configurator/core/texts.h"
#include "link/exchange.h"

#include <cstring>
#include <string>

namespace config {

using gktlink::LinkResult;
using gktlink::StatusColour;
using gktlink::TransferMode;
using gktlink::TransferOutcome;

namespace {

// Stray characters dropped before a run.
constexpr size_t kStrayCharacters = 15;

// A cancelled exchange stays Cancelled; every other failed exchange becomes LinkFailed.
TransferOutcome Failure(LinkResult r) {
    return r == LinkResult::Cancelled ? TransferOutcome::Cancelled : TransferOutcome::LinkFailed;
}

// The block's memory number picks the routine: 1 uses ReadMemory1, any other value uses
// ReadMemory2.
LinkResult ReadBlock(gktlink::Port& port, const BlockInfo& block, uint8_t* destination,
                     gktlink::TransferStatus& status, const gktlink::CancelToken& cancel) {
    return block.memory == 1
               ? gktlink::ReadMemory1(port, block.address, kBlockSize, destination, status, cancel)
               : gktlink::ReadMemory2(port, block.address, kBlockSize, destination, status, cancel);
}

} // namespace

namespace {

TransferOutcome Run(TransferMode mode, ConfigImage& image, gktlink::Port& port,
                    gktlink::TransferStatus& status, const gktlink::CancelToken& cancel,
                    ControllerImage* read, ProgramBackup* backup, bool& lineFailed) {
    auto say = [&](const std::string& text, StatusColour colour = StatusColour::Normal) {
        status.SetStatus(text, colour);
    };
    if (!port.Connected()) {
        say(porttexts::PortNotOpenText(port), StatusColour::Red);
        return TransferOutcome::PortNotOpen;
    }
    // Whatever an abandoned conversation left on the line goes.
    gktlink::DrainStray(port, kStrayCharacters, gktlink::Drain::ClearFirst);
    if (cancel.Cancelled())
        return TransferOutcome::Cancelled;

    say(std::string(linktexts::kIdentifying));
    gktlink::ControllerIdentity identity;
    // A failed identification returns LinkFailed with no message here; the wrapper adds the
    // line-failure report.
    if (gktlink::IdentifyController(port, kConfiguratorFirmware, status, &identity) != LinkResult::Ok)
        return TransferOutcome::LinkFailed;
    // Zeroing the controller-owned byte before any write means a program run writes 0 there. The
    // zeroed readback below then matches it.
    if (mode != TransferMode::Read)
        Set(image.settings, FieldId::ControllerOwnedByte, 0);

    if (mode == TransferMode::Program && backup != nullptr) {
        ControllerImage& copy = backup->copy;
        // The copy is reset so that, if a read fails part way, only blocks marked true hold read
        // bytes.
        copy = ControllerImage{};
        ClearAll(copy.image);
        for (size_t k = 0; k < kBlocks.size(); ++k) {
            say(text::kReadBlock[k]);
            const LinkResult r =
                ReadBlock(port, kBlocks[k], BlockBytes(copy.image, kBlocks[k].kind), status, cancel);
            if (r != LinkResult::Ok)
                return Failure(r);
            copy.blocks[k] = true;
        }
        // A refused copy stops the run before any write. lineFailed is cleared so the wrapper does
        // not blame the line.
        if (backup->keep && !backup->keep(copy, identity.firmwareId)) {
            say(text::kBackupNotKept, StatusColour::Red);
            lineFailed = false; // the line was fine
            return TransferOutcome::LinkFailed;
        }
    }

    ConfigImage received;
    ClearAll(received);
    // read is reset so its block flags show only what this run has read.
    if (read != nullptr)
        *read = ControllerImage{};
    for (size_t k = 0; k < kBlocks.size(); ++k) {
        const BlockInfo& block = kBlocks[k];
        if (mode == TransferMode::Program) {
            say(text::kProgramBlock[k]);
            const uint8_t* source = BlockBytes(image, block.kind);
            const LinkResult r =
                block.memory == 1
                    ? gktlink::WriteMemory1(port, block.address, kBlockSize, source, status, cancel)
                    : gktlink::WriteMemory2(port, block.address, kBlockSize, source, status, cancel);
            if (r != LinkResult::Ok)
                return Failure(r);
        }
        say(mode == TransferMode::Read ? text::kReadBlock[k] : text::kReadBackBlock[k]);
        uint8_t* destination = BlockBytes(received, block.kind);
        const LinkResult r = ReadBlock(port, block, destination, status, cancel);
        if (r != LinkResult::Ok)
            return Failure(r);
        // read takes the bytes before the owned byte is zeroed below, so it holds the controller's
        // own value.
        if (read != nullptr) {
            std::memcpy(BlockBytes(read->image, block.kind), destination, kBlockSize);
            read->blocks[k] = true;
        }
        if (mode == TransferMode::Read)
            continue;
        // The controller keeps its own value in this byte; it never counts.
        if (block.kind == BlockKind::Settings)
            Set(received.settings, FieldId::ControllerOwnedByte, 0);
        // The first differing block ends the run, so later blocks are neither written nor read
        // back.
        if (std::memcmp(BlockBytes(image, block.kind), destination, kBlockSize) != 0) {
            const bool program = mode == TransferMode::Program;
            say(program ? text::kProgramMismatch : text::kCompareDifferent, StatusColour::Red);
            return program ? TransferOutcome::Mismatch : TransferOutcome::Different;
        }
    }

    switch (mode) {
    case TransferMode::Program:
        // Reached only after every block was written and read back equal.
        gktlink::EndProgramming(port);
        say(text::kProgramDone, StatusColour::Blue);
        break;
    case TransferMode::Read:
        // A read gets here only after all blocks were read, so the image is replaced whole; any
        // failure returned earlier.
        image = received;
        say(text::kReadDone, StatusColour::Blue);
        break;
    case TransferMode::Compare:
        say(text::kCompareSame, StatusColour::Blue);
        break;
    }
    return TransferOutcome::Success;
}

} // namespace

TransferOutcome RunConfigurationTransfer(TransferMode mode, ConfigImage& image, gktlink::Port& port,
                                         gktlink::TransferStatus& status, const gktlink::CancelToken& cancel,
                                         ControllerImage* read, ProgramBackup* backup) {
    porttexts::TransferReports reports(status);
    bool lineFailed = true;
    // lineFailed starts true, so any LinkFailed from Run is reported unless Run cleared it.
    const TransferOutcome outcome = Run(mode, image, port, reports, cancel, read, backup, lineFailed);
    if (outcome == TransferOutcome::LinkFailed && lineFailed)
        reports.LinkFailed(port.Name());
    return outcome;
}

} // namespace config

/*
 * Runs one transfer of the voice memory over a serial port. Run checks the port, identifies the
 * controller at the text rate and sends the fast-mode request, then programs and/or reads the
 * image through MoveImage, which handles each chunk in either direction. After programming, the
 * image may be read back and compared. A read copies the received image into the working bank, and
 * a compare only compares. RunVoiceTransfer wraps Run so that a link failure is reported with the
 * port's name.
 */
#include "voice/core/voicetransfer.h"

#include "common/linktexts.h"
#include "common/porttexts.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "voice/core/texts.h"

#include <algorithm>
#include <string>

namespace voice {
namespace {

using gktlink::LinkResult;
using gktlink::StatusColour;
using gktlink::TransferMode;
using gktlink::TransferOutcome;

void Red(gktlink::TransferStatus& status, std::string_view text) {
    status.SetStatus(std::string(text), StatusColour::Red);
}

// The character the controller answers "FPRG\r" with is not looked at: it is
// awaited, dropped, and the line goes to the fast rate.
void SwitchToFastRate(gktlink::Port& port) {
    gktlink::DrainStray(port, 1);
    port.SetBaudRate(kFastBaud);
}

void EnterFastMode(gktlink::Port& port) {
    // The request goes out at 4800 baud; the switch to 115200 waits for the controller's answer
    // inside MoveImage.
    port.SetBaudRate(kTextBaud);
    gktlink::SendOnly(port, std::string_view(gktlink::kFastModeRequest, gktlink::kFastModeRequestLength));
}

// Moves the whole image chunk by chunk: from source into the controller when
// source is given, else from the controller into destination. The progress
// bar counts the image's bytes.
LinkResult MoveImage(gktlink::Port& port, gktlink::TransferStatus& status, const uint8_t* source,
                     uint8_t* destination, const gktlink::CancelToken& cancel) {
    status.SetProgressMax(int(kVoiceImageSize));
    status.SetProgress(0);
    SwitchToFastRate(port);
    uint8_t request[gktlink::kMaxRawFrame];
    uint8_t reply[gktlink::kMaxRawFrame];
    for (size_t offset = 0; offset < kVoiceImageSize;) {
        // Chunks are 240 bytes, and the last one is whatever remains: 539,648 = 2,248 × 240 + 128.
        const size_t n = std::min(kVoiceImageSize - offset, kVoiceChunk);
        // Chunk k goes to address 1024 + 240k in memory 2.
        const uint32_t address = kVoiceAddress + uint32_t(offset);
        const bool write = source != nullptr;
        const size_t length = write ? gktlink::BuildRawWrite2(request, address, source + offset, n)
                                    : gktlink::BuildRawRead2(request, address, n);
        const size_t expected = write ? gktlink::kRawWriteReplyLength : gktlink::RawReadReplyLength(n);
        const size_t received =
            gktlink::Exchange(port, request, length, reply, expected, write ? kWriteAttempts : kReadAttempts);
        const bool good = write ? gktlink::RawWriteReplyGood(reply, received, address, n)
                                : gktlink::RawReadReplyGood(reply, received, address, n);
        if (!good) {
            status.LinkFailed({.kind = gktlink::LinkFailureKind::TransferError});
            return LinkResult::Failed;
        }
        if (!write)
            std::copy(reply + 5, reply + 5 + n, destination + offset);
        offset += n;
        status.SetProgress(int(offset));
        // Cancel is checked only after a chunk has finished and been counted, so a cancelled read
        // leaves destination partly filled.
        if (cancel.Cancelled()) {
            Red(status, text::kCancelled);
            return LinkResult::Cancelled;
        }
    }
    return LinkResult::Ok;
}

// The controller is identified at the text rate with the voice programmer's
// list of firmware identifiers.
bool Identify(gktlink::Port& port, gktlink::TransferStatus& status) {
    status.SetStatus(std::string(linktexts::kIdentifying), StatusColour::Normal);
    port.SetBaudRate(kTextBaud);
    return gktlink::IdentifyController(port, kVoiceFirmware, status) == LinkResult::Ok;
}

TransferOutcome Failure(LinkResult r) {
    // Cancelled stays Cancelled; every other failed result becomes LinkFailed.
    return r == LinkResult::Cancelled ? TransferOutcome::Cancelled : TransferOutcome::LinkFailed;
}

} // namespace

LinkResult ProgramVoice(gktlink::Port& port, gktlink::TransferStatus& status, const uint8_t* image,
                        const gktlink::CancelToken& cancel) {
    return MoveImage(port, status, image, nullptr, cancel);
}

LinkResult ReadVoice(gktlink::Port& port, gktlink::TransferStatus& status, uint8_t* image,
                     const gktlink::CancelToken& cancel) {
    return MoveImage(port, status, nullptr, image, cancel);
}

namespace {

TransferOutcome Run(gktlink::Port& port, gktlink::TransferStatus& status, TransferMode mode,
                    VoiceBank& working, VoiceBank& receive, TransferControls& controls) {
    const gktlink::CancelToken& cancel = controls.cancel;
    if (!port.Connected()) {
        Red(status, porttexts::PortNotOpenText(port));
        return TransferOutcome::PortNotOpen;
    }
    if (mode == TransferMode::Program) {
        // The check box starts ticked on every program run. The dialog is asked to show it before
        // the long write so the user can change it meanwhile.
        controls.compareAfterProgramming = true;
        if (controls.showCompareChoice)
            controls.showCompareChoice();
    }
    // Set before identification, so identification also runs under these time-outs.
    port.SetTimeouts(200, 5, 300, 15);
    if (!Identify(port, status))
        return TransferOutcome::LinkFailed;

    const bool program = mode == TransferMode::Program;
    status.SetStatus(program ? text::kProgramming : text::kReading, StatusColour::Normal);
    EnterFastMode(port);

    if (program) {
        if (const LinkResult r = ProgramVoice(port, status, working.Image.data(), cancel);
            r != LinkResult::Ok)
            return Failure(r);
        // The box is read only once the write has finished, so a change made during programming
        // still counts. freezeCompareChoice is called after that read.
        const bool verify = controls.compareAfterProgramming.load();
        if (controls.freezeCompareChoice)
            controls.freezeCompareChoice();
        if (!verify) {
            status.SetStatus(text::kProgramUnverified, StatusColour::Blue);
            return TransferOutcome::Success;
        }
        status.SetStatus(text::kReading, StatusColour::Normal);
    }

    // Reached by Read, Compare and a verifying Program. The received image always lands in receive
    // first.
    if (const LinkResult r = ReadVoice(port, status, receive.Image.data(), cancel); r != LinkResult::Ok)
        return Failure(r);
    if (mode == TransferMode::Read) {
        // Only the image is copied; the working bank's slots still hold the old phrases until the
        // caller parses.
        working.CopyImageFrom(receive);
        status.SetStatus(text::kReadDone, StatusColour::Blue);
        return TransferOutcome::Success;
    }
    if (working.SameImage(receive)) {
        status.SetStatus(program ? text::kProgramVerified : text::kCompareEqual, StatusColour::Blue);
        return TransferOutcome::Success;
    }
    // Compare and verify differ only in their texts and outcomes: Mismatch after programming,
    // Different after a compare.
    Red(status, program ? text::kProgramMismatch : text::kCompareDifferent);
    return program ? TransferOutcome::Mismatch : TransferOutcome::Different;
}

} // namespace

TransferOutcome RunVoiceTransfer(gktlink::Port& port, gktlink::TransferStatus& status, TransferMode mode,
                                 VoiceBank& working, VoiceBank& receive, TransferControls& controls) {
    porttexts::TransferReports reports(status);
    // Run reports through the wrapper around status. A LinkFailed outcome then gets a second
    // report naming the port.
    const TransferOutcome outcome = Run(port, reports, mode, working, receive, controls);
    if (outcome == TransferOutcome::LinkFailed)
        reports.LinkFailed(port.Name());
    return outcome;
}

} // namespace voice

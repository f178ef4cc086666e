#include "voice/core/voicetransfer.h"

#include "link/exchange.h"
#include "link/frame.h"
#include "link/texts.h"
#include "voice/core/texts.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace voice {
namespace {

using gktlink::StatusColour;

void Red(gktlink::TransferStatus& status, std::string_view text) {
    status.SetStatus(std::string(text), StatusColour::Red);
}

// The character the controller answers "FPRG\r" with is not looked at: it is
// awaited, dropped, and the line goes to the fast rate.
void SwitchToFastRate(gktlink::Port& port) {
    uint8_t dropped;
    {
        std::lock_guard lock(port.Lock());
        port.Read(&dropped, 1);
    }
    port.SetBaudRate(kFastBaud);
}

void EnterFastMode(gktlink::Port& port) {
    std::lock_guard lock(port.Lock());
    port.SetBaudRate(kTextBaud);
    port.ClearQueues();
    port.WriteAll(reinterpret_cast<const uint8_t*>(gktlink::kFastModeRequest),
                  gktlink::kFastModeRequestLength);
}

enum class Moved { Ok, Failed, Cancelled };

// Moves the whole image chunk by chunk: from source into the controller when
// source is given, else from the controller into destination. The progress
// bar counts the image's bytes.
Moved MoveImage(gktlink::Port& port, gktlink::TransferStatus& status, const uint8_t* source,
                uint8_t* destination, const std::atomic<bool>& cancel) {
    status.SetProgressMax(int(kVoiceImageSize));
    status.SetProgress(0);
    SwitchToFastRate(port);
    uint8_t request[gktlink::kMaxRawFrame];
    uint8_t reply[gktlink::kMaxRawFrame];
    for (size_t offset = 0; offset < kVoiceImageSize;) {
        const size_t n = std::min(kVoiceImageSize - offset, kVoiceChunk);
        const uint32_t address = kVoiceAddress + uint32_t(offset);
        const bool write = source != nullptr;
        const size_t length = write ? gktlink::BuildRawWrite2(request, address, source + offset, n)
                                    : gktlink::BuildRawRead2(request, address, n);
        const size_t expected = write ? gktlink::kRawWriteReplyLength : gktlink::RawReadReplyLength(n);
        size_t received = 0;
        for (int attempt = 0; attempt < (write ? kWriteAttempts : kReadAttempts); ++attempt) {
            std::lock_guard lock(port.Lock());
            port.ClearQueues();
            port.WriteAll(request, length);
            received = port.Read(reply, expected);
            if (received == expected)
                break;
        }
        const bool good = write ? gktlink::RawWriteReplyGood(reply, received, address, n)
                                : gktlink::RawReadReplyGood(reply, received, address, n);
        if (!good) {
            Red(status, gktlink::text::kTransferError);
            return Moved::Failed;
        }
        if (!write)
            std::copy(reply + 5, reply + 5 + n, destination + offset);
        offset += n;
        status.SetProgress(int(offset));
        if (cancel.load()) {
            Red(status, text::kCancelled);
            return Moved::Cancelled;
        }
    }
    return Moved::Ok;
}

// The controller is identified at the text rate with the voice programmer's
// list of firmware identifiers.
bool Identify(gktlink::Port& port, gktlink::TransferStatus& status) {
    status.SetStatus(std::string(gktlink::text::kIdentifying), StatusColour::Normal);
    port.SetBaudRate(kTextBaud);
    return gktlink::IdentifyController(port, gktlink::kVoiceFirmware, status) == gktlink::kLinkOk;
}

TransferResult Failure(Moved m) {
    return m == Moved::Cancelled ? TransferResult::Cancelled : TransferResult::Failed;
}

} // namespace

int ProgramVoice(gktlink::Port& port, gktlink::TransferStatus& status, const uint8_t* image,
                 const std::atomic<bool>& cancel) {
    return MoveImage(port, status, image, nullptr, cancel) == Moved::Ok ? 0 : 1;
}

int ReadVoice(gktlink::Port& port, gktlink::TransferStatus& status, uint8_t* image,
              const std::atomic<bool>& cancel) {
    return MoveImage(port, status, nullptr, image, cancel) == Moved::Ok ? 0 : 1;
}

TransferResult RunVoiceTransfer(gktlink::Port& port, gktlink::TransferStatus& status, TransferMode mode,
                                VoiceBank& working, VoiceBank& receive, TransferControls& controls) {
    const std::atomic<bool>& cancel = controls.cancelRequested;
    if (!port.Connected()) {
        Red(status, gktlink::text::kPortNotFound);
        return TransferResult::Failed;
    }
    if (mode == TransferMode::Program) {
        controls.compareAfterProgramming = true;
        if (controls.showCompareChoice)
            controls.showCompareChoice();
    }
    port.SetTimeouts(200, 5, 300, 15);
    if (!Identify(port, status))
        return TransferResult::Failed;

    const bool program = mode == TransferMode::Program;
    status.SetStatus(program ? text::kProgramming : text::kReading, StatusColour::Normal);
    EnterFastMode(port);

    if (program) {
        if (const Moved m = MoveImage(port, status, working.Image.data(), nullptr, cancel); m != Moved::Ok)
            return Failure(m);
        const bool verify = controls.compareAfterProgramming.load();
        if (controls.freezeCompareChoice)
            controls.freezeCompareChoice();
        if (!verify) {
            status.SetStatus(text::kProgramUnverified, StatusColour::Blue);
            return TransferResult::Done;
        }
        status.SetStatus(text::kReading, StatusColour::Normal);
    }

    if (const Moved m = MoveImage(port, status, nullptr, receive.Image.data(), cancel); m != Moved::Ok)
        return Failure(m);
    if (mode == TransferMode::Read) {
        working.CopyImageFrom(receive);
        status.SetStatus(text::kReadDone, StatusColour::Blue);
        return TransferResult::Done;
    }
    if (working.SameImage(receive)) {
        status.SetStatus(program ? text::kProgramVerified : text::kCompareEqual, StatusColour::Blue);
        return TransferResult::Done;
    }
    Red(status, program ? text::kProgramMismatch : text::kCompareDifferent);
    return TransferResult::Different;
}

} // namespace voice

#pragma once
// The voice memory transfer: programming, reading and comparing the
// controller's voice memory. The controller is identified at 4800 baud, then
// "FPRG\r" switches it to its fast mode, in which the image moves in raw
// frames of up to 240 data bytes at 115200 baud into memory 2 from address
// 1024 (2,248 chunks of 240 bytes and one of 128). The window's transfer
// thread and gkt run the same function; what it reports goes to a
// TransferStatus.

#include "link/port.h"
#include "link/transferstatus.h"
#include "voice/core/voicebank.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace voice {

enum class TransferMode { Read = 0, Program = 1, Compare = 2 }; // TransferMode

// The image's address in memory 2 and the size of a fast-mode chunk.
constexpr uint32_t kVoiceAddress = 1024;
constexpr size_t kVoiceChunk = 240;
constexpr int kWriteAttempts = 5;
constexpr int kReadAttempts = 3;
constexpr int kTextBaud = 4800;
constexpr int kFastBaud = 115200;

// What the progress dialog hands over to a running transfer.
struct TransferControls {
    // Set by the dialog's Cancel button; looked at after every chunk.
    std::atomic<bool> cancelRequested{false};
    // The "compare after programming" check box. A program run sets it and
    // calls showCompareChoice first; the user may change it until the image
    // has been written; the run then reads it and calls freezeCompareChoice.
    std::atomic<bool> compareAfterProgramming{true};
    std::function<void()> showCompareChoice;
    std::function<void()> freezeCompareChoice;
};

enum class TransferResult {
    Done,      // programmed (verified or not), read, or compared equal
    Different, // compared or verified, and the images differ
    Failed,    // port, identification or a chunk failed
    Cancelled, // stopped by the user after a chunk
};

// One run in the given mode. The working bank's image is sent (program) or
// compared (compare, verify); the receive bank's image takes what is read;
// a successful read copies it into the working bank's image (the caller then
// parses it). The port's time-outs are set to the voice programmer's: read
// 200 ms + 5 ms per character, write 300 ms + 15 ms per character. After a
// run that reached the fast mode the port stays at 115200 baud.
TransferResult RunVoiceTransfer(gktlink::Port& port, gktlink::TransferStatus& status, TransferMode mode,
                                VoiceBank& working, VoiceBank& receive, TransferControls& controls);

// The fast-mode halves of a run: each first waits for the one character the
// controller answers "FPRG\r" with (dropped), switches to 115200 baud, then
// moves the image chunk by chunk. 0 success; 1 failure or cancel, after its
// red status text.
int ProgramVoice(gktlink::Port& port, gktlink::TransferStatus& status, const uint8_t* image,
                 const std::atomic<bool>& cancel);
int ReadVoice(gktlink::Port& port, gktlink::TransferStatus& status, uint8_t* image,
              const std::atomic<bool>& cancel);

} // namespace voice

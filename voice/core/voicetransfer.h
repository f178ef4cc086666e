#pragma once
// The voice memory transfer: programming, reading and comparing the
// controller's voice memory. The controller is identified at 4800 baud, then
// "FPRG\r" switches it to its fast mode, in which the image moves in raw
// frames of up to 240 data bytes at 115200 baud into memory 2 from address
// 1024 (2,248 chunks of 240 bytes and one of 128). The window's transfer
// thread and gkt run the same function; what it reports goes to a
// TransferStatus.

#include "link/exchange.h"
#include "link/port.h"
#include "link/transfer.h"
#include "link/transferstatus.h"
#include "voice/core/voicebank.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

namespace voice {

// The image's address in memory 2 and the size of a fast-mode chunk.
constexpr uint32_t kVoiceAddress = 1024;
constexpr size_t kVoiceChunk = 240;
constexpr int kWriteAttempts = 5;
constexpr int kReadAttempts = 3;
constexpr int kTextBaud = 4800;
constexpr int kFastBaud = 115200;

// The controller firmware the voice programmer works with, handed to the
// identification; 8 characters each, compared exactly (a leading blank
// belongs to the identifier).
inline constexpr std::string_view kVoiceFirmware[8] = {"QN.01.03", "QN.02.03", "WT.01.00", " E.02.03",
                                                       " E.03.03", " K.01.00", " K.02.00", "PV.01.00"};

// What the progress dialog hands over to a running transfer.
struct TransferControls {
    // Set by the dialog's Cancel button (or the window closing, or gkt's
    // SIGINT); looked at after every chunk.
    gktlink::CancelToken cancel;
    // The "compare after programming" check box. A program run sets it and
    // calls showCompareChoice first; the user may change it until the image
    // has been written; the run then reads it and calls freezeCompareChoice.
    std::atomic<bool> compareAfterProgramming{true};
    std::function<void()> showCompareChoice;
    std::function<void()> freezeCompareChoice;
};

// One run in the given mode. Outcomes: Success (programmed, verified or not;
// read; compared equal), PortNotOpen, LinkFailed (identification or a chunk),
// Mismatch (programmed, and the image read back differs), Different
// (compared, and the images differ), Cancelled (after a chunk). The working bank's image is sent (program) or
// compared (compare, verify); the receive bank's image takes what is read;
// a successful read copies it into the working bank's image (the caller then
// parses it). The port's time-outs are set to the voice programmer's: read
// 200 ms + 5 ms per character, write 300 ms + 15 ms per character. After a
// run that reached the fast mode the port stays at 115200 baud.
gktlink::TransferOutcome RunVoiceTransfer(gktlink::Port& port, gktlink::TransferStatus& status,
                                          gktlink::TransferMode mode, VoiceBank& working, VoiceBank& receive,
                                          TransferControls& controls);

// The fast-mode halves of a run: each first waits for the one character the
// controller answers "FPRG\r" with (dropped), switches to 115200 baud, then
// moves the image chunk by chunk. Ok; Failed or Cancelled after its red
// status text.
gktlink::LinkResult ProgramVoice(gktlink::Port& port, gktlink::TransferStatus& status, const uint8_t* image,
                                 const gktlink::CancelToken& cancel);
gktlink::LinkResult ReadVoice(gktlink::Port& port, gktlink::TransferStatus& status, uint8_t* image,
                              const gktlink::CancelToken& cancel);

} // namespace voice

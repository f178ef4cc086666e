#pragma once
// The exchange layer: the only code that takes the port's lock. Everything
// above it (identification, memory commands, the transfers, the page
// services) talks to the port through these calls:
//
//   Exchange        clear both queues, write, read up to n; n attempts, a new
//                   one only for a reply of the wrong length
//   LinkExchange    Exchange of text frames with three attempts
//   SendOnly        clear both queues, write; nothing is read
//   DrainStray      read up to n stray characters and drop them
//
// Then the identification and the four memory commands. Free functions over a
// port and a transfer status; they keep no state between calls. A failure has
// already been told to the status as a LinkFailure.

#include "link/frame.h"
#include "link/port.h"
#include "link/transfer.h"
#include "link/transferstatus.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gktlink {

enum class LinkResult : uint8_t {
    Ok,
    Failed,    // the status was told the LinkFailure
    Cancelled, // the cancel token stopped it between two chunks; no message
};

// Up to attempts tries (at least one), each under the port's lock: clear both
// queues, write the request, read up to expected bytes. Only a reply of the
// wrong length is asked for again, and not from a device that went away.
// reply must hold expected bytes. Returns the count received in the last try.
size_t Exchange(Port& port, const uint8_t* request, size_t length, uint8_t* reply, size_t expected,
                int attempts);

// The text-frame exchange with three attempts. reply must hold expected
// characters (at most kMaxFrameText).
constexpr int kLinkAttempts = 3;
size_t LinkExchange(Port& port, const char* request, size_t length, size_t expected, char* reply);

// Clears both queues and writes the bytes; nothing is read ("36CA\r" ends
// programming, "FPRG\r" switches to the fast mode). False when they could not
// all be written.
bool SendOnly(Port& port, const uint8_t* data, size_t size);
bool SendOnly(Port& port, std::string_view text);

// Reads up to count characters and drops them: whatever an abandoned
// conversation or an unanswered request left on the line. The read ends when
// they have come or after the read time-out for count characters. With
// clearFirst both queues are cleared before. Returns the count dropped.
enum class Drain : uint8_t { ReadOnly, ClearFirst };
size_t DrainStray(Port& port, size_t count, Drain how = Drain::ReadOnly);

struct ControllerIdentity {
    std::string firmwareId; // as the controller sent it, shown as UTF-8
                            // (ShowableIdentifier)
    uint8_t state = 0;      // controller state code
};

// Identification as the transfers run it: the firmware panel gets " " first,
// then the identifier of any valid reply. Fails with ControllerNotFound (no
// reply, bad checksum, wrong echo) or UnsupportedFirmware (not in accepted,
// the list of identifiers the calling program works with: 8 characters,
// compared exactly, a leading blank belongs to the identifier).
LinkResult IdentifyController(Port& port, std::span<const std::string_view> accepted, TransferStatus& status,
                              ControllerIdentity* identity = nullptr);

// Move count bytes from the 16-bit (memory 1) or 24-bit (memory 2) address in
// chunks of up to 255 bytes (reads), 14 (memory-1 writes) or 13 (memory-2
// writes), with progress maximum count and the position after every chunk.
// A failure stops at the failing chunk; what was moved before stays. The
// cancel token is looked at before every chunk.
LinkResult ReadMemory1(Port& port, uint32_t address, size_t count, uint8_t* destination,
                       TransferStatus& status, const CancelToken& cancel = NeverCancelled());
LinkResult WriteMemory1(Port& port, uint32_t address, size_t count, const uint8_t* source,
                        TransferStatus& status, const CancelToken& cancel = NeverCancelled());
LinkResult ReadMemory2(Port& port, uint32_t address, size_t count, uint8_t* destination,
                       TransferStatus& status, const CancelToken& cancel = NeverCancelled());
LinkResult WriteMemory2(Port& port, uint32_t address, size_t count, const uint8_t* source,
                        TransferStatus& status, const CancelToken& cancel = NeverCancelled());

// Clears both queues and writes "36CA\r"; nothing is read.
void EndProgramming(Port& port);

} // namespace gktlink

#pragma once
// The exchange with its retries, the identification and the four memory
// commands. Free functions over a port and a transfer status; they keep no
// state between calls. Every exchange holds the port's lock from clearing the
// queues to the end of its read. Results: 0 success, 1 failure; a failure has
// already put its message into the status line in red.

#include "link/frame.h"
#include "link/port.h"
#include "link/transferstatus.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace gktlink {

constexpr int kLinkOk = 0;
constexpr int kLinkFailed = 1;

// Asked between two chunks; true stops the operation (result 1, no message).
using CancelCheck = std::function<bool()>;

// Firmware identifiers each program works with (8 characters, compared
// exactly; a leading blank belongs to the identifier).
extern const std::string_view kConfiguratorFirmware[3];
extern const std::string_view kVoiceFirmware[8];

// Up to three attempts: clear both queues, write the request, read up to
// expected characters. Only a reply of the wrong length is asked for again.
// reply must hold expected characters (at most kMaxFrameText). Returns the
// count received in the last attempt.
size_t LinkExchange(Port& port, const char* request, size_t length, size_t expected, char* reply);

struct ControllerIdentity {
    std::string firmwareId; // as the controller sent it, UTF-8
    uint8_t state = 0;      // controller state code
};

// Identification as the transfers run it: the firmware panel gets " " first,
// then the identifier of any valid reply. Fails with "Контроллер не найден
// на <port>" (no reply, bad checksum, wrong echo) or "Контроллер версии
// <id> не поддерживается" (not in accepted).
int IdentifyController(Port& port, std::span<const std::string_view> accepted, TransferStatus& status,
                       ControllerIdentity* identity = nullptr);

// Move count bytes from the 16-bit (memory 1) or 24-bit (memory 2) address in
// chunks of up to 255 bytes (reads), 14 (memory-1 writes) or 13 (memory-2
// writes), with progress maximum count and the position after every chunk.
// A failure stops at the failing chunk; what was moved before stays.
int ReadMemory1(Port& port, uint32_t address, size_t count, uint8_t* destination, TransferStatus& status,
                const CancelCheck& cancel = {});
int WriteMemory1(Port& port, uint32_t address, size_t count, const uint8_t* source, TransferStatus& status,
                 const CancelCheck& cancel = {});
int ReadMemory2(Port& port, uint32_t address, size_t count, uint8_t* destination, TransferStatus& status,
                const CancelCheck& cancel = {});
int WriteMemory2(Port& port, uint32_t address, size_t count, const uint8_t* source, TransferStatus& status,
                 const CancelCheck& cancel = {});

// Clears both queues and writes "36CA\r"; nothing is read.
void EndProgramming(Port& port);

} // namespace gktlink

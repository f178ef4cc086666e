/*
 * Runs every conversation with the controller over a Port: Exchange and its wrappers hold the
 * port's lock for a request and its reply, and identification and memory transfers are built on
 * LinkExchange with the builders and parsers of commands.h and frame.h. MoveMemory drives all four
 * memory commands from one MemoryCommand entry, chunking a transfer and telling each outcome to
 * the TransferStatus. The status is told about a failure before Failed is returned.
 */
#include "link/exchange.h"

#include "common/cp1251.h"
#include "common/portname.h"
#include "link/commands.h"

#include <algorithm>
#include <mutex>

namespace gktlink {

size_t Exchange(Port& port, const uint8_t* request, size_t length, uint8_t* reply, size_t expected,
                int attempts) {
    // The lock covers all attempts, so no other thread's request can come between a retry and its
    // reply.
    std::lock_guard lock(port.Lock());
    size_t received = 0;
    // A zero or negative attempts still gives one try. Clearing the queues before each write drops
    // what a short earlier reply left, so a retry starts on an empty line.
    for (attempts = std::max(attempts, 1); attempts > 0;) {
        port.ClearQueues();
        port.WriteAll(request, length);
        received = port.Read(reply, expected);
        --attempts;
        // Asking a vanished device again would only add more time-outs.
        if (received == expected || port.DeviceLost())
            break;
    }
    return received;
}

size_t LinkExchange(Port& port, const char* request, size_t length, size_t expected, char* reply) {
    // Capping expected at kMaxFrameText keeps the read within the largest reply buffer callers
    // use.
    return Exchange(port, reinterpret_cast<const uint8_t*>(request), length,
                    reinterpret_cast<uint8_t*>(reply), std::min(expected, kMaxFrameText), kLinkAttempts);
}

bool SendOnly(Port& port, const uint8_t* data, size_t size) {
    std::lock_guard lock(port.Lock());
    port.ClearQueues();
    return port.WriteAll(data, size);
}

bool SendOnly(Port& port, std::string_view text) {
    return SendOnly(port, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

size_t DrainStray(Port& port, size_t count, Drain how) {
    // The longest drain is that of the configuration transfer: 15 characters.
    uint8_t stray[32];
    // A larger count is cut to the 32-byte buffer, so one call drops at most 32 characters.
    count = std::min(count, sizeof stray);
    std::lock_guard lock(port.Lock());
    if (how == Drain::ClearFirst)
        port.ClearQueues();
    return port.Read(stray, count);
}

namespace {

constexpr uint8_t kEndProgrammingPayload = kCmdEndProgramming;

void Fail(TransferStatus& status, LinkFailureKind kind) {
    status.LinkFailed(LinkFailure{.kind = kind});
}

} // namespace

LinkResult IdentifyController(Port& port, std::span<const std::string_view> accepted, TransferStatus& status,
                              ControllerIdentity* identity) {
    // The panel is blanked before asking, so an earlier controller's identifier does not stay on
    // it when this one does not answer.
    status.SetFirmwareId(" ");
    char request[8];
    const size_t length = BuildIdentifyRequest(request);
    char reply[kIdentifyReplyLength];
    const size_t received = LinkExchange(port, request, length, kIdentifyReplyLength, reply);
    const Parsed<IdentifyReply> parsed = ParseIdentifyReply(reply, received);
    if (!parsed.Ok()) {
        // The port by its short name, so that the progress dialog's line
        // holds it whole also for a stable by-id path.
        status.LinkFailed(LinkFailure{.kind = LinkFailureKind::ControllerNotFound,
                                      .port = portname::ShortName(port.Name())});
        return LinkResult::Failed;
    }
    const std::string& raw = parsed.value.firmware;
    const std::string id = ShowableIdentifier(raw);
    // The identity is filled before the firmware check, so a caller also learns the identifier and
    // state of a refused controller.
    if (identity) {
        identity->firmwareId = id;
        identity->state = parsed.value.state;
    }
    // The raw bytes are compared, not the converted text, as the accepted list holds identifiers
    // as sent.
    if (!IsAcceptedFirmware(accepted, raw)) {
        status.LinkFailed(LinkFailure{.kind = LinkFailureKind::UnsupportedFirmware, .firmwareId = id});
        status.SetFirmwareId(id);
        return LinkResult::Failed;
    }
    status.SetFirmwareId(id);
    return LinkResult::Ok;
}

namespace {

struct MemoryCommand {
    uint8_t code;
    int addressBytes; // 2 for memory 1, 3 for memory 2
    size_t maxChunk;
    LinkFailureKind lengthFailure;
};

// Only a short or garbled memory-1 read reports ReadLength; the other commands report line errors
// as TransferError.
constexpr MemoryCommand kRead1{kCmdReadMemory1, 2, kMaxReadChunk, LinkFailureKind::ReadLength};
constexpr MemoryCommand kWrite1{kCmdWriteMemory1, 2, kMaxWrite1Chunk, LinkFailureKind::TransferError};
constexpr MemoryCommand kRead2{kCmdReadMemory2, 3, kMaxReadChunk, LinkFailureKind::TransferError};
constexpr MemoryCommand kWrite2{kCmdWriteMemory2, 3, kMaxWrite2Chunk, LinkFailureKind::TransferError};

bool IsWrite(const MemoryCommand& c) {
    return c.code & 0x10;
}

size_t ReplyLength(const MemoryCommand& c, size_t n) {
    switch (c.code) {
    case kCmdReadMemory1:
        return ReadMemory1ReplyLength(n);
    case kCmdReadMemory2:
        return ReadMemory2ReplyLength(n);
    case kCmdWriteMemory1:
        return kWriteMemory1ReplyLength;
    default:
        return kWriteMemory2ReplyLength;
    }
}

LinkResult MoveMemory(const MemoryCommand& c, Port& port, uint32_t address, size_t count,
                      uint8_t* destination, const uint8_t* source, TransferStatus& status,
                      const CancelToken& cancel) {
    // Fixed buffers for the largest frame; nothing is allocated per chunk.
    uint8_t payload[kMaxFrameBytes];
    char request[kMaxFrameText];
    char reply[kMaxFrameText];
    uint8_t bytes[kMaxFrameBytes];

    status.SetProgressMax(int(count));
    status.SetProgress(0);
    size_t offset = 0;
    while (offset < count) {
        if (cancel.Cancelled())
            return LinkResult::Cancelled;
        // n never exceeds maxChunk, at most 255, so the one-byte count below holds it.
        const size_t n = std::min(count - offset, c.maxChunk);
        const uint32_t at = address + uint32_t(offset);
        size_t p = 0;
        payload[p++] = c.code;
        // Address bytes go low first; memory 1 sends only the low two.
        for (int i = 0; i < c.addressBytes; ++i)
            payload[p++] = uint8_t(at >> (8 * i));
        payload[p++] = uint8_t(n);
        // header is 4 for memory 1, 5 for memory 2. A 10-byte memory-1 read at 0x0100 sends 01 00
        // 01 0A and expects 2 * 10 + 11 = 31 characters: 15 bytes of 4 echoed header bytes, 10
        // data bytes, the checksum.
        const size_t header = p;
        if (IsWrite(c))
            for (size_t i = 0; i < n; ++i)
                payload[p++] = source[offset + i];
        const size_t length = BuildRequest(payload, p, request);
        const size_t expected = ReplyLength(c, n);
        const size_t received = LinkExchange(port, request, length, expected, reply);

        // Length and carriage return, checksum, then the echo of code,
        // address and count, and for writes the status.
        const ReplyError e = CheckReply(reply, received, expected, c.code, bytes);
        // A wrong reply code is not singled out: it fails the echo comparison below, as header
        // byte 0 is the code.
        if (IsLineError(e)) {
            Fail(status, c.lengthFailure);
            return LinkResult::Failed;
        }
        if (e == ReplyError::Checksum) {
            Fail(status, LinkFailureKind::TransferError);
            return LinkResult::Failed;
        }
        const bool echoed = std::equal(payload, payload + header, bytes);
        // For writes the byte after the echoed header is the status, and only 0 is accepted.
        const bool accepted = !IsWrite(c) || bytes[header] == 0;
        if (!echoed || !accepted) {
            // Only a memory-2 write reports the status byte, as Refused.
            if (c.code == kCmdWriteMemory2)
                status.LinkFailed(LinkFailure{.kind = LinkFailureKind::Refused, .code = bytes[header]});
            else
                Fail(status, LinkFailureKind::TransferError);
            return LinkResult::Failed;
        }
        if (!IsWrite(c))
            std::copy(bytes + header, bytes + header + n, destination + offset);
        offset += n;
        // Progress moves only after a chunk is confirmed, so after a failure it shows the bytes
        // moved.
        status.SetProgress(int(offset));
    }
    return LinkResult::Ok;
}

} // namespace

LinkResult ReadMemory1(Port& port, uint32_t address, size_t count, uint8_t* destination,
                       TransferStatus& status, const CancelToken& cancel) {
    return MoveMemory(kRead1, port, address, count, destination, nullptr, status, cancel);
}

LinkResult WriteMemory1(Port& port, uint32_t address, size_t count, const uint8_t* source,
                        TransferStatus& status, const CancelToken& cancel) {
    return MoveMemory(kWrite1, port, address, count, nullptr, source, status, cancel);
}

LinkResult ReadMemory2(Port& port, uint32_t address, size_t count, uint8_t* destination,
                       TransferStatus& status, const CancelToken& cancel) {
    return MoveMemory(kRead2, port, address, count, destination, nullptr, status, cancel);
}

LinkResult WriteMemory2(Port& port, uint32_t address, size_t count, const uint8_t* source,
                        TransferStatus& status, const CancelToken& cancel) {
    return MoveMemory(kWrite2, port, address, count, nullptr, source, status, cancel);
}

// Nothing is read back; any answer stays on the line until the next ClearQueues or DrainStray.
void EndProgramming(Port& port) {
    char request[8];
    const size_t length = BuildRequest(&kEndProgrammingPayload, 1, request);
    SendOnly(port, std::string_view(request, length));
}

} // namespace gktlink

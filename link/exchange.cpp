#include "link/exchange.h"

#include "common/cp1251.h"
#include "link/texts.h"

#include <algorithm>
#include <mutex>

namespace gktlink {

const std::string_view kConfiguratorFirmware[3] = {"QN.01.03", "QN.02.03", "WT.01.00"};
const std::string_view kVoiceFirmware[8] = {"QN.01.03", "QN.02.03", "WT.01.00", " E.02.03",
                                            " E.03.03", " K.01.00", " K.02.00", "PV.01.00"};

size_t LinkExchange(Port& port, const char* request, size_t length, size_t expected, char* reply) {
    expected = std::min(expected, kMaxFrameText);
    std::lock_guard lock(port.Lock());
    size_t received = 0;
    for (int attempts = 3; attempts > 0;) {
        port.ClearQueues();
        port.WriteAll(reinterpret_cast<const uint8_t*>(request), length);
        received = port.Read(reinterpret_cast<uint8_t*>(reply), expected);
        --attempts;
        // Asking a vanished device again would only add two more time-outs.
        if (received == expected || port.DeviceLost())
            break;
    }
    return received;
}

namespace {

void Fail(TransferStatus& status, std::string_view text) {
    status.SetStatus(std::string(text), StatusColour::Red);
}

// Reply checks 1 and 2: the length with its carriage return, then the
// checksum over the decoded bytes. Returns the decoded count, 0 on failure;
// lengthOk tells which check failed.
size_t CheckedDecode(const char* reply, size_t received, size_t expected, uint8_t* bytes, bool& lengthOk) {
    lengthOk = received == expected && expected > 0 && reply[expected - 1] == '\r';
    if (!lengthOk)
        return 0;
    const size_t n = LinkDecode(reply, received, bytes);
    if (n == 0 || bytes[n - 1] != LinkChecksum(bytes, n - 1))
        return 0;
    return n;
}

} // namespace

int IdentifyController(Port& port, std::span<const std::string_view> accepted, TransferStatus& status,
                       ControllerIdentity* identity) {
    status.SetFirmwareId(" ");
    static constexpr uint8_t payload[] = {kCmdIdentify};
    char request[8];
    const size_t length = BuildRequest(payload, 1, request);
    char reply[kIdentifyReplyLength];
    const size_t received = LinkExchange(port, request, length, kIdentifyReplyLength, reply);
    uint8_t bytes[kIdentifyReplyLength / 2];
    bool lengthOk = false;
    const size_t n = CheckedDecode(reply, received, kIdentifyReplyLength, bytes, lengthOk);
    if (n == 0 || bytes[0] != kCmdIdentify) {
        Fail(status, std::string(text::kControllerNotFoundOn) + port.Name());
        return kLinkFailed;
    }
    const std::string raw(reinterpret_cast<const char*>(bytes + 2), 8);
    const std::string id = cp1251::ToUtf8(raw);
    if (identity) {
        identity->firmwareId = id;
        identity->state = bytes[1];
    }
    const bool known =
        std::any_of(accepted.begin(), accepted.end(), [&](std::string_view a) { return a == raw; });
    if (!known) {
        Fail(status, std::string(text::kVersionPrefix) + id + std::string(text::kVersionSuffix));
        status.SetFirmwareId(id);
        return kLinkFailed;
    }
    status.SetFirmwareId(id);
    return kLinkOk;
}

namespace {

struct MemoryCommand {
    uint8_t code;
    int addressBytes; // 2 for memory 1, 3 for memory 2
    size_t maxChunk;
    std::string_view lengthMessage;
};

constexpr MemoryCommand kRead1{kCmdReadMemory1, 2, kMaxReadChunk, text::kTransferError1};
constexpr MemoryCommand kWrite1{kCmdWriteMemory1, 2, kMaxWrite1Chunk, text::kTransferError};
constexpr MemoryCommand kRead2{kCmdReadMemory2, 3, kMaxReadChunk, text::kTransferError};
constexpr MemoryCommand kWrite2{kCmdWriteMemory2, 3, kMaxWrite2Chunk, text::kTransferError};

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

int MoveMemory(const MemoryCommand& c, Port& port, uint32_t address, size_t count, uint8_t* destination,
               const uint8_t* source, TransferStatus& status, const CancelCheck& cancel) {
    // Fixed buffers for the largest frame; nothing is allocated per chunk.
    uint8_t payload[kMaxFrameBytes];
    char request[kMaxFrameText];
    char reply[kMaxFrameText];
    uint8_t bytes[kMaxFrameBytes];

    status.SetProgressMax(int(count));
    status.SetProgress(0);
    size_t offset = 0;
    while (offset < count) {
        if (cancel && cancel())
            return kLinkFailed;
        const size_t n = std::min(count - offset, c.maxChunk);
        const uint32_t at = address + uint32_t(offset);
        size_t p = 0;
        payload[p++] = c.code;
        for (int i = 0; i < c.addressBytes; ++i)
            payload[p++] = uint8_t(at >> (8 * i));
        payload[p++] = uint8_t(n);
        const size_t header = p;
        if (IsWrite(c))
            for (size_t i = 0; i < n; ++i)
                payload[p++] = source[offset + i];
        const size_t length = BuildRequest(payload, p, request);
        const size_t expected = ReplyLength(c, n);
        const size_t received = LinkExchange(port, request, length, expected, reply);

        bool lengthOk = false;
        const size_t decoded = CheckedDecode(reply, received, expected, bytes, lengthOk);
        if (!lengthOk) {
            Fail(status, c.lengthMessage);
            return kLinkFailed;
        }
        if (decoded == 0) {
            Fail(status, text::kTransferError);
            return kLinkFailed;
        }
        const bool echoed = std::equal(payload, payload + header, bytes);
        const bool accepted = !IsWrite(c) || bytes[header] == 0;
        if (!echoed || !accepted) {
            if (c.code == kCmdWriteMemory2)
                Fail(status, std::string(text::kTransferError) + std::string(text::kErrorCode) +
                                 std::to_string(bytes[header]));
            else
                Fail(status, text::kTransferError);
            return kLinkFailed;
        }
        if (!IsWrite(c))
            std::copy(bytes + header, bytes + header + n, destination + offset);
        offset += n;
        status.SetProgress(int(offset));
    }
    return kLinkOk;
}

} // namespace

int ReadMemory1(Port& port, uint32_t address, size_t count, uint8_t* destination, TransferStatus& status,
                const CancelCheck& cancel) {
    return MoveMemory(kRead1, port, address, count, destination, nullptr, status, cancel);
}

int WriteMemory1(Port& port, uint32_t address, size_t count, const uint8_t* source, TransferStatus& status,
                 const CancelCheck& cancel) {
    return MoveMemory(kWrite1, port, address, count, nullptr, source, status, cancel);
}

int ReadMemory2(Port& port, uint32_t address, size_t count, uint8_t* destination, TransferStatus& status,
                const CancelCheck& cancel) {
    return MoveMemory(kRead2, port, address, count, destination, nullptr, status, cancel);
}

int WriteMemory2(Port& port, uint32_t address, size_t count, const uint8_t* source, TransferStatus& status,
                 const CancelCheck& cancel) {
    return MoveMemory(kWrite2, port, address, count, nullptr, source, status, cancel);
}

void EndProgramming(Port& port) {
    std::lock_guard lock(port.Lock());
    port.ClearQueues();
    static constexpr uint8_t request[] = {'3', '6', 'C', 'A', '\r'};
    port.WriteAll(request, sizeof request);
}

} // namespace gktlink

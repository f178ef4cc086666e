/*
 * Simulates the controller's side of the link: Receive takes incoming bytes with the rate they
 * were sent at (0 when unknown) and the time, and appends any reply to out. Requests start as hex
 * text lines ended by a carriage return; after FPRG the controller takes raw binary frames that
 * only the two memory-2 codes may start, and drops back to text after a quiet time, on noise, or
 * on a byte that cannot begin a frame. Both forms are checked by checksum and handled by Serve,
 * which keeps the memories, clock offset, inputs and key. Send applies the configured reply
 * faults, and Record logs each request and may mark the controller disconnected.
 */
#include "simulator/controller.h"

#include "link/frame.h"

#include <algorithm>
#include <ctime>

namespace gktsim {

using namespace gktlink;

namespace {

// Room for the largest frame hex-encoded at two characters a byte, plus slack; text past this is
// not stored, and the request is then rejected.
constexpr size_t kMaxText = 2 * kMaxFrameBytes + 16;

bool IsMemoryCommand(int code) {
    return code == kCmdReadMemory1 || code == kCmdReadMemory2 || code == kCmdWriteMemory1 ||
           code == kCmdWriteMemory2;
}

// Makes request text readable in the log: a carriage return as \r, bytes below 0x20 or from 0x7F
// up as \xNN.
std::string Printable(const std::string& text) {
    std::string s;
    for (char c : text) {
        if (c == '\r')
            s += "\\r";
        else if (uint8_t(c) < 0x20 || uint8_t(c) >= 0x7F) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", uint8_t(c));
            s += b;
        } else
            s += c;
    }
    return s;
}

} // namespace

// Both memories start erased to 0xFF; the owned byte of memory 1 starts at 1, and input i reads 20
// + 30 * i.
Controller::Controller() : memory1(kMemory1Size, 0xFF), memory2(kMemory2Size, 0xFF) {
    memory1[kOwnedByte] = 0x01;
    for (size_t i = 0; i < inputs.size(); ++i)
        inputs[i] = uint8_t(20 + 30 * i);
}

void Controller::PresentKey(const std::array<uint8_t, 8>& code) {
    key_ = code;
    keyPending_ = true;
}

// Fast mode ends by itself once nothing has arrived for longer than kFastModeQuietMs, so the rate
// returned is the one a program coming back later must use.
int Controller::LineRate(double nowMs) {
    if (fastMode_ && nowMs - lastInputMs_ > kFastModeQuietMs)
        LeaveFastMode();
    return fastMode_ ? kFastRate : kTextRate;
}

void Controller::LeaveFastMode() {
    fastMode_ = false;
    // A half-received raw frame is dropped together with the mode.
    raw_.clear();
}

size_t Controller::Count(const std::string& kind) const {
    return size_t(std::count_if(log_.begin(), log_.end(), [&](const LogEntry& e) { return e.kind == kind; }));
}

void Controller::Receive(const uint8_t* data, size_t size, int baud, double nowMs,
                         std::vector<uint8_t>& out) {
    // While disconnected, input is dropped without a reply.
    if (disconnected_)
        return;
    // The quiet time is looked at whatever rate the characters came at.
    const int rate = LineRate(nowMs);
    // Characters sent at another rate arrive as noise; a real controller's
    // receiver drops them (framing errors), and so does this one. Noise in
    // the fast mode means the program talks at the text rate again.
    if (baud != 0 && baud != rate) {
        if (fastMode_)
            LeaveFastMode();
        return;
    }
    // Only characters at the right rate restart the quiet time.
    lastInputMs_ = nowMs;
    // The loop stops mid-buffer if a Record has just disconnected the controller, so later bytes
    // get no reply.
    for (size_t i = 0; i < size && !disconnected_; ++i) {
        if (fastMode_ && baud == 0 && raw_.empty() && data[i] != kCmdWriteMemory2 &&
            data[i] != kCmdReadMemory2)
            LeaveFastMode(); // rate unknown: no raw frame starts so, text does
        if (fastMode_) {
            RawByte(data[i], nowMs, out);
            continue;
        }
        // A carriage return ends a text request whatever it holds; the buffer is cleared even when
        // the request was rejected.
        if (data[i] == '\r') {
            TextRequest(nowMs, out);
            text_.clear();
        } else if (text_.size() < kMaxText) {
            text_ += char(data[i]);
        }
    }
}

void Controller::TextRequest(double nowMs, std::vector<uint8_t>& out) {
    LogEntry entry;
    entry.timeMs = nowMs;
    entry.text = text_ + "\r";
    // FPRG is matched as plain text before any hex decoding and answered with a single unframed
    // byte.
    if (text_ == "FPRG") {
        entry.kind = "fast-mode";
        Record(entry);
        fastMode_ = true;
        raw_.clear();
        out.push_back(0x06); // one character at the old rate
        return;
    }
    uint8_t bytes[kMaxText / 2 + 1];
    // Odd-length text cannot be hex, so it decodes to nothing; n counts the decoded bytes
    // including the trailing checksum, which must match the checksum of the bytes before it.
    const size_t n = text_.size() % 2 == 0 ? LinkDecode(entry.text.data(), entry.text.size(), bytes) : 0;
    if (n < 2 || text_.size() >= kMaxText || bytes[n - 1] != LinkChecksum(bytes, n - 1)) {
        entry.kind = "bad-request";
        Record(entry);
        return;
    }
    std::vector<uint8_t> reply;
    // A false return from Serve means no reply, as for an unknown or malformed request, a
    // failed-chunk fault or end-programming; the request is still logged.
    if (Serve(bytes, n - 1, entry, reply))
        Send(reply, true, entry, out);
    else
        Record(entry);
}

// A raw frame is the command, three address bytes and the count at index 4, then count data bytes
// for a write, then a checksum: a write of 3 bytes is 3 + 6 = 9 bytes long, a read always 6.
void Controller::RawByte(uint8_t b, double nowMs, std::vector<uint8_t>& out) {
    if (raw_.empty() && b != kCmdWriteMemory2 && b != kCmdReadMemory2)
        return; // not the start of a frame
    raw_.push_back(b);
    if (raw_.size() < 5)
        return;
    const size_t n = raw_[4];
    // A count of zero or above kMaxRawChunk cannot be a frame, so the bytes so far are dropped and
    // the next byte is tried as a new start.
    if (n == 0 || n > kMaxRawChunk) {
        raw_.clear();
        return;
    }
    const size_t length = raw_[0] == kCmdWriteMemory2 ? n + 6 : 6;
    if (raw_.size() < length)
        return;
    LogEntry entry;
    entry.timeMs = nowMs;
    std::vector<uint8_t> reply;
    if (raw_[length - 1] != LinkChecksum(raw_.data(), length - 1)) {
        entry.kind = "bad-request";
        Record(entry);
    } else if (Serve(raw_.data(), length - 1, entry, reply)) {
        // Raw replies go out unencoded and are logged with a raw- prefix, such as raw-write2.
        entry.kind = "raw-" + entry.kind;
        Send(reply, false, entry, out);
    } else {
        Record(entry);
    }
    raw_.clear();
}

// n excludes the checksum. Every request counts in requests_, valid or not, and entry.kind stays
// bad-request unless a case below recognises the request.
bool Controller::Serve(const uint8_t* req, size_t n, LogEntry& entry, std::vector<uint8_t>& reply) {
    const int code = req[0];
    entry.code = code;
    entry.kind = "bad-request";
    ++requests_;

    if (IsMemoryCommand(code)) {
        // The low nibble picks the memory and bit 0x10 means a write; memory 2 has a three-byte
        // address and a five-byte header, memory 1 a two-byte address and four.
        const bool second = (code & 0x0F) == 2;
        const size_t header = second ? 5 : 4;
        if (n < header)
            return false;
        const size_t count = req[header - 1];
        const bool write = code & 0x10;
        // The length must match exactly: the header alone for a read, the header plus count bytes
        // for a write.
        if (count == 0 || n != header + (write ? count : 0))
            return false;
        entry.kind = std::string(write ? "write" : "read") + (second ? "2" : "1");
        uint32_t address = req[1] | uint32_t(req[2]) << 8;
        if (second)
            address |= uint32_t(req[3]) << 16;
        entry.address = address;
        entry.count = count;

        // A chunk is asked for up to three times; the repeats count once.
        const std::string key(reinterpret_cast<const char*>(req), n);
        // With failChunk 3, the third distinct request fails, and so does each repeat of it, since
        // a repeat leaves chunks_ unchanged.
        if (key != lastMemoryRequest_)
            ++chunks_;
        lastMemoryRequest_ = key;
        if (faults.failChunk == chunks_) {
            entry.fault = "fail-chunk";
            return false;
        }

        std::vector<uint8_t>& memory = second ? memory2 : memory1;
        // The reply echoes the header; a write adds one status byte, a read the count data bytes.
        reply.assign(req, req + header);
        if (write) {
            uint8_t status = 0;
            // A refusal fault wins over the range check; refuseMemory 0 lets it hit both memories,
            // and a write past the end of memory gets status 2.
            if (faults.refuseStatus != 0 && FaultApplies(code) &&
                (faults.refuseMemory == 0 || faults.refuseMemory == (second ? 2 : 1))) {
                status = uint8_t(faults.refuseStatus);
                entry.fault = "refused";
            } else if (address + count > memory.size()) {
                status = 2;
            } else {
                // A write never changes the owned byte of memory 1, although the status still
                // reports success; among the requests, only end-programming changes it.
                for (size_t i = 0; i < count; ++i)
                    if (second || address + i != kOwnedByte)
                        memory[address + i] = req[header + i];
            }
            reply.push_back(status);
        } else {
            for (size_t i = 0; i < count; ++i)
                reply.push_back(address + i < memory.size() ? memory[address + i] : 0xFF);
            if (faults.corruptData && FaultApplies(code)) {
                // The lowest bit of the first data byte is flipped before Send adds the checksum,
                // so the frame still checks out and only the data is wrong.
                reply[header] ^= 0x01;
                entry.fault = "corrupt-data";
            }
        }
        return true;
    }

    switch (code) {
    case kCmdIdentify:
        if (n != 1)
            return false;
        entry.kind = "identify";
        // The reply carries state and eight identifier characters, cut or padded with spaces.
        reply = {kCmdIdentify, state};
        for (size_t i = 0; i < 8; ++i)
            reply.push_back(i < firmwareId.size() ? uint8_t(firmwareId[i]) : ' ');
        return true;
    case kCmdEndProgramming:
        if (n != 1)
            return false;
        entry.kind = "end-programming";
        // End-programming gets no reply: it bumps the owned byte, wrapping from 0xFF to 0, and
        // returns false so that it is only logged.
        memory1[kOwnedByte] = uint8_t(memory1[kOwnedByte] + 1);
        return false;
    case kCmdRegister:
        if (n != 1)
            return false;
        entry.kind = "register";
        // Registering moves state 3 to 4 and leaves any other state as it is.
        if (state == 3)
            state = 4;
        reply = {kCmdRegister};
        return true;
    case kCmdSetClock:
    case kCmdReadClock: {
        if (n != (code == kCmdSetClock ? 6u : 1u))
            return false;
        entry.kind = code == kCmdSetClock ? "set-clock" : "read-clock";
        const std::time_t now = std::time(nullptr);
        if (code == kCmdSetClock) {
            std::tm t{};
            // Set-clock carries the year since 2000, month 1 to 12, day, hour and minute; only the
            // offset from the host clock is kept, so the shown time keeps running, and a date
            // mktime rejects leaves the old offset.
            t.tm_year = 100 + req[1];
            t.tm_mon = req[2] - 1;
            t.tm_mday = req[3];
            t.tm_hour = req[4];
            t.tm_min = req[5];
            t.tm_isdst = -1;
            const std::time_t set = std::mktime(&t);
            if (set != std::time_t(-1))
                clockOffset_ = (long long)set - (long long)now;
        }
        const std::time_t shown = std::time_t((long long)now + clockOffset_);
        std::tm t{};
        localtime_r(&shown, &t);
        // Both clock commands reply with the set-clock code.
        reply = {kCmdSetClock,       uint8_t(t.tm_year % 100), uint8_t(t.tm_mon + 1),
                 uint8_t(t.tm_mday), uint8_t(t.tm_hour),       uint8_t(t.tm_min)};
        return true;
    }
    case kCmdReadInput:
        if (n != 2)
            return false;
        entry.kind = "read-input";
        // Channels from 8 up read as 0.
        reply = {kCmdReadInput, req[1], req[1] < 8 ? inputs[req[1]] : uint8_t(0)};
        return true;
    case kCmdReadKey:
        if (n != 1)
            return false;
        entry.kind = "read-key";
        // A key is reported once: the flag is cleared after this reply, so the next read returns 0
        // and eight zero bytes.
        reply = {kCmdReadKey, uint8_t(keyPending_ ? 1 : 0)};
        for (uint8_t b : key_)
            reply.push_back(keyPending_ ? b : 0);
        keyPending_ = false;
        return true;
    default:
        return false;
    }
}

bool Controller::FaultApplies(int code) const {
    // An onlyCommand below 0 lets the faults hit every command; otherwise only that code.
    return faults.onlyCommand < 0 || faults.onlyCommand == code;
}

void Controller::Send(std::vector<uint8_t>& reply, bool text, LogEntry& entry, std::vector<uint8_t>& out) {
    const int code = entry.code;
    auto addFault = [&](const char* f) { entry.fault += entry.fault.empty() ? f : std::string(",") + f; };
    // Faults apply in order: no-reply drops the reply outright; a wrong echo changes the address's
    // low bit for memory commands or bumps the code otherwise, before the checksum is added, so
    // the checksum still matches; bad-checksum then corrupts the checksum itself.
    if (faults.noReply && FaultApplies(code)) {
        addFault("no-reply");
        Record(entry);
        return;
    }
    if (faults.wrongEcho && FaultApplies(code)) {
        if (IsMemoryCommand(code))
            reply[1] ^= 0x01;
        else
            reply[0] = uint8_t(reply[0] + 1);
        addFault("wrong-echo");
    }
    reply.push_back(LinkChecksum(reply.data(), reply.size()));
    if (faults.badChecksum && FaultApplies(code)) {
        reply.back() ^= 0x55;
        addFault("bad-checksum");
    }
    size_t start = out.size();
    if (text) {
        // Room for two characters a byte and one more.
        out.resize(start + 2 * reply.size() + 1);
        LinkEncode(reply.data(), reply.size(), reinterpret_cast<char*>(out.data() + start));
    } else {
        out.insert(out.end(), reply.begin(), reply.end());
    }
    // A short reply loses its last character; a negative shortReplies hits every reply, a positive
    // one counts down.
    if (faults.shortReplies != 0 && FaultApplies(code)) {
        out.pop_back();
        if (faults.shortReplies > 0)
            --faults.shortReplies;
        addFault("short");
    }
    Record(entry);
}

void Controller::Record(LogEntry& entry) {
    // With disconnectAfter 5, the first recorded request that is not bad, once five requests have
    // been counted, disconnects the controller; its reply is already in out.
    if (entry.kind != "bad-request" && faults.disconnectAfter > 0 && requests_ >= faults.disconnectAfter)
        disconnected_ = true;
    if (logFile_) {
        std::fprintf(logFile_, "%.3f %s", entry.timeMs / 1000.0, entry.kind.c_str());
        if (entry.code >= 0)
            std::fprintf(logFile_, " code=%02X", entry.code);
        if (entry.count)
            std::fprintf(logFile_, " address=%u count=%zu", entry.address, entry.count);
        if (!entry.text.empty())
            std::fprintf(logFile_, " text=%s", Printable(entry.text).c_str());
        if (!entry.fault.empty())
            std::fprintf(logFile_, " fault=%s", entry.fault.c_str());
        if (disconnected_)
            std::fputs(" disconnect", logFile_);
        std::fputc('\n', logFile_);
        std::fflush(logFile_);
    }
    // The entry is moved into the log, so callers must not use it after Record.
    if (keepLog)
        log_.push_back(std::move(entry));
}

} // namespace gktsim

#pragma once
// A model of the GKT4100 controller at the other end of the serial line, for
// tests, benchmarks and the demo. It is a byte-stream machine: the front
// (SimulatedPort in-process, PtyFront on a pseudo-terminal) hands it the
// characters that arrived, with the line rate they were sent at and the time,
// and collects the characters it answers with.
//
// What it answers:
//   0x21 identification     0x21, state code, firmware identifier
//   0x01/0x02 read memory    echo of code, address, count, then the data
//   0x11/0x12 write memory   echo of code, address, count, status 0
//   0x36 end of programming  nothing (the controller-owned byte changes)
//   0x30 registration        0x30 (state code 3 becomes 4)
//   0x31/0x32 clock          0x31, year, month, day, hour, minute
//   0x34 input value         0x34, input number, value
//   0x35 presented key       0x35, key flag, 8 key code bytes
//   "FPRG\r"                 one character at 4800 baud, then raw frames of
//                            memory 2 (0x12 write, 0x02 read) at 115200 baud
//                            until the line stays quiet for 2 s, or until
//                            characters come at another rate.
// Characters sent at another rate than the one it listens at are noise and
// are dropped. In the fast mode such noise (a program identifying the
// controller at 4800 baud again) also ends the fast mode, so the request
// after it is heard. The quiet time is longer than the longest read time-out
// of the fast mode (200 + 5 * 246 ms for a 240-byte chunk), so the second
// and third attempts at an unanswered chunk still reach the fast mode.
// With the rate unknown (baud 0), a byte that cannot start a raw frame ends
// the fast mode and is taken as text. A text request with a bad checksum or
// a wrong length gets no reply.
//
// Memory 1 has 16-bit addresses (65,536 bytes); memory 2 ends at the end of
// the voice memory (540,672 bytes); a write beyond it is refused with status
// 2, a read beyond it gives 0xFF. Byte 109 of memory 1 is the controller's
// own: writes leave it alone and every end of programming counts it up.
//
// Not thread-safe: one front drives it; inspect it only while no transfer
// runs.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace gktsim {

// Faults the model can be told to show. A fault limited by onlyCommand hits
// only requests with that command code; failChunk and disconnectAfter are
// never limited.
struct Faults {
    bool noReply = false;     // answer nothing
    int shortReplies = 0;     // replies that lose their last character; -1: all
    bool badChecksum = false; // replies carry a wrong checksum
    bool wrongEcho = false;   // replies echo a wrong code (identification,
                              // services) or address (memory commands)
    int refuseStatus = 0;     // writes answered with this status (not 0) ...
    int refuseMemory = 0;     // ... to this memory only (1 or 2), 0: both
    bool corruptData = false; // read replies carry a flipped bit (checksum right)
    int failChunk = 0;        // the n-th memory request (1 = first; repeats of
                              // the same request count once) gets no reply
    int disconnectAfter = 0;  // the line goes dead after n requests (0: never)
    int onlyCommand = -1;     // see above
};

struct LogEntry {
    double timeMs = 0;
    std::string kind;     // identify, read1, write1, read2, write2, end-programming,
                          // register, set-clock, read-clock, read-input, read-key,
                          // fast-mode, raw-read2, raw-write2, bad-request
    int code = -1;        // command code, -1 for "FPRG" and bad requests
    uint32_t address = 0; // memory commands
    size_t count = 0;     // memory commands
    std::string text;     // the request as sent, for text requests
    std::string fault;    // the fault shown in the reply, if any
};

class Controller {
  public:
    static constexpr size_t kMemory1Size = 65536;
    static constexpr size_t kMemory2Size = 540672;
    static constexpr size_t kOwnedByte = 109;
    static constexpr int kTextRate = 4800;
    static constexpr int kFastRate = 115200;
    static constexpr double kFastModeQuietMs = 2000;

    Controller();

    // Identification answer. The identifier is sent as it stands (8 bytes,
    // padded with blanks or cut).
    std::string firmwareId = "QN.01.03";
    uint8_t state = 4;
    Faults faults;
    std::vector<uint8_t> memory1; // kMemory1Size bytes, 0xFF at first
    std::vector<uint8_t> memory2; // kMemory2Size bytes, 0xFF at first
    std::array<uint8_t, 8> inputs{};

    // The next 0x35 request reports this key once.
    void PresentKey(const std::array<uint8_t, 8>& code);

    // Characters from the line, sent at baud (0: unknown), arriving at nowMs
    // (a clock the front keeps). The reply characters are appended to out.
    void Receive(const uint8_t* data, size_t size, int baud, double nowMs, std::vector<uint8_t>& out);
    // The rate the controller listens and talks at, at nowMs.
    int LineRate(double nowMs);
    // True once the disconnect fault has fired.
    bool Disconnected() const { return disconnected_; }
    // The line works again (after the disconnect fault, once it is cleared),
    // and the counts of disconnectAfter and failChunk start again.
    void Reconnect() {
        disconnected_ = false;
        requests_ = 0;
        chunks_ = 0;
        lastMemoryRequest_.clear();
    }

    // Every request seen, in order; also written to the log file, if set.
    // A long-running simulator turns keepLog off: its programs poll the
    // controller several times a second for as long as they run.
    bool keepLog = true;
    const std::vector<LogEntry>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }
    void SetLogFile(std::FILE* file) { logFile_ = file; }
    // Count of logged requests of a kind.
    size_t Count(const std::string& kind) const;

  private:
    void TextRequest(double nowMs, std::vector<uint8_t>& out);
    void RawByte(uint8_t b, double nowMs, std::vector<uint8_t>& out);
    void LeaveFastMode();
    // Builds the reply payload (without checksum) for a decoded request; false
    // when the request gets no reply.
    bool Serve(const uint8_t* req, size_t n, LogEntry& entry, std::vector<uint8_t>& reply);
    void Send(std::vector<uint8_t>& reply, bool text, LogEntry& entry, std::vector<uint8_t>& out);
    bool FaultApplies(int code) const;
    void Record(LogEntry& entry);

    std::string text_;
    std::vector<uint8_t> raw_;
    bool fastMode_ = false;
    double lastInputMs_ = 0;
    bool disconnected_ = false;
    int requests_ = 0;
    int chunks_ = 0;
    std::string lastMemoryRequest_;
    bool keyPending_ = false;
    std::array<uint8_t, 8> key_{};
    long long clockOffset_ = 0; // seconds added to the computer's clock
    std::vector<LogEntry> log_;
    std::FILE* logFile_ = nullptr;
};

} // namespace gktsim

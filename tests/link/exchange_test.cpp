// The exchange with its retries, the identification and the memory commands:
// reply checks, messages and chunking.

#include "link/exchange.h"
#include "simulator/simulatedport.h"
#include "tests/support/recordingstatus.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <numeric>
#include <span>

using namespace gktlink;

namespace {

// Answers each request with the next scripted reply (nothing when the script
// has run out) and keeps the requests.
class ScriptPort : public Port {
  public:
    // Consumed one per write; when it runs out, writes get no reply.
    std::deque<std::string> replies;
    // Every write kept whole, so a test can check both how many attempts were made and their exact
    // text.
    std::vector<std::string> requests;
    // Counts ClearQueues calls; the tests expect one before every attempt.
    int clears = 0;
    // Counts every Read call, including those that return nothing.
    int reads = 0;

    OpenError Open(const std::string&) override { return OpenError::None; }
    void Close() override {}
    bool Connected() const override { return true; }
    // The same name as in kNotFound and in the port field of a ControllerNotFound failure.
    std::string Name() const override { return "COM2"; }
    // Drops whatever is left of the last reply, so a new attempt never reads leftovers.
    void ClearQueues() override {
        ++clears;
        pending_.clear();
    }
    // Takes the next scripted reply only if one is left; otherwise pending_ keeps what it held,
    // which after a clear is nothing, so the following Read returns 0.
    bool WriteAll(const uint8_t* data, size_t size) override {
        requests.emplace_back(reinterpret_cast<const char*>(data), size);
        if (!replies.empty()) {
            pending_ = replies.front();
            replies.pop_front();
        }
        return true;
    }
    // Returns at once with at most size bytes of the pending reply and never waits, so a missing
    // reply costs no time.
    size_t Read(uint8_t* data, size_t size) override {
        ++reads;
        const size_t n = std::min(size, pending_.size());
        std::copy(pending_.begin(), pending_.begin() + long(n), data);
        pending_.erase(0, n);
        return n;
    }
    void SetBaudRate(int) override {}
    int BaudRate() const override { return 4800; }

  private:
    // The reply to the last write, minus what has been read.
    std::string pending_;
};

std::string Frame(std::vector<uint8_t> payload) {
    char text[kMaxFrameText];
    return std::string(text, BuildRequest(payload.data(), payload.size(), text));
}

// With an eight-character identifier the payload is ten bytes; ten plus the checksum byte, at two
// characters each, plus the carriage return gives the 23 characters the identification reads.
std::string IdentReply(const std::string& id, uint8_t state = 4) {
    std::vector<uint8_t> p = {0x21, state};
    p.insert(p.end(), id.begin(), id.end());
    return Frame(p);
}

// The message for a controller that does not answer; COM2 is ScriptPort's Name.
const std::string kNotFound = "Контроллер не найден на COM2";

// A list of accepted identifiers as a program hands it in.
constexpr std::string_view kAccepted[3] = {"QN.01.03", "QN.02.03", "WT.01.00"};

} // namespace

// Only a reply of the wrong length is asked for again, at most three times in all; the returned
// count is what the last attempt received.
TEST(LinkExchange, OnlyAWrongLengthIsAskedAgain) {
    const std::string good = IdentReply("QN.01.03");
    struct Case {
        std::vector<std::string> replies;
        size_t requests;
        size_t received;
    };
    // In the third row the good reply is never asked for, and the 22 of the third attempt are
    // returned. In the last row the length is right, so the wrong ending is left to the caller.
    const Case cases[] = {
        {{good}, 1, 23},
        {{good.substr(0, 22), good}, 2, 23},
        {{good.substr(0, 22), good.substr(0, 22), good.substr(0, 22), good}, 3, 22}, // at most three
        {{}, 3, 0},
        {{good.substr(0, 22) + "X"}, 1, 23}, // right length, wrong end: no new attempt
    };
    for (const auto& c : cases) {
        ScriptPort port;
        port.replies.assign(c.replies.begin(), c.replies.end());
        char reply[kMaxFrameText];
        EXPECT_EQ(LinkExchange(port, "21DF\r", 5, 23, reply), c.received);
        EXPECT_EQ(port.requests.size(), c.requests);
        // Every attempt clears the queues before writing, so the clears equal the requests.
        EXPECT_EQ(port.clears, int(c.requests)); // every attempt clears first
        for (const auto& r : port.requests)
            EXPECT_EQ(r, "21DF\r");
    }
}

TEST(IdentifyController, RepliesAndMessages) {
    const std::string good = IdentReply("QN.01.03", 3);
    std::string lower = good;
    for (char& ch : lower)
        ch = char(std::tolower(ch));
    std::string badSum = good;
    // Index 21 is the last checksum character, just before the carriage return at index 22; the
    // flip is the same as in the reply fault table.
    badSum[21] = badSum[21] == '0' ? '1' : '0';
    struct Case {
        const char* what;
        std::vector<std::string> replies;
        LinkResult result;
        std::string message;
        std::string panel;
    };
    // The panel always shows " " first. After a refusal it shows the identifier as read, and the
    // message then carries a double space for an identifier that starts with a space.
    const Case cases[] = {
        {"accepted", {good}, LinkResult::Ok, "", "QN.01.03"},
        {"no reply", {}, LinkResult::Failed, kNotFound, " "},
        {"short three times",
         {good.substr(0, 22), good.substr(0, 22), good.substr(0, 22)},
         LinkResult::Failed,
         kNotFound,
         " "},
        {"no carriage return", {good.substr(0, 22) + "0"}, LinkResult::Failed, kNotFound, " "},
        {"bad checksum", {badSum}, LinkResult::Failed, kNotFound, " "},
        {"lower case", {lower}, LinkResult::Failed, kNotFound, " "},
        {"wrong echo",
         {Frame({0x22, 4, 'Q', 'N', '.', '0', '1', '.', '0', '3'})},
         LinkResult::Failed,
         kNotFound,
         " "},
        {"refused here",
         {IdentReply(" E.02.03")},
         LinkResult::Failed,
         "Контроллер версии  E.02.03 не поддерживается",
         " E.02.03"},
        {"case matters",
         {IdentReply("qn.01.03")},
         LinkResult::Failed,
         "Контроллер версии qn.01.03 не поддерживается",
         "qn.01.03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptPort port;
        port.replies.assign(c.replies.begin(), c.replies.end());
        RecordingStatus status;
        ControllerIdentity identity;
        EXPECT_EQ(IdentifyController(port, kAccepted, status, &identity), c.result);
        // Checked first because front and back on an empty vector would be undefined.
        ASSERT_FALSE(status.firmwareIds.empty());
        EXPECT_EQ(status.firmwareIds.front(), " ");
        EXPECT_EQ(status.firmwareIds.back(), c.panel);
        // An accepted controller writes no status line and fills the identity with the identifier
        // and the state it reported.
        if (c.message.empty()) {
            EXPECT_TRUE(status.lines.empty());
            EXPECT_EQ(identity.firmwareId, "QN.01.03");
            EXPECT_EQ(identity.state, 3);
        } else {
            EXPECT_EQ(status.Last(), c.message);
            EXPECT_EQ(status.LastColour(), StatusColour::Red);
        }
    }
}

// The identification accepts exactly the list it is handed, and tells a
// failure as a value: the port's short name, or the identifier as shown.
TEST(IdentifyController, AcceptsTheListHandedIn) {
    // none holds one empty entry, and the row with {} hands in an empty list; neither accepts
    // QN.01.03.
    constexpr std::string_view one[1] = {" K.01.00"};
    constexpr std::string_view none[1] = {""};
    struct Case {
        std::span<const std::string_view> accepted;
        std::vector<std::string> replies;
        LinkResult result;
        std::vector<LinkFailure> failures;
    };
    const Case cases[] = {
        {one, {IdentReply(" K.01.00")}, LinkResult::Ok, {}},
        {one,
         {IdentReply("QN.01.03")},
         LinkResult::Failed,
         {{.kind = LinkFailureKind::UnsupportedFirmware, .firmwareId = "QN.01.03"}}},
        {kAccepted, {IdentReply("WT.01.00")}, LinkResult::Ok, {}},
        {kAccepted,
         {IdentReply(" K.01.00")},
         LinkResult::Failed,
         {{.kind = LinkFailureKind::UnsupportedFirmware, .firmwareId = " K.01.00"}}},
        {none,
         {IdentReply("QN.01.03")},
         LinkResult::Failed,
         {{.kind = LinkFailureKind::UnsupportedFirmware, .firmwareId = "QN.01.03"}}},
        {{},
         {IdentReply("QN.01.03")},
         LinkResult::Failed,
         {{.kind = LinkFailureKind::UnsupportedFirmware, .firmwareId = "QN.01.03"}}},
        {kAccepted, {}, LinkResult::Failed, {{.kind = LinkFailureKind::ControllerNotFound, .port = "COM2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replies.empty() ? std::string("no reply") : c.replies.front());
        ScriptPort port;
        port.replies.assign(c.replies.begin(), c.replies.end());
        RecordingStatus status;
        // Called without the identity pointer; the failure arrives as a value in status.failures.
        EXPECT_EQ(IdentifyController(port, c.accepted, status), c.result);
        // Compared whole, so each failure must have exactly the kind and the fields given here and
        // nothing else set.
        EXPECT_EQ(status.failures, c.failures);
    }
}

// A failed memory command tells its failure as a value, once.
TEST(MemoryCommands, FailuresAreValues) {
    struct Case {
        const char* what;
        std::function<LinkResult(Port&, TransferStatus&)> run;
        std::string reply;
        LinkFailure failure;
    };
    uint8_t buffer[16] = {};
    // A short read of memory 1 reports ReadLength while the same on memory 2 reports
    // TransferError. The refused write's reply echoes the request's head and carries status 7,
    // which reappears as the code.
    const Case cases[] = {
        {"read1 short",
         [&](Port& p, TransferStatus& s) { return ReadMemory1(p, 0x100, 4, buffer, s); },
         "",
         {.kind = LinkFailureKind::ReadLength}},
        {"read2 short",
         [&](Port& p, TransferStatus& s) { return ReadMemory2(p, 0x100, 4, buffer, s); },
         "",
         {.kind = LinkFailureKind::TransferError}},
        {"write2 refused",
         [&](Port& p, TransferStatus& s) { return WriteMemory2(p, 0x100, 4, buffer, s); },
         Frame({0x12, 0x00, 0x01, 0x00, 4, 7}),
         {.kind = LinkFailureKind::Refused, .code = 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptPort port;
        // Three copies, one for each attempt the exchange may make, so the retries see the same
        // reply and only one failure is reported.
        port.replies = {c.reply, c.reply, c.reply};
        RecordingStatus status;
        EXPECT_EQ(c.run(port, status), LinkResult::Failed);
        EXPECT_EQ(status.failures, std::vector<LinkFailure>{c.failure});
    }
}

// Chunk sizes and addresses, checked against what the controller model saw.
TEST(MemoryCommands, ChunkingArithmetic) {
    struct Case {
        const char* kind;
        uint32_t address;
        size_t count;
        std::vector<size_t> chunks;
    };
    // Memory 1 writes go in chunks of 14 and memory 2 writes in chunks of 13: 18 × 14 + 4 = 256
    // and 19 × 13 + 9 = 256. Reads take up to 255 per chunk.
    std::vector<size_t> w1(18, 14), w2(19, 13);
    w1.push_back(4);
    w2.push_back(9);
    // The write1 row at 10 with 15 bytes shows that chunks do not follow address boundaries: 14
    // then 1. The read2 row at 70000 shows an address above 65535 reaching the model unchanged.
    const Case cases[] = {
        {"read1", 256, 256, {255, 1}}, {"read2", 512, 256, {255, 1}},     {"write1", 0, 256, w1},
        {"write2", 512, 256, w2},      {"write1", 10, 15, {14, 1}},       {"write2", 7, 13, {13}},
        {"read1", 300, 1, {1}},        {"read2", 70000, 510, {255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.count));
        gktsim::Controller controller;
        gktsim::SimulatedPort port(controller);
        port.Open("COM2");
        RecordingStatus status;
        std::vector<uint8_t> data(c.count);
        // Distinct bytes starting at 1, so a chunk landing in the wrong place would be visible.
        std::iota(data.begin(), data.end(), uint8_t(1));
        const std::string kind = c.kind;
        LinkResult r;
        if (kind == "read1")
            r = ReadMemory1(port, c.address, c.count, data.data(), status);
        else if (kind == "read2")
            r = ReadMemory2(port, c.address, c.count, data.data(), status);
        else if (kind == "write1")
            r = WriteMemory1(port, c.address, c.count, data.data(), status);
        else
            r = WriteMemory2(port, c.address, c.count, data.data(), status);
        ASSERT_EQ(r, LinkResult::Ok);
        // One log entry per chunk, so this also shows that no chunk was retried.
        ASSERT_EQ(controller.Log().size(), c.chunks.size());
        uint32_t at = c.address;
        int position = 0;
        // Each chunk must start where the one before ended, and after chunk i the progress
        // position is the running total, which positions[i + 1] holds.
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            const auto& e = controller.Log()[i];
            EXPECT_EQ(e.kind, kind);
            EXPECT_EQ(e.address, at);
            EXPECT_EQ(e.count, c.chunks[i]);
            at += uint32_t(c.chunks[i]);
            position += int(c.chunks[i]);
            EXPECT_EQ(status.positions.at(i + 1), position);
        }
        EXPECT_EQ(status.progressMax, int(c.count));
        EXPECT_EQ(status.positions.front(), 0);
        EXPECT_TRUE(status.lines.empty());
    }
}

// Address 256 goes low byte first: 0x00, 0x01, then the count 0xFF (255). The second chunk is at
// 511 (0x01FF), sent as 0xFF, 0x01, with count 1.
TEST(MemoryCommands, ReadOfMemory1From256SendsTheAddressLowFirst) {
    ScriptPort port;
    std::vector<uint8_t> reply = {0x01, 0x00, 0x01, 0xFF};
    reply.resize(4 + 255, 0x5A);
    // The first reply echoes the request's head followed by 255 bytes of 0x5A; the second carries
    // the single byte 0xA5.
    port.replies = {Frame(reply), Frame({0x01, 0xFF, 0x01, 0x01, 0xA5})};
    RecordingStatus status;
    uint8_t data[256];
    ASSERT_EQ(ReadMemory1(port, 256, 256, data, status), LinkResult::Ok);
    ASSERT_EQ(port.requests.size(), 2u);
    EXPECT_EQ(port.requests[0], Frame({0x01, 0x00, 0x01, 0xFF}));
    EXPECT_EQ(port.requests[1], Frame({0x01, 0xFF, 0x01, 0x01}));
    EXPECT_EQ(data[0], 0x5A);
    EXPECT_EQ(data[254], 0x5A);
    EXPECT_EQ(data[255], 0xA5);
}

// 300 bytes need two chunks each way, so the round trip goes over a chunk boundary.
TEST(MemoryCommands, WritesRoundTripThroughTheModel) {
    gktsim::Controller controller;
    gktsim::SimulatedPort port(controller);
    port.Open("COM2");
    RecordingStatus status;
    std::vector<uint8_t> out(300), back(300);
    std::iota(out.begin(), out.end(), uint8_t(7));
    ASSERT_EQ(WriteMemory2(port, 1000, out.size(), out.data(), status), LinkResult::Ok);
    ASSERT_EQ(ReadMemory2(port, 1000, back.size(), back.data(), status), LinkResult::Ok);
    EXPECT_EQ(out, back);
    EXPECT_EQ(controller.memory2[1000], 7);
}

TEST(MemoryCommands, FailureMessages) {
    struct Case {
        const char* what;
        const char* op;
        gktsim::Faults faults;
        std::string message;
        size_t requests; // memory requests the model saw
    };
    // Builds a Faults with just the fields the given lambda sets, so each row names only the fault
    // it tests.
    auto faults = [](auto set) {
        gktsim::Faults f;
        set(f);
        return f;
    };
    const std::string err = "Ошибка передачи данных";
    // Short or missing replies cost three requests, while checksum, echo and refusal faults fail
    // on the first. The message differs by command: read1 short adds "1" and write2 adds the code.
    // The last row is 20 write2 chunks plus two repeated requests, 22.
    const Case cases[] = {
        {"read1 short", "read1", faults([](auto& f) { f.shortReplies = -1; }), err + "1", 3},
        {"read1 checksum", "read1", faults([](auto& f) { f.badChecksum = true; }), err, 1},
        {"read1 echo", "read1", faults([](auto& f) { f.wrongEcho = true; }), err, 1},
        {"read2 short", "read2", faults([](auto& f) { f.shortReplies = -1; }), err, 3},
        {"read2 no reply", "read2", faults([](auto& f) { f.noReply = true; }), err, 3},
        {"write1 short", "write1", faults([](auto& f) { f.shortReplies = -1; }), err, 3},
        {"write1 refused", "write1", faults([](auto& f) { f.refuseStatus = 3; }), err, 1},
        {"write1 echo", "write1", faults([](auto& f) { f.wrongEcho = true; }), err, 1},
        {"write2 checksum", "write2", faults([](auto& f) { f.badChecksum = true; }), err, 1},
        {"write2 refused", "write2", faults([](auto& f) { f.refuseStatus = 3; }), err + ", код ошибки 3", 1},
        {"write2 echo", "write2", faults([](auto& f) { f.wrongEcho = true; }), err + ", код ошибки 0", 1},
        {"short twice recovers", "write2", faults([](auto& f) { f.shortReplies = 2; }), "", 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gktsim::Controller controller;
        controller.faults = c.faults;
        gktsim::SimulatedPort port(controller);
        port.Open("COM2");
        RecordingStatus status;
        uint8_t data[256] = {};
        const std::string op = c.op;
        // All four commands move 256 bytes: memory 1 from address 0 and memory 2 from address 512.
        const LinkResult r = op == "read1"    ? ReadMemory1(port, 0, 256, data, status)
                             : op == "read2"  ? ReadMemory2(port, 512, 256, data, status)
                             : op == "write1" ? WriteMemory1(port, 0, 256, data, status)
                                              : WriteMemory2(port, 512, 256, data, status);
        // Checked before the result, so the request count holds for the passing row too.
        EXPECT_EQ(controller.Log().size(), c.requests);
        if (c.message.empty()) {
            EXPECT_EQ(r, LinkResult::Ok);
            continue;
        }
        EXPECT_EQ(r, LinkResult::Failed);
        ASSERT_EQ(status.lines.size(), 1u);
        EXPECT_EQ(status.Last(), c.message);
        EXPECT_EQ(status.LastColour(), StatusColour::Red);
        // Only the starting position was reported, because each failure here hits the first chunk.
        EXPECT_EQ(status.positions, std::vector<int>{0}); // no chunk got through
    }
}

// The third chunk fails on every attempt. Progress stops at 28, the bytes of the first two chunks
// stay written, and byte 28 keeps the 0xFF it held rather than 0x42.
TEST(MemoryCommands, StopAtTheFailingChunkAndKeepWhatWasMoved) {
    gktsim::Controller controller;
    controller.faults.failChunk = 3;
    gktsim::SimulatedPort port(controller);
    port.Open("COM2");
    RecordingStatus status;
    std::vector<uint8_t> data(256, 0x42);
    EXPECT_EQ(WriteMemory1(port, 0, 256, data.data(), status), LinkResult::Failed);
    EXPECT_EQ(status.positions, (std::vector<int>{0, 14, 28}));
    EXPECT_EQ(controller.memory1[27], 0x42);
    EXPECT_EQ(controller.memory1[28], 0xFF);
    EXPECT_EQ(controller.Count("write1"), 5u); // two good chunks, three attempts
}

// The cancel token is read before each chunk is sent, not during an exchange, and a cancelled run
// writes no status line.
TEST(MemoryCommands, CancelStopsBetweenChunks) {
    gktsim::Controller controller;
    gktsim::SimulatedPort port(controller);
    port.Open("COM2");
    RecordingStatus status;
    uint8_t data[256] = {};
    gktlink::CancelToken cancel;
    // Set while the second chunk is answered: looked at before the third.
    status.onProgress = [&](int position) {
        if (position == 28)
            cancel.Cancel();
    };
    EXPECT_EQ(WriteMemory1(port, 0, 256, data, status, cancel), LinkResult::Cancelled);
    EXPECT_EQ(controller.Count("write1"), 2u);
    EXPECT_TRUE(status.lines.empty());
}

// The end request is written once after a single clear, and no reply is read.
TEST(EndProgramming, ClearsAndWritesTheFixedTextWithoutReading) {
    ScriptPort port;
    EndProgramming(port);
    EXPECT_EQ(port.clears, 1);
    EXPECT_EQ(port.requests, std::vector<std::string>{"36CA\r"});
    EXPECT_EQ(port.reads, 0);
}

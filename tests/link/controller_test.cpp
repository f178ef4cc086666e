// The controller model's answers to the service requests and the fast mode,
// through the in-process port.

#include "link/frame.h"
#include "simulator/simulatedport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

using namespace gktlink;

namespace {

struct Rig {
    gktsim::Controller controller;
    gktsim::SimulatedPort port{controller};
    Rig() { port.Open("COM2"); }

    // One text exchange; the decoded reply (checksum checked), empty when the
    // reply is missing or damaged.
    std::vector<uint8_t> Ask(std::vector<uint8_t> payload, size_t replyLength) {
        char text[kMaxFrameText];
        const size_t n = BuildRequest(payload.data(), payload.size(), text);
        port.ClearQueues();
        port.WriteAll(reinterpret_cast<uint8_t*>(text), n);
        char reply[kMaxFrameText];
        const size_t got = port.Read(reinterpret_cast<uint8_t*>(reply), replyLength);
        if (got != replyLength || reply[got - 1] != '\r')
            return {};
        uint8_t bytes[kMaxFrameBytes];
        const size_t k = LinkDecode(reply, got, bytes);
        if (bytes[k - 1] != LinkChecksum(bytes, k - 1))
            return {};
        return std::vector<uint8_t>(bytes, bytes + k - 1);
    }
};

} // namespace

TEST(ControllerModel, ServiceRequests) {
    Rig rig;
    rig.controller.state = 3;
    // Registration moves state 3 to 4.
    EXPECT_EQ(rig.Ask({0x30}, 5), std::vector<uint8_t>{0x30});
    EXPECT_EQ(rig.controller.state, 4);
    auto ident = rig.Ask({0x21}, 23);
    ASSERT_EQ(ident.size(), 10u);
    EXPECT_EQ(ident[1], 4);
    EXPECT_EQ(std::string(ident.begin() + 2, ident.end()), "QN.01.03");

    // The PIN write goes to memory 1 at 0x51.
    EXPECT_EQ(rig.Ask({0x11, 0x51, 0x00, 0x04, 0x12, 0x34, 0xFF, 0xFF}, 13),
              (std::vector<uint8_t>{0x11, 0x51, 0x00, 0x04, 0x00}));
    EXPECT_EQ(rig.controller.memory1[81], 0x12);

    // Setting the clock, then reading it: the same minute comes back.
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    t.tm_year = 107; // 2007
    const std::vector<uint8_t> set = {
        0x31, 7, uint8_t(t.tm_mon + 1), uint8_t(t.tm_mday), uint8_t(t.tm_hour), uint8_t(t.tm_min)};
    EXPECT_EQ(rig.Ask(set, 15), set);
    auto clock = rig.Ask({0x32}, 15);
    ASSERT_EQ(clock.size(), 6u);
    EXPECT_EQ(clock[0], 0x31);
    EXPECT_EQ(clock[1], 7);
    EXPECT_EQ(clock[2], set[2]);

    rig.controller.inputs[5] = 255;
    EXPECT_EQ(rig.Ask({0x34, 5}, 9), (std::vector<uint8_t>{0x34, 5, 255}));

    EXPECT_EQ(rig.Ask({0x35}, 23), (std::vector<uint8_t>{0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    rig.controller.PresentKey({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(rig.Ask({0x35}, 23), (std::vector<uint8_t>{0x35, 1, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(rig.Ask({0x35}, 23)[1], 0); // reported once
}

TEST(ControllerModel, IgnoresDamagedRequests) {
    Rig rig;
    const char* bad[] = {"21DE\r", "21df\r", "21D\r", "0100\r", "zz\r"};
    for (const char* text : bad) {
        rig.port.WriteAll(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
        uint8_t reply[23];
        EXPECT_EQ(rig.port.Read(reply, 23), 0u) << text;
    }
    EXPECT_EQ(rig.controller.Count("bad-request"), 5u);
    // A write beyond memory 2 is refused with status 2.
    EXPECT_EQ(rig.Ask({0x12, 0xFF, 0xFF, 0x08, 2, 1, 2}, 15).back(), 2);
    // The controller-owned byte keeps the controller's value.
    const uint8_t owned = rig.controller.memory1[109];
    EXPECT_EQ(rig.Ask({0x11, 109, 0, 1, 0x00}, 13).back(), 0);
    EXPECT_EQ(rig.controller.memory1[109], owned);
}

TEST(ControllerModel, FastModeTransfersRawFramesAndEndsAfterAPause) {
    Rig rig;
    rig.port.WriteAll(reinterpret_cast<const uint8_t*>(kFastModeRequest), kFastModeRequestLength);
    uint8_t one = 0;
    EXPECT_EQ(rig.port.Read(&one, 1), 1u);
    rig.port.SetBaudRate(115200);
    uint8_t data[kMaxRawChunk];
    for (size_t i = 0; i < sizeof data; ++i)
        data[i] = uint8_t(i * 3);
    uint8_t frame[kMaxRawFrame], reply[kMaxRawFrame];
    for (uint32_t address : {1024u, 1264u, 540544u}) {
        const size_t n = address == 540544u ? 128 : 240;
        rig.port.ClearQueues();
        rig.port.WriteAll(frame, BuildRawWrite2(frame, address, data, n));
        EXPECT_TRUE(RawWriteReplyGood(reply, rig.port.Read(reply, kRawWriteReplyLength), address, n));
        rig.port.ClearQueues();
        rig.port.WriteAll(frame, BuildRawRead2(frame, address, n));
        EXPECT_TRUE(RawReadReplyGood(reply, rig.port.Read(reply, RawReadReplyLength(n)), address, n));
        EXPECT_EQ(std::vector<uint8_t>(reply + 5, reply + 5 + n), std::vector<uint8_t>(data, data + n));
    }
    EXPECT_EQ(rig.controller.Count("raw-write2"), 3u);
    EXPECT_EQ(rig.controller.Count("raw-read2"), 3u);
    EXPECT_EQ(rig.controller.memory2[540544 + 127], uint8_t(127 * 3));

    // The raw write of a refused chunk and a chunk that gets no reply.
    rig.controller.faults.refuseStatus = 4;
    rig.port.ClearQueues();
    rig.port.WriteAll(frame, BuildRawWrite2(frame, 2000, data, 10));
    EXPECT_EQ(rig.port.Read(reply, 7), 7u);
    EXPECT_EQ(reply[5], 4);
    EXPECT_FALSE(RawWriteReplyGood(reply, 7, 2000, 10));

    // A quiet line ends the fast mode: text requests at 4800 work again.
    rig.port.Read(reply, 100); // 750 ms of quiet each
    rig.port.Read(reply, 100);
    rig.port.Read(reply, 100);
    rig.port.SetBaudRate(4800);
    EXPECT_EQ(rig.Ask({0x21}, 23).size(), 10u);
}

TEST(ControllerModel, FastModeOutlastsAReadTimeOutAndEndsOnTextRateCharacters) {
    Rig rig;
    rig.port.SetTimeouts(200, 5, 300, 15); // the voice transfer's time-outs
    rig.port.WriteAll(reinterpret_cast<const uint8_t*>(kFastModeRequest), kFastModeRequestLength);
    uint8_t reply[kMaxRawFrame];
    EXPECT_EQ(rig.port.Read(reply, 1), 1u);
    rig.port.SetBaudRate(115200);

    // A short reply to a 240-byte read costs a whole read time-out
    // (200 + 5 * 246 ms); the second attempt still finds the fast mode.
    rig.controller.faults.shortReplies = 1;
    uint8_t frame[kMaxRawFrame];
    const size_t n = BuildRawRead2(frame, 1024, 240);
    for (size_t expected : {size_t(245), size_t(246)}) {
        rig.port.ClearQueues();
        rig.port.WriteAll(frame, n);
        EXPECT_EQ(rig.port.Read(reply, RawReadReplyLength(240)), expected);
    }
    EXPECT_TRUE(RawReadReplyGood(reply, 246, 1024, 240));
    EXPECT_EQ(rig.controller.Count("raw-read2"), 2u);

    // A program identifying the controller right after the run: its first
    // request at 4800 baud is noise to the fast mode and ends it, the next
    // one is answered.
    rig.port.SetBaudRate(4800);
    EXPECT_TRUE(rig.Ask({0x21}, 23).empty());
    EXPECT_EQ(rig.Ask({0x21}, 23).size(), 10u);
    EXPECT_EQ(rig.controller.Count("identify"), 1u);
}

TEST(ControllerModel, FastModeEndsWhenTheRateIsUnknown) {
    // A front that cannot tell the client's rate passes 0.
    gktsim::Controller controller;
    std::vector<uint8_t> out;
    auto send = [&](const std::string& text, double at) {
        out.clear();
        controller.Receive(reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0, at, out);
    };
    uint8_t frame[kMaxRawFrame];
    const size_t n = BuildRawRead2(frame, 1024, 4);
    const std::string read(reinterpret_cast<char*>(frame), n);

    send("FPRG\r", 0);
    EXPECT_EQ(out.size(), 1u);
    send(read, 100);
    EXPECT_EQ(out.size(), RawReadReplyLength(4));
    // Quiet for longer than the quiet time: a raw frame is no longer heard.
    send(read, 2200);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(controller.LineRate(2200), gktsim::Controller::kTextRate);

    // A text request right after the fast mode is answered at once.
    send("\r", 2300); // ends the garbage the raw frame left
    send("FPRG\r", 2400);
    send(read, 2500);
    EXPECT_EQ(out.size(), RawReadReplyLength(4));
    send("21DF\r", 2600);
    EXPECT_EQ(out.size(), 23u);
    EXPECT_EQ(controller.Count("identify"), 1u);
}

TEST(ControllerModel, ShortRepliesCountDownAndDisconnectCutsTheLine) {
    Rig rig;
    rig.controller.faults.shortReplies = 1;
    EXPECT_TRUE(rig.Ask({0x21}, 23).empty());
    EXPECT_EQ(rig.Ask({0x21}, 23).size(), 10u);
    EXPECT_EQ(rig.controller.Log()[0].fault, "short");

    rig.controller.faults.disconnectAfter = 3;
    EXPECT_EQ(rig.Ask({0x21}, 23).size(), 10u); // the third request is still answered
    EXPECT_TRUE(rig.port.DeviceLost());
    EXPECT_TRUE(rig.Ask({0x21}, 23).empty());
}

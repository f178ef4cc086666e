// The voice memory transfer against the controller model in its fast mode:
// program with and without verification, read, compare, cancel, refused and
// unanswered chunks, identification.

#include "common/linktexts.h"
#include "simulator/controller.h"
#include "simulator/simulatedport.h"
#include "voice/core/voicetransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace voice;
using gktlink::StatusColour;
using gktlink::TransferMode;
using gktlink::TransferOutcome;

namespace {

// A Line is one status message with its colour. The defaulted == lets whole vectors of lines be
// compared in one check.
struct Line {
    std::string text;
    StatusColour colour;
    bool operator==(const Line&) const = default;
};

// gtest prints failing Lines as the quoted text followed by the colour name.
std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << '"' << l.text << "\" "
              << (l.colour == StatusColour::Red    ? "red"
                  : l.colour == StatusColour::Blue ? "blue"
                                                   : "normal");
}

// Recorder keeps every status line and firmware id in order, plus the latest progress maximum and
// position (-1 until set). onProgress lets a test act at a chosen position while the transfer
// runs.
struct Recorder : linktexts::TextStatus {
    std::vector<Line> lines;
    std::vector<std::string> firmware;
    int progressMax = -1;
    int progress = -1;
    std::function<void(int)> onProgress;
    void SetStatus(const std::string& text, StatusColour colour) override { lines.push_back({text, colour}); }
    void SetProgressMax(int max) override { progressMax = max; }
    void SetProgress(int position) override {
        progress = position;
        if (onProgress)
            onProgress(position);
    }
    void SetFirmwareId(const std::string& id) override { firmware.push_back(id); }
};

// Passes everything to another port and keeps every frame written, so that
// requests the model does not take in (it drops raw frames once it has left
// its fast mode after a quiet line) are seen too.
struct WatchingPort : gktlink::Port {
    // The wrapper holds a reference to the inner port, which must outlive it.
    explicit WatchingPort(gktlink::Port& inner) : inner(inner) {}
    gktlink::Port& inner;
    std::vector<std::vector<uint8_t>> written;
    // Every call on the line in order: "baud 4800", "clear", "write 246 @115200"
    // ("write FPRG @4800" for the text request), "read 7 @115200".
    std::vector<std::string> ops;
    gktlink::OpenError Open(const std::string& name) override { return inner.Open(name); }
    void Close() override { inner.Close(); }
    bool Connected() const override { return inner.Connected(); }
    std::string Name() const override { return inner.Name(); }
    void ClearQueues() override {
        ops.push_back("clear");
        inner.ClearQueues();
    }
    bool WriteAll(const uint8_t* data, size_t size) override {
        written.emplace_back(data, data + size);
        const std::string text(data, data + size);
        // The text request is logged by name and binary frames by size, each tagged with the baud
        // rate in force.
        ops.push_back("write " + (text == "FPRG\r" ? std::string("FPRG") : std::to_string(size)) + At());
        return inner.WriteAll(data, size);
    }
    // The timeouts are set on this wrapper, so before each read they are passed on to the inner
    // port. The timeout is treated as base plus per byte, found from the values for 0 and 1 bytes.
    size_t Read(uint8_t* data, size_t size) override {
        ops.push_back("read " + std::to_string(size) + At());
        const int base = ReadTimeoutMs(0);
        const int wbase = WriteTimeoutMs(0);
        inner.SetTimeouts(base, ReadTimeoutMs(1) - base, wbase, WriteTimeoutMs(1) - wbase);
        return inner.Read(data, size);
    }
    void SetBaudRate(int baud) override {
        ops.push_back("baud " + std::to_string(baud));
        inner.SetBaudRate(baud);
    }
    std::string At() const { return " @" + std::to_string(inner.BaudRate()); }
    int BaudRate() const override { return inner.BaudRate(); }
    bool DeviceLost() const override { return inner.DeviceLost(); }
};

// These are the exact status texts and colours the transfer must show.
const Line kIdentifying{"Идентификация...", StatusColour::Normal};
const Line kProgramming{"Программирование голосовых сообщений...", StatusColour::Normal};
const Line kReading{"Чтение голосовых сообщений...", StatusColour::Normal};
const Line kTransferError{"Ошибка передачи данных", StatusColour::Red};
const Line kCancelled{"Передача данных прервана пользователем", StatusColour::Red};

// The fixture puts the controller model behind a simulated port opened as "sim". Events 0, 4, 8
// and so on get phrases of 3000+500k samples, and the image is built, so Program always sends a
// non-empty image.
class VoiceTransfer : public ::testing::Test {
  protected:
    VoiceTransfer() : port(controller) {
        port.Open("sim");
        for (int k = 0; k < kEventCount; k += 4) {
            working.ClearSlot(uint8_t(k));
            for (int i = 0; i < 3000 + 500 * k; ++i)
                working.AddSample(uint8_t(k), int16_t((i * 977 + k) % 20000 - 10000));
        }
        working.BuildImage();
    }

    // working is the image to program, or the target of Read. receive takes the image read back
    // for verification.
    TransferOutcome Run(TransferMode mode) {
        return RunVoiceTransfer(port, status, mode, working, receive, controls);
    }

    // The controller's copy of the voice memory.
    std::vector<uint8_t> ControllerImage() const {
        // The voice image lives in memory2 from kVoiceAddress, and this copies out exactly one
        // image's worth.
        return std::vector<uint8_t>(controller.memory2.begin() + kVoiceAddress,
                                    controller.memory2.begin() + kVoiceAddress + kVoiceImageSize);
    }
    // PutIntoController writes straight into the model's memory, not over the link, to prepare
    // Read and Compare.
    void PutIntoController(const std::vector<uint8_t>& image) {
        std::copy(image.begin(), image.end(), controller.memory2.begin() + kVoiceAddress);
    }
    // Entries filters the model's log by kind, such as "raw-write2" (one entry per chunk, with
    // address and count).
    std::vector<gktsim::LogEntry> Entries(const std::string& kind) const {
        std::vector<gktsim::LogEntry> out;
        for (const auto& e : controller.Log())
            if (e.kind == kind)
                out.push_back(e);
        return out;
    }

    gktsim::Controller controller;
    gktsim::SimulatedPort port;
    VoiceBank working, receive;
    TransferControls controls;
    Recorder status;
};

} // namespace

// The box is cleared before the run, yet verification still happens. The compare choice is shown
// once and frozen once. Progress runs over the 539,648-byte image, and the firmware list starts
// with " " before the identified id.
TEST_F(VoiceTransfer, ProgramWithVerification) {
    int shown = 0, frozen = 0;
    controls.showCompareChoice = [&] { ++shown; };
    controls.freezeCompareChoice = [&] { ++frozen; };
    controls.compareAfterProgramming = false; // a new run checks the box again
    EXPECT_EQ(Run(TransferMode::Program), TransferOutcome::Success);
    EXPECT_EQ(status.lines, (std::vector<Line>{kIdentifying,
                                               kProgramming,
                                               kReading,
                                               {"Программирование завершено успешно", StatusColour::Blue}}));
    EXPECT_EQ(ControllerImage(), working.Image);
    EXPECT_TRUE(receive.SameImage(working));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(frozen, 1);
    EXPECT_EQ(status.progressMax, 539648);
    EXPECT_EQ(status.progress, 539648);
    EXPECT_EQ(status.firmware, (std::vector<std::string>{" ", "QN.01.03"}));
    EXPECT_EQ(port.BaudRate(), 115200);

    // 2,249 chunks each way, 240 bytes from address 1024 on, the last one 128
    // bytes at 540,544.
    for (const char* kind : {"raw-write2", "raw-read2"}) {
        const auto chunks = Entries(kind);
        ASSERT_EQ(chunks.size(), 2249u) << kind;
        EXPECT_EQ(chunks.front().address, 1024u);
        EXPECT_EQ(chunks.front().count, 240u);
        EXPECT_EQ(chunks[1].address, 1264u);
        EXPECT_EQ(chunks.back().address, 540544u);
        EXPECT_EQ(chunks.back().count, 128u);
    }
    // The read-back after programming enters fast mode and identifies only once.
    EXPECT_EQ(controller.Count("fast-mode"), 1u);
    EXPECT_EQ(controller.Count("identify"), 1u);
}

TEST_F(VoiceTransfer, LineSequence) {
    // Identification and "FPRG\r" at 4800 baud; the one character the
    // controller answers is awaited at that rate and dropped; then 115200
    // baud. The read-back after programming awaits one character too, at the
    // fast rate, and sends no second "FPRG\r".
    WatchingPort watch(port);
    EXPECT_EQ(RunVoiceTransfer(watch, status, TransferMode::Program, working, receive, controls),
              TransferOutcome::Success);
    // A 5-byte identify request gets a 23-byte reply. Each 246-byte frame is 240 data bytes plus 6
    // more, and each gets a 7-byte reply.
    const std::vector<std::string> start(watch.ops.begin(), watch.ops.begin() + 13);
    EXPECT_EQ(start,
              (std::vector<std::string>{"baud 4800", "clear", "write 5 @4800", "read 23 @4800", "baud 4800",
                                        "clear", "write FPRG @4800", "read 1 @4800", "baud 115200", "clear",
                                        "write 246 @115200", "read 7 @115200", "clear"}));
    const auto firstRead = std::find(watch.ops.begin(), watch.ops.end(), "write 6 @115200");
    ASSERT_NE(firstRead, watch.ops.end());
    // The last write frame is 134 bytes (128 data bytes plus 6). The read-back then waits for one
    // character, sets 115200 again, clears, and sends a 6-byte read request answered with 246
    // bytes.
    EXPECT_EQ(std::vector<std::string>(firstRead - 5, firstRead + 2),
              (std::vector<std::string>{"write 134 @115200", "read 7 @115200", "read 1 @115200",
                                        "baud 115200", "clear", "write 6 @115200", "read 246 @115200"}));
    EXPECT_EQ(std::count(watch.ops.begin(), watch.ops.end(), "write FPRG @4800"), 1);
    EXPECT_EQ(std::count(watch.ops.begin(), watch.ops.end(), "write 246 @115200"), 2248);
    EXPECT_EQ(std::count(watch.ops.begin(), watch.ops.end(), "read 246 @115200"), 2248);
    EXPECT_EQ(std::count(watch.ops.begin(), watch.ops.end(), "read 134 @115200"), 1);
}

// 24,000 is the position after 100 chunks of 240 bytes. The box is read only once writing ends, so
// no chunk is read back and the full image still reaches the controller.
TEST_F(VoiceTransfer, ProgramWithoutVerification) {
    // The user unchecks the box while the image is being written.
    status.onProgress = [&](int position) {
        if (position == 240 * 100)
            controls.compareAfterProgramming = false;
    };
    EXPECT_EQ(Run(TransferMode::Program), TransferOutcome::Success);
    EXPECT_EQ(status.lines,
              (std::vector<Line>{kIdentifying,
                                 kProgramming,
                                 {"Программирование завершено без проверки", StatusColour::Blue}}));
    EXPECT_EQ(ControllerImage(), working.Image);
    EXPECT_EQ(controller.Count("raw-read2"), 0u);
}

// Only command 0x02, the read request, is corrupted. The written image is intact, but the
// read-back differs, giving Mismatch.
TEST_F(VoiceTransfer, VerificationFindsDifferences) {
    controller.faults.corruptData = true;
    controller.faults.onlyCommand = 0x02;
    EXPECT_EQ(Run(TransferMode::Program), TransferOutcome::Mismatch);
    EXPECT_EQ(status.lines.back(), (Line{"Ошибка, найдены несоответствия в данных", StatusColour::Red}));
}

// The controller holds another bank with one phrase in event 30. After Read, working matches it
// and slot 0, which working had filled, comes back empty. Nothing is written.
TEST_F(VoiceTransfer, Read) {
    VoiceBank other;
    other.ClearSlot(30);
    for (int i = 0; i < 9999; ++i)
        other.AddSample(30, int16_t(i * 3));
    other.BuildImage();
    PutIntoController(other.Image);
    EXPECT_EQ(Run(TransferMode::Read), TransferOutcome::Success);
    EXPECT_EQ(
        status.lines,
        (std::vector<Line>{kIdentifying, kReading, {"Голосовые сообщения считаны", StatusColour::Blue}}));
    EXPECT_TRUE(working.SameImage(other));
    working.ParseImage();
    EXPECT_EQ(working.Slots[30].Data, other.Slots[30].Data);
    EXPECT_EQ(working.Slots[0].Count, 0u);
    EXPECT_EQ(controller.Count("raw-write2"), 0u);
}

TEST_F(VoiceTransfer, CompareEqualAndDifferent) {
    PutIntoController(working.Image);
    EXPECT_EQ(Run(TransferMode::Compare), TransferOutcome::Success);
    EXPECT_EQ(status.lines,
              (std::vector<Line>{
                  kIdentifying, kReading, {"Сообщеня контроллера аналогичны текущим", StatusColour::Blue}}));
    const auto before = working.Image;
    // The very last byte of the image differs.
    controller.memory2[kVoiceAddress + kVoiceImageSize - 1] ^= 0x40;
    status.lines.clear();
    EXPECT_EQ(Run(TransferMode::Compare), TransferOutcome::Different);
    EXPECT_EQ(status.lines.back(), (Line{"Сообщеня контроллера отличаются от текущих", StatusColour::Red}));
    // A Compare that finds differences leaves the working image as it was.
    EXPECT_EQ(working.Image, before);
}

// The cancel is set before the run starts, yet one 240-byte chunk goes out before the transfer
// stops.
TEST_F(VoiceTransfer, CancelDuringIdentificationStopsAfterTheFirstChunk) {
    controls.cancel.Cancel();
    EXPECT_EQ(Run(TransferMode::Program), TransferOutcome::Cancelled);
    EXPECT_EQ(status.lines, (std::vector<Line>{kIdentifying, kProgramming, kCancelled}));
    EXPECT_EQ(controller.Count("raw-write2"), 1u);
    EXPECT_EQ(status.progress, 240);
}

// The cancel comes at 500 chunks (120,000 bytes), and exactly 500 read chunks are requested. The
// data read so far never reaches the working image.
TEST_F(VoiceTransfer, CancelDuringReadLeavesTheWorkingImage) {
    PutIntoController(std::vector<uint8_t>(kVoiceImageSize, 0x33));
    const auto before = working.Image;
    status.onProgress = [&](int position) {
        if (position == 240 * 500)
            controls.cancel.Cancel();
    };
    EXPECT_EQ(Run(TransferMode::Read), TransferOutcome::Cancelled);
    EXPECT_EQ(status.lines.back(), kCancelled);
    EXPECT_EQ(controller.Count("raw-read2"), 500u);
    EXPECT_EQ(working.Image, before);
}

// The first chunk gets a complete reply that refuses it. Since it is not sent again, one chunk is
// logged and progress stays at 0.
TEST_F(VoiceTransfer, RefusedChunk) {
    controller.faults.refuseStatus = 3;
    controller.faults.refuseMemory = 2;
    EXPECT_EQ(Run(TransferMode::Program), TransferOutcome::LinkFailed);
    EXPECT_EQ(status.lines, (std::vector<Line>{kIdentifying, kProgramming, kTransferError}));
    // A whole reply is not asked for again, whatever it says.
    EXPECT_EQ(controller.Count("raw-write2"), 1u);
    EXPECT_EQ(status.progress, 0);
}

// Each case uses a fresh controller so the fault does not carry over. Frames are picked by command
// code (0x12 writing, 0x02 reading) and their addresses decoded from bytes 1 to 3, little-endian.
// Two chunks succeed (progress 480). The third chunk, at 1504 = 1024 + 2 × 240, is then sent 5
// times when writing or 3 times when reading.
TEST_F(VoiceTransfer, UnansweredChunkIsSentFiveTimesWhenWritingAndThreeWhenReading) {
    struct Case {
        TransferMode mode;
        uint8_t code;
        size_t attempts;
    };
    for (const Case& c : {Case{TransferMode::Program, 0x12, 5}, Case{TransferMode::Read, 0x02, 3}}) {
        gktsim::Controller fresh;
        fresh.faults.failChunk = 3; // the third chunk gets no reply
        gktsim::SimulatedPort line(fresh);
        line.Open("sim");
        WatchingPort watch(line);
        Recorder rec;
        EXPECT_EQ(RunVoiceTransfer(watch, rec, c.mode, working, receive, controls),
                  TransferOutcome::LinkFailed);
        EXPECT_EQ(rec.lines.back(), kTransferError) << int(c.code);
        std::vector<uint32_t> addresses;
        for (const auto& f : watch.written)
            if (f.size() >= 6 && f[0] == c.code)
                addresses.push_back(f[1] | f[2] << 8 | f[3] << 16);
        std::vector<uint32_t> expected = {1024, 1264};
        expected.resize(2 + c.attempts, 1504);
        EXPECT_EQ(addresses, expected) << int(c.code);
        EXPECT_EQ(rec.progress, 480) << int(c.code);
    }
}

// With the port closed, the run stops before any traffic: one red line, no compare choice and an
// empty controller log.
TEST_F(VoiceTransfer, PortNotOpen) {
    port.Close();
    int shown = 0;
    controls.showCompareChoice = [&] { ++shown; };
    EXPECT_EQ(Run(TransferMode::Program), TransferOutcome::PortNotOpen);
    EXPECT_EQ(status.lines, (std::vector<Line>{{"Указанный COM порт не найден", StatusColour::Red}}));
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(controller.Log().empty());
}

TEST_F(VoiceTransfer, Identification) {
    struct Case {
        const char* id;
        bool accepted;
    };
    // An accepted id may still end in Different against the model's memory, so only LinkFailed is
    // ruled out. Ids with the space moved or a changed version are refused.
    const Case cases[] = {{" K.01.00", true}, {" E.03.03", true},  {"PV.01.00", true},
                          {"QN.02.03", true}, {"QN.01.04", false}, {"K.01.00 ", false}};
    for (const Case& c : cases) {
        controller.firmwareId = c.id;
        status.lines.clear();
        status.firmware.clear();
        const auto r = Run(TransferMode::Compare);
        if (c.accepted) {
            EXPECT_NE(r, TransferOutcome::LinkFailed) << c.id;
        } else {
            EXPECT_EQ(r, TransferOutcome::LinkFailed) << c.id;
            EXPECT_EQ(
                status.lines.back(),
                (Line{std::string("Контроллер версии ") + c.id + " не поддерживается", StatusColour::Red}));
        }
        // Every id is reported, whether it is accepted or not.
        EXPECT_EQ(status.firmware.back(), c.id);
    }
    // With no reply to identification, the message names the port, "sim".
    controller.faults.noReply = true;
    status.lines.clear();
    EXPECT_EQ(Run(TransferMode::Read), TransferOutcome::LinkFailed);
    EXPECT_EQ(status.lines,
              (std::vector<Line>{kIdentifying, {"Контроллер не найден на sim", StatusColour::Red}}));
}

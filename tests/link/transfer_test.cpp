// The configuration transfer (program, read, compare) against the controller
// model, in-process.

#include "configurator/core/configtransfer.h"
#include "configurator/core/firmware.h"
#include "configurator/core/layout.h"
#include "configurator/core/modemeeprom.h"
#include "link/exchange.h"
#include "simulator/simulatedport.h"
#include "tests/support/recordingstatus.h"
#include "voice/core/voicetransfer.h"

#include <gtest/gtest.h>

using namespace config;
using gktlink::StatusColour;
using gktlink::TransferMode;
using gktlink::TransferOutcome;

namespace {

ConfigImage TestImage() {
    ConfigImage image;
    ClearAll(image);
    SetDefaultsAll(image);
    // Something in every block, so a block swapped or lost shows.
    for (size_t i = 0; i < kBlockSize; i += 7) {
        image.names[i] = uint8_t(i);
        image.keys[i] = uint8_t(255 - i);
    }
    image.settings[200] = 0x12;
    Modemeeprom::ClearConnectionTypes(image.connections);
    return image;
}

struct Rig {
    gktsim::Controller controller;
    gktsim::SimulatedPort port{controller};
    RecordingStatus status;
    Rig() { port.Open("COM2"); }
    TransferOutcome Run(TransferMode mode, ConfigImage& image,
                        const gktlink::CancelToken& cancel = gktlink::NeverCancelled()) {
        return RunConfigurationTransfer(mode, image, port, status, cancel);
    }
};

std::vector<std::string> ProgramTexts() {
    std::vector<std::string> t = {"Идентификация..."};
    for (int k = 1; k <= 4; ++k) {
        t.push_back("Программирование [" + std::to_string(k) + "-й блок] ...");
        t.push_back("Чтение конфигурации [" + std::to_string(k) + "-й блок] ...");
    }
    t.push_back("Программирование завершено успешно");
    return t;
}

} // namespace

// The simulated controller logs every frame it receives, so the test checks the whole exchange: 1
// identification, 77 writes, 8 reads and 1 end-programming, 87 entries in all. It also checks the
// status texts and the controller memory.
TEST(ConfigurationTransfer, ProgramSendsExactlyItsFrames) {
    Rig rig;
    ConfigImage image = TestImage();
    image.settings[109] = 0x77;
    // The image is passed by reference: a program run may change it, as the byte-109 check below
    // shows.
    ASSERT_EQ(rig.Run(TransferMode::Program, image), TransferOutcome::Success);
    EXPECT_EQ(rig.status.Texts(), ProgramTexts());
    EXPECT_EQ(rig.status.LastColour(), StatusColour::Blue);
    // Program clears byte 109 of the caller's image, even though 0x77 was set above. That byte
    // belongs to the controller (see the next test).
    EXPECT_EQ(image.settings[109], 0);
    // No firmwareId is set on this controller, so this is the identifier the simulated controller
    // reports by default.
    EXPECT_EQ(rig.status.firmwareIds.back(), "QN.01.03");

    const auto& log = rig.controller.Log();
    EXPECT_EQ(rig.controller.Count("identify"), 1u);
    // There are three blocks of 19 writes each in memory 1 (57), and one block of 20 writes in
    // memory 2.
    EXPECT_EQ(rig.controller.Count("write1"), 57u);
    EXPECT_EQ(rig.controller.Count("write2"), 20u);
    EXPECT_EQ(rig.controller.Count("read1") + rig.controller.Count("read2"), 8u);
    ASSERT_EQ(rig.controller.Count("end-programming"), 1u);
    EXPECT_EQ(log.back().text, "36CA\r");
    EXPECT_EQ(log.size(), 1u + 77 + 8 + 1);
    // Order and chunks: per block, its writes (14 or 13 bytes, the rest last)
    // at consecutive addresses, then its two reads of 255 and 1.
    size_t i = 1;
    // Blocks 1–3 sit in memory 1 at 0, 256 and 512. Block 4 sits at 512 in memory 2, so its base
    // repeats 512.
    const uint32_t base[4] = {0, 256, 512, 512};
    for (int k = 0; k < 4; ++k) {
        const bool second = k == 3;
        // With 14-byte chunks, 18 full chunks cover 252 bytes and the 19th carries the last 4.
        // With 13-byte chunks, 19 cover 247 and the 20th carries 9.
        const size_t chunk = second ? 13 : 14, chunks = second ? 20 : 19;
        for (size_t c = 0; c < chunks; ++c, ++i) {
            EXPECT_EQ(log[i].kind, second ? "write2" : "write1");
            EXPECT_EQ(log[i].address, base[k] + c * chunk);
            // This is the last-chunk rule traced above: for block 1, c = 18 gives 256 - 18*14 = 4.
            EXPECT_EQ(log[i].count, c + 1 < chunks ? chunk : 256 - (chunks - 1) * chunk);
        }
        for (size_t n : {size_t(255), size_t(1)}) {
            EXPECT_EQ(log[i].kind, second ? "read2" : "read1");
            // The 255-byte read starts at the block base, and the 1-byte read fetches its last
            // byte at base + 255.
            EXPECT_EQ(log[i].address, base[k] + (n == 1 ? 255 : 0));
            EXPECT_EQ(log[i].count, n);
            ++i;
        }
    }
    // names[7] was set to 7 by TestImage, and names is block 2 at memory 1 offset 256. keys[7] is
    // 255 - 7 = 248, and keys is block 4 at memory 2 offset 512.
    EXPECT_EQ(rig.controller.memory1[256 + 7], 7);
    EXPECT_EQ(rig.controller.memory2[512 + 7], 248);
}

TEST(ConfigurationTransfer, ProgramThenCompareAndReadGiveTheImageBack) {
    Rig rig;
    const ConfigImage original = TestImage();
    ConfigImage image = original;
    ASSERT_EQ(rig.Run(TransferMode::Program, image), TransferOutcome::Success);
    // After programming, the controller holds its own nonzero value at byte 109, not the 0 the
    // image sent.
    const uint8_t owned = rig.controller.memory1[109];
    EXPECT_NE(owned, 0); // the controller's own value

    rig.controller.ClearLog();
    ConfigImage compared = original;
    // Compare is given the untouched original, so byte 109 may differ from the controller's value
    // without a difference being reported.
    EXPECT_EQ(rig.Run(TransferMode::Compare, compared), TransferOutcome::Success);
    EXPECT_EQ(rig.status.Last(), "Конфигурация контроллера соответствует текущей");
    EXPECT_EQ(rig.status.LastColour(), StatusColour::Blue);
    EXPECT_EQ(rig.controller.Count("identify"), 1u);
    EXPECT_EQ(rig.controller.Count("read1") + rig.controller.Count("read2"), 8u);
    // There are 9 entries: the identification and the 8 block reads. A compare sends no writes and
    // no end-programming.
    EXPECT_EQ(rig.controller.Log().size(), 9u);

    ConfigImage read;
    ClearAll(read);
    EXPECT_EQ(rig.Run(TransferMode::Read, read), TransferOutcome::Success);
    EXPECT_EQ(rig.status.Last(), "Конфигурация считана");
    // A read brings the controller's own byte into the image. Equality with the original therefore
    // holds only after that byte is put back.
    EXPECT_EQ(read.settings[109], owned);
    read.settings[109] = original.settings[109];
    EXPECT_TRUE(read == original);
    const std::vector<std::string> readTexts = {"Идентификация...",      "Чтение [1-й блок] ...",
                                                "Чтение [2-й блок] ...", "Чтение [3-й блок] ...",
                                                "Чтение [4-й блок] ...", "Конфигурация считана"};
    const auto texts = rig.status.Texts();
    // The status recorder keeps the texts of all three runs, so only the last six belong to this
    // read.
    EXPECT_EQ(std::vector<std::string>(texts.end() - 6, texts.end()), readTexts);
}

TEST(ConfigurationTransfer, CompareIgnoresOnlyTheControllerOwnedByte) {
    Rig rig;
    ConfigImage image = TestImage();
    ASSERT_EQ(rig.Run(TransferMode::Program, image), TransferOutcome::Success);

    ConfigImage other = TestImage();
    other.settings[109] = 0x99;
    EXPECT_EQ(rig.Run(TransferMode::Compare, other), TransferOutcome::Success);
    // Compare, like Program, zeroes byte 109 of the caller's image. The 0x99 set above is not
    // counted as a difference.
    EXPECT_EQ(other.settings[109], 0);

    rig.controller.ClearLog();
    // names is block 2, so flipping one bit of byte 3 makes that block differ.
    other.names[3] ^= 1;
    EXPECT_EQ(rig.Run(TransferMode::Compare, other), TransferOutcome::Different);
    EXPECT_EQ(rig.status.Last(), "Конфигурация контроллера отличается от текущей");
    EXPECT_EQ(rig.status.LastColour(), StatusColour::Red);
    // Blocks 1 and 2 take two reads each, 4 in all. The compare ends at the first differing block.
    EXPECT_EQ(rig.controller.Count("read1"), 4u); // blocks 3 and 4 not read
    EXPECT_EQ(rig.controller.Count("read2"), 0u);
}

TEST(ConfigurationTransfer, Failures) {
    struct Case {
        const char* what;
        std::function<void(Rig&)> setUp;
        TransferOutcome outcome;
        std::string message;
        size_t writes; // write requests the controller saw
    };
    // The write counts follow from the frame layout: 58 is memory 1's 57 writes plus the first
    // write to memory 2. Corrupted read-back stops after block 1's 19 writes. For failChunk, data
    // frames are numbered from 1 with the identification left out (see
    // FailedReadLeavesTheImageAsItWas). Block 1 takes 19 writes and 2 reads, so chunk 30 is block
    // 2's ninth write, giving 19 + 8 good writes plus 3 requests for the failing one. With
    // disconnectAfter = 10, the identification and 9 writes are all the controller sees.
    const Case cases[] = {
        {"port closed", [](Rig& r) { r.port.Close(); }, TransferOutcome::PortNotOpen,
         "Указанный COM порт не найден", 0},
        // A port that is there but was refused is not called "not found".
        {"port refused",
         [](Rig& r) {
             // A refused open reports the path and the dialout group rather than the "not found"
             // text.
             r.port.FailOpen(gktlink::OpenError::PermissionDenied);
             r.port.Open("/dev/gkt-refused-port");
         },
         TransferOutcome::PortNotOpen,
         "Нет доступа к порту /dev/gkt-refused-port: пользователь должен состоять в группе dialout (sudo "
         "usermod -aG "
         "dialout $USER), затем войти в систему заново",
         0},
        {"port busy, then missing",
         [](Rig& r) {
             // Only the latest open failure decides the message. The busy port opened first is
             // reported as not found once the second open finds no port.
             r.port.FailOpen(gktlink::OpenError::Busy);
             r.port.Open("/dev/ttyUSB0");
             r.port.FailOpen(gktlink::OpenError::NoSuchPort);
             r.port.Open("/dev/ttyUSB0");
         },
         TransferOutcome::PortNotOpen, "Указанный COM порт не найден", 0},
        {"no controller", [](Rig& r) { r.controller.faults.noReply = true; }, TransferOutcome::LinkFailed,
         "Контроллер не найден на COM2", 0},
        {"short identification", [](Rig& r) { r.controller.faults.shortReplies = -1; },
         TransferOutcome::LinkFailed, "Контроллер не найден на COM2", 0},
        {"refused identifier", [](Rig& r) { r.controller.firmwareId = " E.02.03"; },
         TransferOutcome::LinkFailed, "Контроллер версии  E.02.03 не поддерживается", 0},
        {"bad checksum on writes",
         [](Rig& r) {
             // The fault is limited to write frames, so identification passes and the run ends
             // with the first write seen.
             r.controller.faults.badChecksum = true;
             r.controller.faults.onlyCommand = 0x11;
         },
         TransferOutcome::LinkFailed, "Ошибка передачи данных", 1},
        {"wrong echo on reads",
         [](Rig& r) {
             // The echo fault hits only reads, so block 1's 19 writes all reach the controller
             // before its first read-back fails.
             r.controller.faults.wrongEcho = true;
             r.controller.faults.onlyCommand = 0x01;
         },
         TransferOutcome::LinkFailed, "Ошибка передачи данных", 19},
        {"memory 2 refuses", [](Rig& r) { r.controller.faults = {.refuseStatus = 5, .refuseMemory = 2}; },
         TransferOutcome::LinkFailed, "Ошибка передачи данных, код ошибки 5", 58},
        {"corrupted read-back", [](Rig& r) { r.controller.faults.corruptData = true; },
         TransferOutcome::Mismatch, "Ошибка в конфигурации контроллера", 19},
        {"chunk 30 fails", [](Rig& r) { r.controller.faults.failChunk = 30; }, TransferOutcome::LinkFailed,
         "Ошибка передачи данных", 19 + 3 + 8},
        {"vanishes", [](Rig& r) { r.controller.faults.disconnectAfter = 10; }, TransferOutcome::LinkFailed,
         "Ошибка передачи данных", 9},
    };
    // Each case gets a fresh Rig, so faults, the log and status never carry over between cases. No
    // failure may reach end-programming.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        c.setUp(rig);
        ConfigImage image = TestImage();
        EXPECT_EQ(rig.Run(TransferMode::Program, image), c.outcome);
        EXPECT_EQ(rig.status.Last(), c.message);
        EXPECT_EQ(rig.status.LastColour(), StatusColour::Red);
        EXPECT_EQ(rig.controller.Count("write1") + rig.controller.Count("write2"), c.writes);
        EXPECT_EQ(rig.controller.Count("end-programming"), 0u);
    }
}

TEST(ConfigurationTransfer, VanishingControllerEndsQuickly) {
    Rig rig;
    rig.controller.faults.disconnectAfter = 10;
    ConfigImage image = TestImage();
    EXPECT_EQ(rig.Run(TransferMode::Program, image), TransferOutcome::LinkFailed);
    // The port notices the controller is gone. NowMs below is the simulated clock, not wall time.
    EXPECT_TRUE(rig.port.DeviceLost());
    // No three attempts against a dead line: the flush and one exchange's worth.
    EXPECT_LT(rig.port.NowMs(), 2000);
}

TEST(ConfigurationTransfer, FailedReadLeavesTheImageAsItWas) {
    Rig rig;
    // Filling the first 768 bytes of memory 1 with 0x33 makes blocks 1–3 differ from a cleared
    // image. Any partial copy of blocks 1 and 2 into the image would then show.
    std::fill(rig.controller.memory1.begin(), rig.controller.memory1.begin() + 768, 0x33);
    rig.controller.faults.failChunk = 5; // the first chunk of block 3
    ConfigImage image;
    ClearAll(image);
    const ConfigImage before = image;
    EXPECT_EQ(rig.Run(TransferMode::Read, image), TransferOutcome::LinkFailed);
    EXPECT_EQ(rig.status.Last(), "Ошибка передачи данных1");
    // Blocks 1 and 2 were read successfully before the failure, yet the caller's image must stay
    // exactly as it was.
    EXPECT_TRUE(image == before);
}

TEST(ConfigurationTransfer, TerminateStopsTheRun) {
    Rig rig;
    ConfigImage image = TestImage();
    gktlink::CancelToken cancel;
    int chunks = 0;
    // Progress callbacks with position 0 are not counted. The ninth positive one cancels the run.
    rig.status.onProgress = [&](int position) {
        if (position > 0 && ++chunks == 9)
            cancel.Cancel();
    };
    EXPECT_EQ(rig.Run(TransferMode::Program, image, cancel), TransferOutcome::Cancelled);
    // Cancellation lands within block 1, before its 19 writes complete, and the run never sends
    // end-programming.
    EXPECT_LT(rig.controller.Count("write1"), 19u);
    EXPECT_EQ(rig.controller.Count("end-programming"), 0u);
}

TEST(ConfigurationTransfer, ReadRightAfterAVoiceRunFindsTheControllerOnItsSecondAttempt) {
    Rig rig;
    const uint8_t fprg[] = {'F', 'P', 'R', 'G', '\r'};
    // This sends the frame a voice run ends with and consumes its one-byte reply. The port is then
    // dropped back to 4800 baud while the controller stays fast.
    ASSERT_TRUE(rig.port.WriteAll(fprg, sizeof fprg));
    uint8_t one = 0;
    EXPECT_EQ(rig.port.Read(&one, 1), 1u);
    rig.port.SetBaudRate(4800);
    // The controller is still at 115200 baud: the first identification
    // request is noise to it and ends its fast mode; the second is answered.
    ConfigImage image;
    ClearAll(image);
    EXPECT_EQ(rig.Run(TransferMode::Read, image), TransferOutcome::Success);
    // The first request is only noise to the controller, so the log holds a single identification.
    EXPECT_EQ(rig.controller.Count("identify"), 1u);
}

TEST(ConfigurationTransfer, ProgramWithABackupReadsAndKeepsTheControllersConfigurationFirst) {
    // What the controller held before: another configuration.
    Rig rig;
    ConfigImage old = TestImage();
    old.names[3] = 0x5A;
    // old is passed by reference, so this run also zeroes its byte 109. The comparison at the end
    // relies on that.
    ASSERT_EQ(rig.Run(TransferMode::Program, old), TransferOutcome::Success);
    const auto memory1 = rig.controller.memory1;
    rig.controller.ClearLog();
    // Resetting the recorder leaves only the backup run's texts to check.
    rig.status = RecordingStatus{};

    std::vector<ControllerImage> kept;
    ProgramBackup backup;
    // The callback receives the controller's full copy and firmware identifier. Returning true
    // lets programming go on.
    backup.keep = [&](const ControllerImage& copy, const std::string& firmware) {
        EXPECT_EQ(firmware, "QN.01.03");
        kept.push_back(copy);
        // Kept before the first write.
        EXPECT_EQ(rig.controller.Count("write1") + rig.controller.Count("write2"), 0u);
        return true;
    };
    ConfigImage image = TestImage();
    ASSERT_EQ(RunConfigurationTransfer(TransferMode::Program, image, rig.port, rig.status,
                                       gktlink::NeverCancelled(), nullptr, &backup),
              TransferOutcome::Success);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].blocks, kAllBlocks);
    EXPECT_EQ(kept[0].image.names[3], 0x5A);
    EXPECT_EQ(kept[0].image.settings[109], memory1[109]); // the controller's own byte, as it keeps it
    kept[0].image.settings[109] = 0;
    // With the controller's byte zeroed as Program zeroed old's, the kept copy equals what was
    // written first.
    EXPECT_TRUE(kept[0].image == old);
    EXPECT_EQ(rig.controller.Count("identify"), 1u);
    // There are 16 reads: 8 to take the backup and 8 to verify the new writes.
    EXPECT_EQ(rig.controller.Count("read1") + rig.controller.Count("read2"), 16u);
    std::vector<std::string> texts = {"Идентификация..."};
    for (int k = 1; k <= 4; ++k)
        texts.push_back("Чтение [" + std::to_string(k) + "-й блок] ...");
    const auto program = ProgramTexts();
    // Identification happens once, so the program texts join the backup texts without their own
    // first entry.
    texts.insert(texts.end(), program.begin() + 1, program.end());
    EXPECT_EQ(rig.status.Texts(), texts);
    // Afterwards the controller holds the new image, not the backed-up one.
    EXPECT_EQ(rig.controller.memory1[256 + 3], image.names[3]);
}

TEST(ConfigurationTransfer, ABackupNotReadOrNotKeptWritesNothing) {
    struct Case {
        const char* what;
        bool fault;
        bool keep;
        std::string message;
    };
    const Case cases[] = {
        {"the copy cannot be kept", false, false,
         "Не удалось сохранить копию конфигурации контроллера. Программирование не начато"},
        {"a block of the copy cannot be read", true, true, "Ошибка передачи данных"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        if (c.fault) {
            // The bad checksum hits only block 4's reads, so the backup fails after three good
            // blocks, before keep is ever called.
            rig.controller.faults.badChecksum = true;
            rig.controller.faults.onlyCommand = 0x02; // the reads of memory 2: the fourth block
        }
        bool asked = false;
        ProgramBackup backup;
        // The comma expression records that keep was asked, then returns the case's answer.
        // Returning false must stop the run before any write.
        backup.keep = [&](const ControllerImage&, const std::string&) { return asked = true, c.keep; };
        ConfigImage image = TestImage();
        EXPECT_EQ(RunConfigurationTransfer(TransferMode::Program, image, rig.port, rig.status,
                                           gktlink::NeverCancelled(), nullptr, &backup),
                  TransferOutcome::LinkFailed);
        EXPECT_EQ(rig.status.Last(), c.message);
        // keep runs only when all four blocks were read.
        EXPECT_EQ(asked, !c.fault);
        EXPECT_EQ(rig.controller.Count("write1") + rig.controller.Count("write2"), 0u);
        EXPECT_EQ(rig.controller.Count("end-programming"), 0u);
    }
}

// Each program hands its own list of firmware to the identification.
TEST(IdentifyController, EachProgramHasItsList) {
    struct Case {
        const char* firmware;
        bool configurator;
        bool voice;
    };
    // Each row gives whether the configurator's list and the voice list accept the identifier. The
    // three QN/WT entries pass both, the E, K and PV entries pass only the voice list, and
    // QN.01.04 passes neither.
    const Case cases[] = {
        {"QN.01.03", true, true},  {"QN.02.03", true, true},  {"WT.01.00", true, true},
        {" E.02.03", false, true}, {" E.03.03", false, true}, {" K.01.00", false, true},
        {" K.02.00", false, true}, {"PV.01.00", false, true}, {"QN.01.04", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        // A fresh controller, port and status are made for each list, so one identification cannot
        // affect the other.
        for (const bool configurator : {true, false}) {
            gktsim::Controller controller;
            controller.firmwareId = c.firmware;
            gktsim::SimulatedPort port(controller);
            port.Open("COM2");
            RecordingStatus status;
            const auto accepted = configurator ? std::span<const std::string_view>(kConfiguratorFirmware)
                                               : std::span<const std::string_view>(voice::kVoiceFirmware);
            // Only an Ok result counts as accepted. Any other LinkResult is compared as false.
            EXPECT_EQ(gktlink::IdentifyController(port, accepted, status) == gktlink::LinkResult::Ok,
                      configurator ? c.configurator : c.voice);
        }
    }
}

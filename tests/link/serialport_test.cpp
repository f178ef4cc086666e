// SerialPort on pseudo-terminals: opening errors, time-outs, a whole transfer
// through a real line, and a device that vanishes.

#include "common/portname.h"
#include "common/portsettings.h"
#include "common/porttexts.h"
#include "configurator/core/configtransfer.h"
#include "link/exchange.h"
#include "link/serialport.h"
#include "link/tracingport.h"
#include "simulator/ptyfront.h"
#include "tests/support/configimages.h"
#include "tests/support/recordingstatus.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace gktlink;

namespace {

// The model on a pseudo-terminal, served by a thread for the test's life.
struct PtyRig {
    gktsim::Controller controller;
    gktsim::PtyFront front;
    std::atomic<bool> stop{false};
    std::thread thread;
    explicit PtyRig(bool pace = false) : front(controller, pace) {}
    void Start() {
        std::string error;
        ASSERT_TRUE(front.Open(error)) << error;
        thread = std::thread([this] { front.Run(stop); });
    }
    ~PtyRig() {
        stop = true;
        if (thread.joinable())
            thread.join();
    }
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

TEST(OpenError, ErrnoMapping) {
    const std::pair<int, OpenError> cases[] = {
        {ENOENT, OpenError::NoSuchPort},      {ENODEV, OpenError::NoSuchPort},
        {ENXIO, OpenError::NoSuchPort},       {EACCES, OpenError::PermissionDenied},
        {EPERM, OpenError::PermissionDenied}, {EBUSY, OpenError::Busy},
        {ENOTTY, OpenError::NotSerialPort},   {EIO, OpenError::Other},
    };
    for (const auto& [error, expected] : cases)
        EXPECT_EQ(OpenErrorFromErrno(error), expected) << error;
}

TEST(OpenError, MessagesTellTheCasesApart) {
    const porttexts::Environment plain;
    const std::string missing = porttexts::OpenErrorText(OpenError::NoSuchPort, "COM2", plain);
    EXPECT_NE(missing.find("COM2 (/dev/ttyS1)"), std::string::npos);
    EXPECT_NE(missing.find("не существует"), std::string::npos);
    const std::string denied = porttexts::OpenErrorText(OpenError::PermissionDenied, "/dev/ttyUSB0", plain);
    EXPECT_NE(denied.find("/dev/ttyUSB0"), std::string::npos);
    EXPECT_NE(denied.find("dialout"), std::string::npos);
    EXPECT_NE(porttexts::OpenErrorText(OpenError::Busy, "/dev/ttyUSB0", plain).find("занят"),
              std::string::npos);
    EXPECT_NE(porttexts::OpenErrorText(OpenError::NotSerialPort, "/dev/null", plain).find("не является"),
              std::string::npos);
    EXPECT_EQ(porttexts::OpenErrorText(OpenError::None, "COM1", plain), "");
}

// Each cause brings its own advice and only its own: brltty to a missing
// port, ModemManager to a busy one, the device's real group to a refusal.
TEST(OpenError, PitfallsToldWhereTheyHappen) {
    porttexts::Environment brltty, modemManager, uucp, all;
    brltty.brlttyInstalled = all.brlttyInstalled = true;
    modemManager.modemManagerRunning = all.modemManagerRunning = true;
    uucp.deviceGroup = all.deviceGroup = "uucp";
    struct Case {
        const char* name;
        OpenError error;
        const porttexts::Environment* environment;
        std::vector<std::string> has, hasNot;
    };
    const Case cases[] = {
        {"missing, brltty",
         OpenError::NoSuchPort,
         &brltty,
         {"не существует", "brltty", "systemctl mask"},
         {"ModemManager"}},
        {"missing, nothing",
         OpenError::NoSuchPort,
         &modemManager,
         {"не существует"},
         {"brltty", "ModemManager"}},
        {"missing, all", OpenError::NoSuchPort, &all, {"brltty"}, {"ModemManager", "uucp"}},
        {"busy, ModemManager",
         OpenError::Busy,
         &modemManager,
         {"занят", "ModemManager", "ID_MM_DEVICE_IGNORE"},
         {"brltty"}},
        {"busy, all", OpenError::Busy, &all, {"ModemManager"}, {"brltty", "uucp"}},
        {"busy, nothing", OpenError::Busy, &brltty, {"занят"}, {"ModemManager", "brltty"}},
        {"denied, uucp",
         OpenError::PermissionDenied,
         &all,
         {"группе uucp", "usermod -aG uucp", "войти в систему заново"},
         {"dialout", "brltty", "ModemManager", "не найден", "не существует"}},
    };
    for (const Case& c : cases) {
        const std::string text = porttexts::OpenErrorText(c.error, "/dev/ttyUSB0", *c.environment);
        for (const auto& part : c.has)
            EXPECT_NE(text.find(part), std::string::npos) << c.name << ": " << text;
        for (const auto& part : c.hasNot)
            EXPECT_EQ(text.find(part), std::string::npos) << c.name << ": " << text;
    }
    EXPECT_NE(porttexts::DeviceLostText("/dev/ttyUSB0", brltty).find("brltty"), std::string::npos);
    EXPECT_EQ(porttexts::DeviceLostText("/dev/ttyUSB0", modemManager).find("brltty"), std::string::npos);
}

// The environment read from a tree the test builds: an installed brltty, a
// running ModemManager, and the group that owns the device.
TEST(OpenError, ProbeReadsTheSystem) {
    char pattern[] = "/tmp/gkt-probe-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path base = pattern;
    const porttexts::ProbeRoots roots{(base / "root").string(), (base / "proc").string()};
    const std::string device = (base / "ttyUSB0").string();
    std::ofstream(device).put('\n');
    auto write = [](const std::filesystem::path& file, const char* text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    };
    write(base / "proc/1/comm", "systemd\n");
    write(base / "proc/self/comm", "ModemManager\n"); // not a process number
    porttexts::Environment found = porttexts::Probe(device, roots);
    EXPECT_FALSE(found.brlttyInstalled);
    EXPECT_FALSE(found.modemManagerRunning);
    const group* own = ::getgrgid(::getegid());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(found.deviceGroup, own->gr_name);

    write(base / "root/usr/bin/brltty", "");
    write(base / "proc/812/comm", "ModemManager\n");
    const group* uucp = ::getgrnam("uucp");
    const bool chowned = uucp != nullptr && ::chown(device.c_str(), uid_t(-1), uucp->gr_gid) == 0;
    found = porttexts::Probe(device, roots);
    EXPECT_TRUE(found.brlttyInstalled);
    EXPECT_TRUE(found.modemManagerRunning);
    if (chowned) {
        EXPECT_EQ(found.deviceGroup, "uucp");
    }
    // Made a moment ago: within ModemManager's probing after plugging.
    EXPECT_GE(found.deviceAgeSeconds, 0);
    EXPECT_LT(found.deviceAgeSeconds, porttexts::kModemManagerProbeSeconds);
    std::filesystem::remove_all(base);
}

// A transfer that got no valid reply tells its own text unchanged, then, on
// the next line, ModemManager's probing when ModemManager runs and the
// adapter appeared moments ago; nothing else adds a line.
TEST(OpenError, GarbageJustAfterPluggingNamesModemManager) {
    porttexts::Environment fresh, old, freshWithoutModemManager, unknownAge;
    fresh.modemManagerRunning = old.modemManagerRunning = unknownAge.modemManagerRunning = true;
    fresh.brlttyInstalled = freshWithoutModemManager.brlttyInstalled = true;
    fresh.deviceAgeSeconds = freshWithoutModemManager.deviceAgeSeconds = 3;
    old.deviceAgeSeconds = 600;
    const std::string failure = "Контроллер не найден на ttyUSB0";
    for (const auto* environment : {&fresh, &old, &freshWithoutModemManager, &unknownAge}) {
        RecordingStatus recorded;
        porttexts::TransferReports reports(recorded);
        reports.SetStatus(failure, gktlink::StatusColour::Red);
        reports.LinkFailed(*environment);
        const std::string last = recorded.Texts().back();
        EXPECT_EQ(recorded.lines.back().colour, gktlink::StatusColour::Red);
        if (environment != &fresh) {
            EXPECT_EQ(recorded.Texts().size(), 1u);
            continue;
        }
        ASSERT_EQ(recorded.Texts().size(), 2u);
        EXPECT_EQ(last.substr(0, failure.size() + 1), failure + "\n");
        EXPECT_NE(last.find("ModemManager"), std::string::npos) << last;
        EXPECT_NE(last.find("ID_MM_DEVICE_IGNORE"), std::string::npos) << last;
        EXPECT_EQ(last.find("brltty"), std::string::npos) << last;
    }
}

TEST(SerialPort, OpeningErrors) {
    SerialPort port;
    EXPECT_EQ(port.Open("/dev/no-such-gkt-port"), OpenError::NoSuchPort);
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(port.Open("/dev/null"), OpenError::NotSerialPort);
    EXPECT_FALSE(port.Connected());

    PtyRig rig;
    rig.Start();
    SerialPort first, second;
    ASSERT_EQ(first.Open(rig.front.SlavePath()), OpenError::None);
    EXPECT_EQ(second.Open(rig.front.SlavePath()), OpenError::Busy);
    first.Close();
    EXPECT_EQ(second.Open(rig.front.SlavePath()), OpenError::None);
}

TEST(SerialPort, PermissionDenied) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may open any device; the errno mapping is tested above";
    PtyRig rig;
    rig.Start();
    ASSERT_EQ(::chmod(rig.front.SlavePath().c_str(), 0), 0);
    SerialPort port;
    EXPECT_EQ(port.Open(rig.front.SlavePath()), OpenError::PermissionDenied);
}

TEST(SerialPort, ReadEndsAtItsTimeOut) {
    PtyRig rig;
    rig.controller.faults.noReply = true;
    rig.Start();
    SerialPort port;
    ASSERT_EQ(port.Open(rig.front.SlavePath()), OpenError::None);
    port.SetTimeouts(100, 5, 200, 15);
    const auto start = std::chrono::steady_clock::now();
    uint8_t buf[10];
    EXPECT_EQ(port.Read(buf, 10), 0u);
    const double s = Seconds(start);
    EXPECT_GE(s, 0.14);
    EXPECT_LT(s, 3.0); // generous: a loaded machine is slow, a hang is endless
    EXPECT_FALSE(port.DeviceLost());
}

TEST(SerialPort, ProgramAndCompareThroughAPseudoTerminalWithTrace) {
    PtyRig rig;
    rig.Start();
    SerialPort serial;
    std::FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    TracingPort port(serial, trace);
    ASSERT_EQ(port.Open(rig.front.SlavePath()), OpenError::None);
    EXPECT_EQ(serial.BaudRate(), 4800);

    config::ConfigImage image = testsupport::FactoryImage();
    RecordingStatus status;
    EXPECT_EQ(config::RunConfigurationTransfer(gktlink::TransferMode::Program, image, port, status),
              gktlink::TransferOutcome::Success)
        << status.Last();
    // Clearing the queues of a pseudo-terminal also drops what the other end
    // has not read yet; the window's 1.5 s hold gives the end-of-programming
    // command the time it needs, a short pause does it here.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(config::RunConfigurationTransfer(gktlink::TransferMode::Compare, image, port, status),
              gktlink::TransferOutcome::Success)
        << status.Last();
    port.Close();
    rig.stop = true;
    rig.thread.join();
    EXPECT_EQ(rig.controller.Count("identify"), 2u);
    EXPECT_EQ(rig.controller.Count("write1") + rig.controller.Count("write2"), 77u);
    EXPECT_EQ(rig.controller.Count("end-programming"), 1u);

    std::rewind(trace);
    std::string text;
    char line[2048];
    while (std::fgets(line, sizeof line, trace))
        text += line;
    std::fclose(trace);
    EXPECT_NE(text.find("> 32 31 44 46 0D\n"), std::string::npos);  // "21DF\r"
    EXPECT_NE(text.find("> 33 36 43 41 0D\n"), std::string::npos);  // "36CA\r"
    EXPECT_NE(text.find("(0 of 15, time-out)"), std::string::npos); // the flush
    EXPECT_NE(text.find(" 0D (23 of 23)\n"), std::string::npos);    // an identification reply
}

TEST(SerialPort, ControllerVanishingMidTransferEndsQuickly) {
    PtyRig rig;
    rig.controller.faults.disconnectAfter = 12;
    rig.Start();
    SerialPort port;
    ASSERT_EQ(port.Open(rig.front.SlavePath()), OpenError::None);
    config::ConfigImage image;
    config::ClearAll(image);
    RecordingStatus status;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(config::RunConfigurationTransfer(gktlink::TransferMode::Program, image, port, status),
              gktlink::TransferOutcome::LinkFailed);
    EXPECT_LT(Seconds(start), 5.0);
    EXPECT_EQ(status.Last(), "Ошибка передачи данных");
    EXPECT_TRUE(port.DeviceLost());
    uint8_t b;
    EXPECT_FALSE(port.WriteAll(&b, 1));
}

TEST(SerialPort, FastModeNeedsTheFastRate) {
    PtyRig rig;
    rig.Start();
    SerialPort port;
    ASSERT_EQ(port.Open(rig.front.SlavePath()), OpenError::None);
    port.SetTimeouts(200, 5, 300, 15);
    std::lock_guard lock(port.Lock());
    auto enterFastMode = [&] {
        port.SetBaudRate(4800);
        port.ClearQueues();
        ASSERT_TRUE(
            port.WriteAll(reinterpret_cast<const uint8_t*>(kFastModeRequest), kFastModeRequestLength));
        uint8_t one;
        EXPECT_EQ(port.Read(&one, 1), 1u);
    };
    enterFastMode();

    uint8_t frame[kMaxRawFrame], reply[kMaxRawFrame];
    const uint8_t data[3] = {1, 2, 3};
    // Still at 4800 baud: the controller hears noise, says nothing and
    // leaves the fast mode.
    size_t n = BuildRawWrite2(frame, 1024, data, 3);
    ASSERT_TRUE(port.WriteAll(frame, n));
    EXPECT_EQ(port.Read(reply, kRawWriteReplyLength), 0u);

    enterFastMode();
    port.SetBaudRate(115200);
    ASSERT_TRUE(port.WriteAll(frame, n));
    EXPECT_TRUE(RawWriteReplyGood(reply, port.Read(reply, kRawWriteReplyLength), 1024, 3));
    n = BuildRawRead2(frame, 1024, 3);
    ASSERT_TRUE(port.WriteAll(frame, n));
    EXPECT_TRUE(RawReadReplyGood(reply, port.Read(reply, RawReadReplyLength(3)), 1024, 3));
    EXPECT_EQ(reply[5], 1);
    EXPECT_EQ(reply[7], 3);
}

// A pseudo-terminal under a fixed link name whose other end closes while the
// port is idle, as an adapter pulled out: the port counts as not open without
// any exchange, keeps its name, and opens again once a device is back under
// that name.
TEST(SerialPort, IdleHangUpCountsAsNotOpenAndTheNameOpensAgain) {
    const std::string link = testing::TempDir() + "gkt-lost-" + std::to_string(::getpid());
    auto makePty = [&link]() {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        EXPECT_EQ(::grantpt(master), 0);
        EXPECT_EQ(::unlockpt(master), 0);
        ::unlink(link.c_str());
        EXPECT_EQ(::symlink(::ptsname(master), link.c_str()), 0);
        return master;
    };
    int master = makePty();
    SerialPort port;
    ASSERT_EQ(port.Open(link), OpenError::None);
    EXPECT_TRUE(port.Connected());
    EXPECT_TRUE(port.Connected()); // looking does not disturb an idle port
    ::close(master);
    EXPECT_FALSE(port.Connected());
    EXPECT_TRUE(port.DeviceLost());
    EXPECT_EQ(port.Name(), link);
    uint8_t b = 0;
    EXPECT_FALSE(port.WriteAll(&b, 1));

    master = makePty();
    port.Close();
    ASSERT_EQ(port.Open(port.Name()), OpenError::None);
    EXPECT_TRUE(port.Connected());
    EXPECT_FALSE(port.DeviceLost());
    ASSERT_TRUE(port.WriteAll(reinterpret_cast<const uint8_t*>("x"), 1));
    char got = 0;
    EXPECT_EQ(::read(master, &got, 1), 1);
    EXPECT_EQ(got, 'x');
    port.Close();
    ::close(master);
    ::unlink(link.c_str());
}

namespace {

// A bare pseudo-terminal pair: the master end stays with the test.
struct Pty {
    int master = -1;
    std::string slave;
    Pty() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            slave = ::ptsname(master);
    }
    ~Pty() {
        if (master >= 0)
            ::close(master);
    }
};

} // namespace

// A pseudo-terminal knows no low-latency request: the port opens and works
// as before, and says the request was not taken.
TEST(SerialPort, LowLatencyRefusalIsTolerated) {
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    SerialPort port;
    ASSERT_EQ(port.Open(pty.slave), OpenError::None);
    EXPECT_EQ(port.LowLatencyState(), LowLatency::Unsupported);
    const uint8_t byte = 0x5A;
    std::lock_guard lock(port.Lock());
    EXPECT_TRUE(port.WriteAll(&byte, 1));
    uint8_t got = 0;
    EXPECT_EQ(::read(pty.master, &got, 1), 1);
    EXPECT_EQ(got, byte);
}

// A stable link kept in the settings file finds the adapter again after a
// replug gave it another kernel name (the link switched to another device).
TEST(SerialPort, StableLinkKeptInSettingsReopensAfterTheDeviceMoved) {
    Pty before, after;
    ASSERT_FALSE(before.slave.empty());
    ASSERT_FALSE(after.slave.empty());
    char pattern[] = "/tmp/gkt-byid-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    const std::string link = (dir / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0").string();
    const std::string settings = (dir / "port.cfg").string();
    const portsettings::Format format{"TEST SETTINGS", 0x12345678};
    std::filesystem::create_symlink(before.slave, link);

    SerialPort port;
    ASSERT_EQ(port.Open(link), OpenError::None);
    EXPECT_EQ(portname::ShortName(port.Name()), before.slave.substr(5));
    ASSERT_EQ(portsettings::Write(format, settings, port.Name()), 0);
    port.Close();

    std::filesystem::remove(link);
    std::filesystem::create_symlink(after.slave, link);
    std::string kept;
    ASSERT_EQ(portsettings::Read(format, settings, kept), 0);
    EXPECT_EQ(kept, link);
    ASSERT_EQ(port.Open(kept), OpenError::None);
    EXPECT_EQ(portname::ShortName(port.Name()), after.slave.substr(5));
    const uint8_t byte = 0xA5;
    {
        std::lock_guard lock(port.Lock());
        EXPECT_TRUE(port.WriteAll(&byte, 1));
    }
    uint8_t got = 0;
    EXPECT_EQ(::read(after.master, &got, 1), 1);
    EXPECT_EQ(got, byte);
    port.Close();
    std::filesystem::remove_all(dir);
}

// The exchange log keeps the newest lines within its bound and counts the
// ones it dropped; a line longer than the bound still stays, alone.
TEST(ExchangeLog, KeepsTheNewestLinesWithinItsBound) {
    ExchangeLog log(100);
    for (int i = 10; i < 60; ++i)
        log.Append("line " + std::to_string(i)); // 8 bytes with its line end
    EXPECT_EQ(log.Bytes(), 96u);
    EXPECT_EQ(log.Dropped(), 38u);
    const std::string text = log.Text();
    EXPECT_EQ(text.rfind("line 48\nline 49\n", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 8), "line 59\n");
    log.Append(std::string(300, 'x'));
    EXPECT_EQ(log.Text(), std::string(300, 'x') + "\n");
    EXPECT_EQ(log.Dropped(), 50u);
}

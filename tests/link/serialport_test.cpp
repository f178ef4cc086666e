// SerialPort on pseudo-terminals: opening errors, time-outs, a whole transfer
// through a real line, and a device that vanishes.

#include "configurator/core/configtransfer.h"
#include "link/exchange.h"
#include "link/serialport.h"
#include "link/tracingport.h"
#include "simulator/ptyfront.h"
#include "tests/support/recordingstatus.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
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
    const std::string missing = OpenErrorText(OpenError::NoSuchPort, "COM2");
    EXPECT_NE(missing.find("COM2 (/dev/ttyS1)"), std::string::npos);
    EXPECT_NE(missing.find("не существует"), std::string::npos);
    const std::string denied = OpenErrorText(OpenError::PermissionDenied, "/dev/ttyUSB0");
    EXPECT_NE(denied.find("/dev/ttyUSB0"), std::string::npos);
    EXPECT_NE(denied.find("dialout"), std::string::npos);
    EXPECT_NE(OpenErrorText(OpenError::Busy, "/dev/ttyUSB0").find("занят"), std::string::npos);
    EXPECT_NE(OpenErrorText(OpenError::NotSerialPort, "/dev/null").find("не является"), std::string::npos);
    EXPECT_EQ(OpenErrorText(OpenError::None, "COM1"), "");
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

    config::ConfigImage image;
    config::ClearAll(image);
    config::SetDefaultsAll(image);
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

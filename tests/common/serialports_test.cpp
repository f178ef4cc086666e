// The port list from a sysfs and /dev tree built by the test: an FTDI
// adapter, a CH340 adapter and a built-in UART, with udev's by-id links.

#include "common/portname.h"
#include "common/serialports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Ends the text with a newline, as sysfs attribute files do, and creates any missing folders.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text << "\n";
}

// Any existing link is removed first, so the same path can be pointed at another device to
// simulate a replug.
void Link(const fs::path& target, const fs::path& link) {
    fs::create_directories(link.parent_path());
    fs::remove(link);
    fs::create_symlink(target, link);
}

class FakeTree : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/gkt-ports-XXXXXX";
        // mkdtemp replaces the XXXXXX in place. An ASSERT failing in SetUp skips the test body.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        base_ = pattern;
        // The roots point the scan at this fake tree instead of the real /sys and /dev.
        roots_.sys = (base_ / "sys").string();
        roots_.dev = (base_ / "dev").string();
        const fs::path sys = roots_.sys, dev = roots_.dev;
        const fs::path pci = sys / "devices/pci0000:00/0000:00:14.0";

        // FTDI: the USB device names itself; the port has a latency timer.
        const fs::path ftdi = pci / "usb1/1-1";
        Write(ftdi / "idVendor", "0403");
        Write(ftdi / "idProduct", "6001");
        Write(ftdi / "manufacturer", "FTDI");
        Write(ftdi / "product", "FT232R USB UART");
        Write(ftdi / "serial", "A50285BI");
        const fs::path ftdiPort = ftdi / "1-1:1.0/ttyUSB0";
        Write(ftdiPort / "latency_timer", "16");
        fs::create_directories(sys / "bus/usb-serial/drivers/ftdi_sio");
        // The driver is named by the last component of the driver link's target: ftdi_sio.
        Link(sys / "bus/usb-serial/drivers/ftdi_sio", ftdiPort / "driver");
        // The class entry's device link ties the port name to its folder, which sits inside the
        // USB device folder that holds the maker, model and serial files.
        Link(ftdiPort, sys / "class/tty/ttyUSB0/device");

        // CH340: no maker, no serial number, no latency timer.
        const fs::path ch = pci / "usb1/1-2";
        // No manufacturer file is written. The maker "QinHeng" expected later therefore has to
        // come from the vendor and product ids.
        Write(ch / "idVendor", "1a86");
        Write(ch / "idProduct", "7523");
        Write(ch / "product", "USB Serial");
        const fs::path chPort = ch / "1-2:1.0/ttyUSB1";
        fs::create_directories(sys / "bus/usb-serial/drivers/ch341-uart");
        Link(sys / "bus/usb-serial/drivers/ch341-uart", chPort / "driver");
        Link(chPort, sys / "class/tty/ttyUSB1/device");

        // A built-in UART, and an empty UART slot and a console that are no ports.
        const fs::path uart = sys / "devices/pnp0/00:01";
        fs::create_directories(sys / "bus/pnp/drivers/serial");
        Link(sys / "bus/pnp/drivers/serial", uart / "driver");
        Link(uart, sys / "class/tty/ttyS0/device");
        // ttyS10 with type 0, and tty0 with no device link, are both missing from the three listed
        // ports.
        Write(sys / "class/tty/ttyS0/type", "4");
        const fs::path slot = sys / "devices/platform/serial8250";
        fs::create_directories(slot);
        Link(slot, sys / "class/tty/ttyS10/device");
        Write(sys / "class/tty/ttyS10/type", "0");
        fs::create_directories(sys / "class/tty/tty0");

        // The device nodes are plain files. ttyUSB3 exists here only for the replug test and has
        // no sysfs entry until then.
        for (const char* name : {"ttyUSB0", "ttyUSB1", "ttyUSB3", "ttyS0"})
            Write(dev / name, "");
        ftdiById_ = dev / "serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
        // These are relative links, as udev makes them, resolved from the by-id folder:
        // ../../ttyUSB0 is dev/ttyUSB0.
        Link("../../ttyUSB0", ftdiById_);
        Link("../../ttyUSB1", dev / "serial/by-id/usb-1a86_USB_Serial-if00-port0");
    }
    void TearDown() override { fs::remove_all(base_); }

    fs::path base_;
    fs::path ftdiById_;
    serialports::Roots roots_;
};

} // namespace

TEST_F(FakeTree, ListsEachPortWithWhatTheSystemKnows) {
    const auto ports = serialports::ListPorts(roots_);
    // Expected in kernel-name order: ttyS0, then ttyUSB0, then ttyUSB1.
    ASSERT_EQ(ports.size(), 3u);
    struct Expected {
        const char* kernelName;
        std::string stablePath;
        const char* driver;
        const char* maker;
        const char* model;
        const char* serial;
        int latency;
    };
    // A latency of -1 means the port has no latency timer.
    const Expected expected[] = {
        {"ttyS0", "", "serial", "", "", "", -1},
        {"ttyUSB0", ftdiById_.string(), "ftdi_sio", "FTDI", "FT232R USB UART", "A50285BI", 16},
        {"ttyUSB1", roots_.dev + "/serial/by-id/usb-1a86_USB_Serial-if00-port0", "ch341-uart", "QinHeng",
         "USB Serial", "", -1},
    };
    for (size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(expected[i].kernelName);
        EXPECT_EQ(ports[i].kernelName, expected[i].kernelName);
        EXPECT_EQ(ports[i].devicePath, roots_.dev + "/" + expected[i].kernelName);
        EXPECT_EQ(ports[i].stablePath, expected[i].stablePath);
        EXPECT_EQ(ports[i].driver, expected[i].driver);
        EXPECT_EQ(ports[i].maker, expected[i].maker);
        EXPECT_EQ(ports[i].model, expected[i].model);
        EXPECT_EQ(ports[i].serial, expected[i].serial);
        EXPECT_EQ(ports[i].latencyTimerMs, expected[i].latency);
    }
    // The settings keep the stable name where there is one.
    EXPECT_EQ(serialports::PathToKeep(ports[0]), roots_.dev + "/ttyS0");
    EXPECT_EQ(serialports::PathToKeep(ports[1]), ftdiById_.string());
}

TEST_F(FakeTree, LabelsNameTheAdapterAndASlowLatencyTimerOnce) {
    const auto ports = serialports::ListPorts(roots_);
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(serialports::Label(ports[0]), roots_.dev + "/ttyS0");
    EXPECT_EQ(serialports::Label(ports[2]), "USB Serial (QinHeng) — " + roots_.dev + "/ttyUSB1");
    const std::string ftdi = serialports::Label(ports[1]);
    // An rfind at position 0 that returns 0 checks that the label starts with this prefix, which
    // the latency note in brackets follows.
    EXPECT_EQ(ftdi.rfind("FT232R USB UART (FTDI, A50285BI) — " + roots_.dev + "/ttyUSB0 [", 0), 0u) << ftdi;
    EXPECT_NE(ftdi.find("задержка адаптера 16 мс"), std::string::npos);
    // The hint gives the real system path, not one under roots_.sys.
    EXPECT_NE(ftdi.find("/sys/bus/usb-serial/devices/ttyUSB0/latency_timer"), std::string::npos);
    // A search starting after the first occurrence must find nothing, so the note appears only
    // once.
    EXPECT_EQ(ftdi.find("задержка адаптера", ftdi.find("задержка адаптера") + 1), std::string::npos);

    // At 1 ms (the driver took the low-latency request) nothing is said.
    auto fast = ports[1];
    // At 16 ms the label adds a note. At 1 ms it adds none.
    fast.latencyTimerMs = 1;
    EXPECT_EQ(serialports::Label(fast).find("задержка"), std::string::npos);
}

TEST_F(FakeTree, DescribeFollowsAStableNameToTheDeviceBehindIt) {
    auto port = serialports::Describe(ftdiById_.string(), roots_);
    ASSERT_TRUE(port);
    EXPECT_EQ(port->kernelName, "ttyUSB0");
    EXPECT_EQ(port->serial, "A50285BI");

    // Replugged under another number: udev points the same name elsewhere.
    Link(roots_.sys + "/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/ttyUSB0",
         roots_.sys + "/class/tty/ttyUSB3/device");
    Link("../../ttyUSB3", ftdiById_);
    port = serialports::Describe(ftdiById_.string(), roots_);
    ASSERT_TRUE(port);
    EXPECT_EQ(port->kernelName, "ttyUSB3");
    EXPECT_EQ(port->stablePath, ftdiById_.string());
    // The link resolves to a path outside /dev, so the full path comes back instead of a bare
    // device name.
    EXPECT_EQ(portname::ShortName(ftdiById_.string()), (base_ / "dev/ttyUSB3").string());

    EXPECT_FALSE(serialports::Describe(roots_.dev + "/ttyUSB9", roots_));
    EXPECT_FALSE(serialports::Describe("COM5", roots_)); // ttyS4: no such port in this tree
}

TEST(ShortName, NamesThePortByItsDevice) {
    EXPECT_EQ(portname::ShortName("COM2"), "COM2");
    // The "/dev/" prefix is stripped even when the device does not exist.
    EXPECT_EQ(portname::ShortName("/dev/ttyUSB7"), "ttyUSB7"); // missing, yet short
    EXPECT_EQ(portname::ShortName("/dev/null"), "null");
    // A path outside /dev that resolves to nothing is returned unchanged.
    EXPECT_EQ(portname::ShortName("/tmp/gkt-no-such-link"), "/tmp/gkt-no-such-link");
}

// The settings file "DORIzuv.cfg" and its port-name tail.

#include "common/portname.h"
#include "configurator/core/settingsfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace config;
namespace fs = std::filesystem;

namespace {

// The 17-byte fixed part: a 12-character header, the port byte at offset 12, then the magic, least
// significant byte first, at offsets 13 to 16.
std::string Fixed(int port, uint32_t magic = 0x20B84285) {
    std::string b = "[DORIzuvCfg]";
    b += char(port);
    for (int i = 0; i < 4; ++i)
        b += char((magic >> (8 * i)) & 0xFF);
    return b;
}

// A folder for each process id, removed with all its contents when the Dir is destroyed. Write
// truncates the file each time, so no case sees the bytes of the one before.
struct Dir {
    fs::path path = fs::temp_directory_path() / ("cfg-test-" + std::to_string(::getpid()));
    Dir() { fs::create_directories(path); }
    ~Dir() { fs::remove_all(path); }
    std::string Write(const std::string& bytes) const {
        const std::string p = (path / "DORIzuv.cfg").string();
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
        return p;
    }
};

} // namespace

// Result 0 means the file was read, 1 means it failed. The port byte sets "COMn" only for 1 to 8.
// A tail after the fixed part wins over the port byte only when the magic is right and the
// "\0PORT" marker is there. A tail cut short is ignored.
TEST(SettingsFile, ReadTable) {
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        const char* port;
    };
    const std::vector<Case> cases = {
        {"port 5", Fixed(5), 0, "COM5"},
        {"port 1", Fixed(1), 0, "COM1"},
        {"port 8", Fixed(8), 0, "COM8"},
        {"port 5, wrong magic", Fixed(5, 0x20B84286), 1, "COM5"}, // set before the magic is read
        {"port 0", Fixed(0), 0, "keep"},
        {"port 9", Fixed(9), 0, "keep"},
        {"empty", "", 1, "keep"},
        {"13 bytes", Fixed(3).substr(0, 13), 1, "COM3"},
        {"16 bytes", Fixed(3).substr(0, 16), 1, "COM3"},
        {"wrong header", "[DORIzuvCfG]" + Fixed(4).substr(12), 1, "keep"},
        {"bytes after 16 ignored", Fixed(6) + "garbage", 0, "COM6"},
        {"tail", Fixed(2) + portname::EncodeTail("/dev/ttyUSB0"), 0, "/dev/ttyUSB0"},
        // The tail byte for byte, as other tools (scripts/run) write it.
        {"tail bytes", Fixed(2) + std::string("\0PORT\x0C/dev/ttyUSB0", 18), 0, "/dev/ttyUSB0"},
        {"tail without its marker", Fixed(2) + std::string("\x0C/dev/ttyUSB0", 13), 0, "COM2"},
        {"tail after a wrong magic", Fixed(2, 1) + portname::EncodeTail("/dev/ttyUSB0"), 1, "COM2"},
        {"cut tail", Fixed(7) + portname::EncodeTail("/dev/ttyUSB0").substr(0, 10), 0, "COM7"},
    };
    Dir dir;
    for (const Case& c : cases) {
        // "keep" shows whether the reader touched the port at all.
        std::string port = "keep";
        EXPECT_EQ(ReadSettingsFile(dir.Write(c.bytes), port), c.result) << c.what;
        EXPECT_EQ(port, c.port) << c.what;
    }
    // A missing file fails and leaves the port as it was.
    std::string port = "keep";
    EXPECT_EQ(ReadSettingsFile((dir.path / "missing.cfg").string(), port), 1);
    EXPECT_EQ(port, "keep");
}

// The port byte holds the COM number only for names that read as COM1 to COM8, and 2 for anything
// else, such as "COM10", "com3" or a device path; the tail always holds the full name.
TEST(SettingsFile, WriteTable) {
    struct Case {
        const char* port;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"COM5", Fixed(5) + portname::EncodeTail("COM5")},
        {"COM2", Fixed(2) + portname::EncodeTail("COM2")},
        {"COM10", Fixed(2) + portname::EncodeTail("COM10")},
        {"com3", Fixed(2) + portname::EncodeTail("com3")},
        {"/dev/ttyUSB0", Fixed(2) + portname::EncodeTail("/dev/ttyUSB0")},
    };
    Dir dir;
    const std::string path = (dir.path / "DORIzuv.cfg").string();
    for (const Case& c : cases) {
        ASSERT_EQ(WriteSettingsFile(path, c.port), 0) << c.port;
        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(bytes, c.expected) << c.port;
        // The magic sits at offsets 13 to 16, the "\0PORT" marker at 17 and the name's length at
        // 22.
        EXPECT_EQ(bytes.substr(13, 4), "\x85\x42\xB8\x20");
        EXPECT_EQ(bytes.substr(17, 5), std::string("\0PORT", 5));
        EXPECT_EQ(uint8_t(bytes[22]), std::string(c.port).size());
        // Reading the file back must give the exact name that was written.
        std::string back;
        EXPECT_EQ(ReadSettingsFile(path, back), 0);
        EXPECT_EQ(back, c.port);
    }
    // Writing into a folder that does not exist fails with 1.
    EXPECT_EQ(WriteSettingsFile((dir.path / "none" / "x.cfg").string(), "COM1"), 1);
}

// COM1 to COM8 map to /dev/ttyS0 to /dev/ttyS7, and other names come back unchanged. ComNumber
// gives no number for COM0 or COM10.
TEST(PortName, DevicePaths) {
    EXPECT_EQ(portname::DevicePath("COM1"), "/dev/ttyS0");
    EXPECT_EQ(portname::DevicePath("COM2"), "/dev/ttyS1");
    EXPECT_EQ(portname::DevicePath("COM8"), "/dev/ttyS7");
    EXPECT_EQ(portname::DevicePath("COM9"), "COM9");
    EXPECT_EQ(portname::DevicePath("/dev/pts/3"), "/dev/pts/3");
    EXPECT_FALSE(portname::ComNumber("COM10"));
    EXPECT_FALSE(portname::ComNumber("COM0"));
    EXPECT_EQ(portname::ComNumber("COM4"), 4);
}

// Voice files, the settings file "vkl.cfg" and the working directory.

#include "common/portname.h"
#include "voice/core/settingsfile.h"
#include "voice/core/voicefile.h"
#include "wavfixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace voice;
using wavfixture::ReadAll;
using wavfixture::TempDir;

namespace {

// Every slot k gets 100+k samples of a ramp with slope 13(k+1). All entries and phrases are then
// non-empty and differ from slot to slot, and the image is built at the end.
void FillAll(VoiceBank& b) {
    for (int k = 0; k < kSlotCount; ++k) {
        b.ClearSlot(uint8_t(k));
        for (int i = 0; i < 100 + k; ++i)
            b.AddSample(uint8_t(k), int16_t(i * (k + 1) * 13));
    }
    b.BuildImage();
}

} // namespace

TEST(VoiceFile, EmptySet) {
    TempDir dir("vce-empty");
    VoiceBank b;
    b.BuildImage();
    ASSERT_EQ(SaveVoiceFile(dir.File("e.vce"), b.Image), kVoiceOk);
    const std::string bytes = ReadAll(dir.File("e.vce"));
    // 22 header bytes, the 539,648-byte image and one checksum byte make 539,671. The entry at
    // image offset 234 is the last six bytes before the data area.
    ASSERT_EQ(bytes.size(), 539671u);
    EXPECT_EQ(bytes.substr(0, 22), "[VoiceMessage v.01.00]");
    EXPECT_EQ(bytes.substr(22, 6), std::string("\xF0\0\0\0\0\0", 6));
    EXPECT_EQ(bytes.substr(22 + 234, 6), std::string("\xF0\0\0\0\0\0", 6));
    EXPECT_EQ(bytes.back(), '\0');
}

TEST(VoiceFile, RoundTripOfEverySlot) {
    TempDir dir("vce-rt");
    VoiceBank a;
    FillAll(a);
    ASSERT_EQ(SaveVoiceFile(dir.File("a.vce"), a.Image), kVoiceOk);
    VoiceBank b;
    ASSERT_EQ(LoadVoiceFile(dir.File("a.vce"), b.Image), kVoiceOk);
    EXPECT_TRUE(a.SameImage(b));
    b.ParseImage();
    for (int k = 0; k < kSlotCount; ++k)
        EXPECT_EQ(b.Slots[k].Data, a.Slots[k].Data) << k;
    const std::string bytes = ReadAll(dir.File("a.vce"));
    // The checksum byte is the negation modulo 256 of the XOR of all image bytes. If the XOR were
    // 0x5A, the byte would be 0xA6, and 0x5A + 0xA6 wraps to 0.
    uint8_t sum = 0;
    for (size_t i = 22; i < bytes.size() - 1; ++i)
        sum ^= uint8_t(bytes[i]);
    EXPECT_EQ(uint8_t(sum + uint8_t(bytes.back())), 0);
}

// Each file is loaded into a built empty bank. Whatever the fault, a failed load must leave that
// bank's image equal to an empty one. A flipped image or checksum byte gives kVoiceBadChecksum. A
// wrong header, or a file one byte short, gives kVoiceFailed. Extra bytes after the checksum are
// ignored.
TEST(VoiceFile, BadFilesChangeNothing) {
    TempDir dir("vce-bad");
    VoiceBank a;
    FillAll(a);
    const std::string good = VoiceFileBytes(a.Image);
    auto flipped = [&](size_t at) {
        std::string s = good;
        s[at] ^= 0x01;
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
        int result;
    };
    const std::vector<Case> cases = {
        {"image byte changed", flipped(22 + 1000), kVoiceBadChecksum},
        {"last image byte changed", flipped(22 + kVoiceImageSize - 1), kVoiceBadChecksum},
        {"checksum changed", flipped(good.size() - 1), kVoiceBadChecksum},
        {"header changed", flipped(3), kVoiceFailed},
        {"checksum missing", good.substr(0, 539670), kVoiceFailed},
        {"header only", good.substr(0, 22), kVoiceFailed},
        {"empty", "", kVoiceFailed},
        {"a configuration file", std::string("[GSMControllerConfiguration_v01.00]") + std::string(1028, '\0'),
         kVoiceFailed},
        {"bytes after the checksum", good + "xyz", kVoiceOk},
    };
    for (const Case& c : cases) {
        VoiceBank b;
        b.BuildImage();
        EXPECT_EQ(LoadVoiceFile(dir.Write("x.vce", c.bytes), b.Image), c.result) << c.what;
        EXPECT_EQ(b.SameImage(a), c.result == kVoiceOk) << c.what;
        if (c.result != kVoiceOk) {
            VoiceBank empty;
            empty.BuildImage();
            EXPECT_TRUE(b.SameImage(empty)) << c.what << ": image untouched";
        }
    }
    VoiceBank b;
    // A missing file and a directory path are both refused.
    EXPECT_EQ(LoadVoiceFile(dir.File("missing.vce"), b.Image), kVoiceFailed);
    EXPECT_EQ(LoadVoiceFile(dir.path.string(), b.Image), kVoiceFailed);
}

TEST(VoiceFile, ReadOnlyFilesOpenAndFailedSavesKeepTheOldFile) {
    TempDir dir("vce-ro");
    VoiceBank a;
    FillAll(a);
    const std::string path = dir.File("ro.vce");
    ASSERT_EQ(SaveVoiceFile(path, a.Image), kVoiceOk);
    ::chmod(path.c_str(), 0444);
    VoiceBank b;
    EXPECT_EQ(LoadVoiceFile(path, b.Image), kVoiceOk);
    // Root can write a file whatever its mode bits, so the refused save is only checked for other
    // users.
    if (::geteuid() != 0) {
        VoiceBank empty;
        empty.BuildImage();
        EXPECT_EQ(SaveVoiceFile(path, empty.Image), kVoiceFailed);
        EXPECT_EQ(ReadAll(path), VoiceFileBytes(a.Image));
    }
    VoiceBank c;
    EXPECT_EQ(SaveVoiceFile(dir.File("no/such/dir.vce"), c.Image), kVoiceFailed);
    // A save into a missing directory must leave no file behind: only ro.vce remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

namespace {
// Fixed builds the 16-byte fixed part: the 11-byte "[VokaloCfg]" header, one port-number byte, and
// the 32-bit magic in little-endian order.
std::string Fixed(int port, uint32_t magic = 0x58F5B912) {
    std::string b = "[VokaloCfg]";
    b += char(port);
    for (int i = 0; i < 4; ++i)
        b += char((magic >> (8 * i)) & 0xFF);
    return b;
}
} // namespace

// The port starts as "keep" so that the test sees which reads leave it alone. A wrong magic or a
// file cut inside the magic still sets COMn but returns 1, so the port byte is taken before the
// file is refused. Port bytes 0 and 9 change nothing yet return 0. A tail names the port only
// after a good fixed part, and a cut tail falls back to COMn.
TEST(SettingsFile, ReadTable) {
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        const char* port;
    };
    const std::vector<Case> cases = {
        {"port 5", Fixed(5), 0, "COM5"},
        {"port 8", Fixed(8), 0, "COM8"},
        {"port 5, wrong magic", Fixed(5, 0x58F5B913), 1, "COM5"},
        {"port 0", Fixed(0), 0, "keep"},
        {"port 9", Fixed(9), 0, "keep"},
        {"empty", "", 1, "keep"},
        {"15 bytes", Fixed(3).substr(0, 15), 1, "COM3"},
        {"header only", "[VokaloCfg]", 1, "keep"},
        {"wrong header", "[VokaloCfG]" + Fixed(4).substr(11), 1, "keep"},
        {"the other program's file", "[DORIzuvCfg]" + Fixed(4).substr(11), 1, "keep"},
        {"tail", Fixed(2) + portname::EncodeTail("/dev/ttyUSB0"), 0, "/dev/ttyUSB0"},
        {"tail after a wrong magic", Fixed(2, 1) + portname::EncodeTail("/dev/ttyUSB0"), 1, "COM2"},
        {"cut tail", Fixed(7) + portname::EncodeTail("/dev/ttyUSB0").substr(0, 10), 0, "COM7"},
    };
    TempDir dir("vkl");
    for (const Case& c : cases) {
        std::string port = "keep";
        EXPECT_EQ(ReadSettingsFile(dir.Write("vkl.cfg", c.bytes), port), c.result) << c.what;
        EXPECT_EQ(port, c.port) << c.what;
    }
    std::string port = "keep";
    // A missing file returns 1 and leaves the port untouched.
    EXPECT_EQ(ReadSettingsFile(dir.File("missing.cfg"), port), 1);
}

TEST(SettingsFile, WriteAndReadBack) {
    TempDir dir("vkl-w");
    const std::string path = dir.File("vkl.cfg");
    // COM names and device paths both have to read back unchanged. A device path can only come
    // back through the tail.
    for (const char* name : {"COM5", "COM1", "/dev/ttyUSB0", "/dev/pts/7"}) {
        ASSERT_EQ(WriteSettingsFile(path, name), 0);
        std::string port;
        EXPECT_EQ(ReadSettingsFile(path, port), 0);
        EXPECT_EQ(port, name);
    }
    ASSERT_EQ(WriteSettingsFile(path, "COM5"), 0);
    EXPECT_EQ(ReadAll(path).substr(0, 16), Fixed(5));
    // Bytes 12 to 15 are the default magic, least significant byte first.
    EXPECT_EQ(ReadAll(path).substr(12, 4), std::string("\x12\xB9\xF5\x58"));
    // A port without a number keeps 2 in the fixed part.
    ASSERT_EQ(WriteSettingsFile(path, "/dev/ttyACM0"), 0);
    EXPECT_EQ(ReadAll(path).substr(0, 16), Fixed(2));
    // Writing into a missing directory returns 1.
    EXPECT_EQ(WriteSettingsFile(dir.File("no/dir/vkl.cfg"), "COM3"), 1);
}

TEST(WorkDirTest, IsTheCurrentDirectoryWithASlash) {
    const std::string cwd = std::filesystem::current_path().string();
    // The root directory already ends in a slash, so it is returned as "/" and not "//".
    EXPECT_EQ(WorkDir(), cwd == "/" ? "/" : cwd + "/");
}

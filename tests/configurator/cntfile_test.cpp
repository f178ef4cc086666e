// The configuration file: layout, round trip and every bad file.

#include "configurator/core/cntfile.h"
#include "configurator/core/eeprom.h"
#include "configurator/core/modemeeprom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace config;
namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary folder, named after the process id and the test name, so tests
// do not share files. factory is a cleared and defaulted image; other differs from it in every
// block.
class CntFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("cnt-test-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes anything left by an earlier run under the same name before the folder is created
        // anew.
        fs::remove_all(dir);
        fs::create_directories(dir);
        ClearAll(factory);
        SetDefaultsAll(factory);
        other = factory;
        // There is a change in each of settings, connections, keys and names, so a save that
        // dropped or swapped any block would show in a comparison.
        Eeprom::SetPin(other.settings, "1234    ");
        Modemeeprom::SetPhone(other.connections, 4, "+79161234567      ");
        other.keys[200] = 0x42;
        other.names[250] = 0x13;
    }
    // The folder's mode is reset to 0755 before removal.
    void TearDown() override {
        ::chmod(dir.c_str(), 0755);
        fs::remove_all(dir);
    }
    std::string Path(const char* name) const { return (dir / name).string(); }
    static void WriteBytes(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file as raw bytes, with no line-end translation.
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir;
    ConfigImage factory, other;
};

} // namespace

// The examples agree with a check byte that makes the block's byte sum zero modulo 256: 0x01 +
// 0xFF = 0x100, and 256 × 0x5A = 0x5A00 ends in 0x00.
TEST(CheckByteRule, Examples) {
    uint8_t block[256] = {};
    EXPECT_EQ(CheckByte(block, 256), 0);
    block[17] = 0x01;
    EXPECT_EQ(CheckByte(block, 256), 0xFF);
    uint8_t same[256];
    std::fill(std::begin(same), std::end(same), 0x5A);
    EXPECT_EQ(CheckByte(same, 256), 0);
}

TEST_F(CntFile, LayoutOfASavedFile) {
    ASSERT_EQ(SaveConfiguration(other, Path("a.cnt")), kCntOk);
    const std::string bytes = ReadBytes(Path("a.cnt"));
    // A 35-byte header plus four 256-byte blocks, each followed by one check byte: 35 + 4 × 257 =
    // 1063.
    ASSERT_EQ(bytes.size(), 1063u);
    EXPECT_EQ(bytes.substr(0, 35), "[GSMControllerConfiguration_v01.00]");
    // settings, connections, keys, names, each followed by its check byte
    const std::pair<size_t, const uint8_t*> order[] = {{35, other.settings.data()},
                                                       {292, other.connections.data()},
                                                       {549, other.keys.data()},
                                                       {806, other.names.data()}};
    // The blocks start 257 bytes apart at 35, 292, 549 and 806. Each is followed by CheckByte of
    // its own 256 bytes.
    for (auto [at, block] : order) {
        EXPECT_EQ(std::memcmp(bytes.data() + at, block, 256), 0) << at;
        EXPECT_EQ(uint8_t(bytes[at + 256]), CheckByte(block, 256)) << at;
    }
}

TEST_F(CntFile, RoundTripKeepsEveryByte) {
    for (const ConfigImage* img : {&factory, &other}) {
        ASSERT_EQ(SaveConfiguration(*img, Path("r.cnt")), kCntOk);
        ConfigImage loaded;
        // The target is cleared first, so any byte the load failed to write would show as a
        // mismatch.
        ClearAll(loaded);
        ASSERT_EQ(LoadConfiguration(loaded, Path("r.cnt")), kCntOk);
        EXPECT_TRUE(loaded == *img);
    }
    // Settings bytes 110 to 255 of the factory image stay 0xFF.
    for (int i = 110; i < 256; ++i)
        EXPECT_EQ(factory.settings[size_t(i)], 0xFF);
}

TEST_F(CntFile, BadFilesLeaveTheImageAsItWas) {
    ASSERT_EQ(SaveConfiguration(other, Path("good.cnt")), kCntOk);
    const std::string good = ReadBytes(Path("good.cnt"));

    std::string badHeader = good;
    badHeader[30] = '2'; // another version number
    std::string changedBlock = good;
    changedBlock[292 + 10] ^= 0x01; // connections block, old check byte
    std::string changedNames = good;
    changedNames[806 + 3] ^= 0x40; // last block
    std::string badCheck = good;
    // Byte 291 = 35 + 256 is the settings block's own check byte. The block data is intact, but
    // its check fails.
    badCheck[291] ^= 0x01;

    struct Case {
        const char* name;
        std::string bytes;
        int result;
    };
    // A header mismatch and any file shorter than 1063 bytes, even by one, give kCntFailed. Only a
    // block that does not match its check byte gives kCntBadCheck.
    const std::vector<Case> cases = {
        {"header.cnt", badHeader, kCntFailed},           {"block.cnt", changedBlock, kCntBadCheck},
        {"names.cnt", changedNames, kCntBadCheck},       {"check.cnt", badCheck, kCntBadCheck},
        {"short.cnt", good.substr(0, 1062), kCntFailed}, {"header-only.cnt", good.substr(0, 35), kCntFailed},
        {"tiny.cnt", good.substr(0, 10), kCntFailed},    {"empty.cnt", "", kCntFailed},
    };
    for (const Case& c : cases) {
        WriteBytes(Path(c.name), c.bytes);
        // Each load starts from factory and must leave it untouched when refused, even when only
        // the last block is wrong. The whole file must therefore be checked before any block
        // reaches the image.
        ConfigImage image = factory;
        EXPECT_EQ(LoadConfiguration(image, Path(c.name)), c.result) << c.name;
        EXPECT_TRUE(image == factory) << c.name;
    }
    ConfigImage image = factory;
    // A missing file fails without changing the image.
    EXPECT_EQ(LoadConfiguration(image, Path("missing.cnt")), kCntFailed);
    EXPECT_EQ(LoadConfiguration(image, dir.string()), kCntFailed); // a folder
    EXPECT_TRUE(image == factory);
}

TEST_F(CntFile, LongerAndWriteProtectedFilesLoad) {
    ASSERT_EQ(SaveConfiguration(other, Path("good.cnt")), kCntOk);
    // 100 extra bytes after the last check byte are ignored.
    WriteBytes(Path("long.cnt"), ReadBytes(Path("good.cnt")) + std::string(100, '\x33'));
    ConfigImage image = factory;
    EXPECT_EQ(LoadConfiguration(image, Path("long.cnt")), kCntOk);
    EXPECT_TRUE(image == other);

    ::chmod(Path("good.cnt").c_str(), 0444);
    // A read-only file loads like any other.
    image = factory;
    EXPECT_EQ(LoadConfiguration(image, Path("good.cnt")), kCntOk);
    EXPECT_TRUE(image == other);
}

TEST_F(CntFile, FailedSaveLeavesTheOldFileWhole) {
    ASSERT_EQ(SaveConfiguration(factory, Path("keep.cnt")), kCntOk);
    const std::string before = ReadBytes(Path("keep.cnt"));

    // A write-protected file is not replaced (root may write anyway, so only
    // check when the protection is in force).
    ::chmod(Path("keep.cnt").c_str(), 0444);
    // Only when the protection is in force must the save fail and leave the old bytes in place.
    if (::access(Path("keep.cnt").c_str(), W_OK) != 0) {
        EXPECT_EQ(SaveConfiguration(other, Path("keep.cnt")), kCntFailed);
        EXPECT_EQ(ReadBytes(Path("keep.cnt")), before);
    }
    ::chmod(Path("keep.cnt").c_str(), 0644);

    // A missing parent folder fails, and so does a path that names a folder.
    EXPECT_EQ(SaveConfiguration(other, Path("no-such-folder/x.cnt")), kCntFailed);
    EXPECT_EQ(SaveConfiguration(other, dir.string()), kCntFailed); // a folder as target

    // Nothing but the files written remains in the folder: no temporaries.
    int files = 0;
    // Counts the folder's entries: only keep.cnt may remain after all the failed saves.
    for (const auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
    // Rewrites keep.cnt with the factory image so the save through the link can be seen to change
    // it.
    ASSERT_EQ(SaveConfiguration(factory, Path("keep.cnt")), kCntOk);

    // Through a symbolic link the linked file is replaced and the link stays.
    fs::create_symlink(Path("keep.cnt"), Path("link.cnt"));
    EXPECT_EQ(SaveConfiguration(other, Path("link.cnt")), kCntOk);
    EXPECT_TRUE(fs::is_symlink(Path("link.cnt")));
    // The file behind the link now holds exactly what CntFileBytes produces for other.
    EXPECT_EQ(ReadBytes(Path("keep.cnt")), CntFileBytes(other));

    // A device is never replaced by a file.
    EXPECT_EQ(SaveConfiguration(other, "/dev/null"), kCntFailed);
    // /dev/null is still a character device after the refused save.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(CntFile, SaveKeepsTheModeAndANewFileFollowsTheUmask) {
    // With umask 027 a new file gets 0666 & ~027 = 0640. The previous mask is returned and
    // restored at the end.
    const mode_t mask = ::umask(027);
    ASSERT_EQ(SaveConfiguration(factory, Path("new.cnt")), kCntOk);
    struct stat st {};
    ASSERT_EQ(::stat(Path("new.cnt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    ::chmod(Path("new.cnt").c_str(), 0604);
    // An existing file with mode 0604 keeps that mode when replaced, instead of taking 0640 from
    // the umask.
    ASSERT_EQ(SaveConfiguration(other, Path("new.cnt")), kCntOk);
    ASSERT_EQ(::stat(Path("new.cnt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(ReadBytes(Path("new.cnt")), CntFileBytes(other));
    ::umask(mask);
}

TEST_F(CntFile, OnlyOrdinaryFilesAreRead) {
    // A FIFO without a writer would block an ordinary open and read for ever.
    ASSERT_EQ(::mkfifo(Path("fifo.cnt").c_str(), 0644), 0);
    ConfigImage image = factory;
    // /dev/zero never ends. Both it and the FIFO are refused as not ordinary files, and the image
    // is unchanged.
    EXPECT_EQ(LoadConfiguration(image, Path("fifo.cnt")), kCntFailed);
    EXPECT_EQ(LoadConfiguration(image, "/dev/zero"), kCntFailed);
    EXPECT_TRUE(image == factory);
}

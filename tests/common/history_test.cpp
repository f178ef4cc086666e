// The transfer history: copies written with their operation, firmware and
// port, listed newest first, read back byte for byte, not stored twice,
// pruned at the limits, and where the folder comes from.

#include "common/history.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using history::Kind;
using history::Operation;

// Gives each test its own folder, removed both before and after the test.
class HistoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep concurrent runs and separate tests apart. Removing
        // the folder first clears anything a crashed earlier run left.
        dir = fs::temp_directory_path() / ("gkt-history-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // The folder is not created here, so Record has to create the whole path itself.
        folder = (dir / "gkt4100" / "history").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string Bytes(size_t size, char fill) { return std::string(size, fill); }

    fs::path dir;
    std::string folder;
};

TEST_F(HistoryTest, RecordsAreListedNewestFirstAndReadBackWhole) {
    const std::string cnt = Bytes(1063, '\x5A');
    std::string withZeros = Bytes(1063, 'x');
    // An embedded NUL checks that Load returns every byte and does not stop at the first zero.
    withZeros[7] = '\0';
    ASSERT_TRUE(history::Record(Kind::Configuration, Operation::Program, "QN.01.03", "/dev/pts/3", cnt, {},
                                nullptr, folder));
    ASSERT_TRUE(history::Record(Kind::Configuration, Operation::Read, "QN.01.03", "COM2_x", withZeros, {},
                                nullptr, folder));
    // An empty firmware and an empty port still make a valid record.
    ASSERT_TRUE(
        history::Record(Kind::Voice, Operation::Compare, "", "", Bytes(539671, 'v'), {}, nullptr, folder));

    // Without a kind, the list spans both kinds in one order. The voice copy, recorded last, comes
    // first.
    const auto all = history::List(std::nullopt, folder);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].kind, Kind::Voice);
    EXPECT_EQ(all[0].operation, Operation::Compare);
    EXPECT_EQ(all[0].size, 539671u);
    EXPECT_EQ(all[1].operation, Operation::Read);
    EXPECT_EQ(all[1].port, "COM2_x"); // any character survives the file name
    EXPECT_EQ(all[2].operation, Operation::Program);
    EXPECT_EQ(all[2].firmware, "QN.01.03");
    EXPECT_EQ(all[2].port, "/dev/pts/3");
    // The extension follows the kind: .cnt for configurations, .vce for voice sets.
    EXPECT_TRUE(all[2].path.ends_with(".cnt"));
    EXPECT_TRUE(all[0].path.ends_with(".vce"));

    const auto configs = history::List(Kind::Configuration, folder);
    ASSERT_EQ(configs.size(), 2u);
    std::string back;
    ASSERT_TRUE(history::Load(configs[0], back));
    EXPECT_EQ(back, withZeros);
    ASSERT_TRUE(history::Load(configs[1], back));
    EXPECT_EQ(back, cnt);
    // Only this kind's copies are summed: 2 × 1063 = 2126 bytes.
    EXPECT_EQ(history::TotalSize(Kind::Configuration, folder), 2u * 1063);
}

TEST_F(HistoryTest, ACopyEqualToTheNewestOfItsKindIsNotStoredAgain) {
    const std::string a = Bytes(1063, 'a'), b = Bytes(1063, 'b');
    // Trace of a, a, b, a, a: the second a matches the newest and is skipped, b is kept, a is kept
    // again because the newest is now b, and the last a is skipped. That leaves three copies.
    for (const std::string* bytes : {&a, &a, &b, &a, &a})
        ASSERT_TRUE(history::Record(Kind::Configuration, Operation::Read, "QN.01.03", "COM2", *bytes, {},
                                    nullptr, folder));
    // The same bytes as a voice set are another kind and are kept.
    ASSERT_TRUE(history::Record(Kind::Voice, Operation::Read, "QN.01.03", "COM2", a, {}, nullptr, folder));
    const auto configs = history::List(Kind::Configuration, folder);
    ASSERT_EQ(configs.size(), 3u); // a, b, a
    std::string newest;
    ASSERT_TRUE(history::Load(configs[0], newest));
    EXPECT_EQ(newest, a);
    EXPECT_EQ(history::List(Kind::Voice, folder).size(), 1u);
}

TEST_F(HistoryTest, PrunedToTheLimitsKeepingTheNewest) {
    history::Limits limits;
    limits.configurationCount = 3;
    limits.voiceBytes = 2500; // two copies of 1000 bytes fit, not three
    // Six rounds, a to f. The count limit keeps d, e and f, listed newest first as f, e, d. The
    // byte limit keeps f and e, so voices[1] is e.
    for (char c = 'a'; c <= 'f'; ++c) {
        ASSERT_TRUE(history::Record(Kind::Configuration, Operation::Program, "F", "P", Bytes(1063, c), limits,
                                    nullptr, folder));
        ASSERT_TRUE(history::Record(Kind::Voice, Operation::Program, "F", "P", Bytes(1000, c), limits,
                                    nullptr, folder));
    }
    const auto configs = history::List(Kind::Configuration, folder);
    ASSERT_EQ(configs.size(), 3u);
    std::string bytes;
    ASSERT_TRUE(history::Load(configs[0], bytes));
    EXPECT_EQ(bytes[0], 'f');
    ASSERT_TRUE(history::Load(configs[2], bytes));
    EXPECT_EQ(bytes[0], 'd');
    const auto voices = history::List(Kind::Voice, folder);
    ASSERT_EQ(voices.size(), 2u);
    ASSERT_TRUE(history::Load(voices[1], bytes));
    EXPECT_EQ(bytes[0], 'e');

    // A single copy larger than the limit still stays: the newest is never lost.
    limits.voiceBytes = 10;
    // With a 10-byte limit, every older voice copy goes, but the new one stays, which leaves
    // exactly one.
    ASSERT_TRUE(
        history::Record(Kind::Voice, Operation::Read, "F", "P", Bytes(1000, 'z'), limits, nullptr, folder));
    ASSERT_EQ(history::List(Kind::Voice, folder).size(), 1u);
}

TEST_F(HistoryTest, OtherFilesInTheFolderAreLeftAloneAndAnUnwritableFolderFails) {
    fs::create_directories(folder);
    // Neither file is a copy: notes.txt lacks the copy name pattern, and broken_name.cnt has the
    // right extension but a name that cannot be parsed. Both must survive listing and pruning.
    std::ofstream(folder + "/notes.txt") << "mine";
    std::ofstream(folder + "/broken_name.cnt") << "x";
    ASSERT_TRUE(history::Record(Kind::Configuration, Operation::Read, "F", "P", "abc", {}, nullptr, folder));
    EXPECT_EQ(history::List(std::nullopt, folder).size(), 1u);
    EXPECT_TRUE(fs::exists(folder + "/notes.txt"));
    EXPECT_TRUE(fs::exists(folder + "/broken_name.cnt"));

    // A file where the folder should be: the copy fails, and says why.
    const std::string blocked = (dir / "file").string();
    // Because blocked is a regular file, a folder cannot be made under it.
    std::ofstream(blocked) << "x";
    std::string error;
    EXPECT_FALSE(history::Record(Kind::Configuration, Operation::Read, "F", "P", "abc", {}, &error,
                                 blocked + "/history"));
    EXPECT_FALSE(error.empty());
}

TEST_F(HistoryTest, FolderFollowsXdgDataHomeThenHome) {
    // Saved because setenv changes the environment of the whole test process, and the values are
    // put back at the end.
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const std::string keepXdg = savedXdg ? savedXdg : "";
    const char* savedHome = std::getenv("HOME");
    const std::string keepHome = savedHome ? savedHome : "";

    ::setenv("XDG_DATA_HOME", "/data/x/", 1);
    // The trailing slash does not double the separator. The next case shows a relative
    // XDG_DATA_HOME is ignored in favour of HOME.
    EXPECT_EQ(history::Directory(), "/data/x/gkt4100/history");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(history::Directory(), "/home/u/.local/share/gkt4100/history");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(history::Directory(), "/home/u/.local/share/gkt4100/history");

    if (savedXdg)
        ::setenv("XDG_DATA_HOME", keepXdg.c_str(), 1);
    if (savedHome)
        ::setenv("HOME", keepHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

TEST_F(HistoryTest, NamesThatDoNotHoldADateThatExistsAreNoCopies) {
    fs::create_directories(folder);
    // Rejected names: month 13, day 40, hour 25, minute 60, 29 February in a non-leap year, a
    // space in the date, a negative fraction, a leading plus sign, and an operation named write.
    for (const char* name : {"20261340T120000.000000Z_read_F_P.cnt", "20261240T120000.000000Z_read_F_P.cnt",
                             "20261212T250000.000000Z_read_F_P.cnt", "20261212T126000.000000Z_read_F_P.cnt",
                             "20250229T120000.000000Z_read_F_P.cnt", "2026121 T120000.000000Z_read_F_P.cnt",
                             "20261212T120000.-00001Z_read_F_P.cnt", "+0261212T120000.000000Z_read_F_P.cnt",
                             "20261212T120000.000000Z_write_F_P.cnt"})
        std::ofstream(folder + "/" + name) << "x";
    // 29 February 2024 exists, and 23:59:59.999999 is the last valid instant of that day, so this
    // name is accepted.
    std::ofstream(folder + "/20240229T235959.999999Z_read_F_P.cnt") << "leap";
    const auto all = history::List(std::nullopt, folder);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(all[0].path.ends_with("/20240229T235959.999999Z_read_F_P.cnt"));
}

TEST_F(HistoryTest, ACopyDatedFarAheadNeitherHidesLaterCopiesNorEscapesPruning) {
    fs::create_directories(folder);
    const std::string forged = folder + "/99991231T235959.999999Z_program_F_P.cnt";
    std::ofstream(forged) << "forged";
    // Written an hour ago, as far as the file system knows.
    fs::last_write_time(forged, fs::file_time_type::clock::now() - std::chrono::hours(1));
    history::Limits limits;
    limits.configurationCount = 2;
    for (char c : {'a', 'b'})
        ASSERT_TRUE(history::Record(Kind::Configuration, Operation::Read, "F", "P", Bytes(10, c), limits,
                                    nullptr, folder));
    const auto all = history::List(Kind::Configuration, folder);
    ASSERT_EQ(all.size(), 2u);
    std::string bytes;
    ASSERT_TRUE(history::Load(all[0], bytes));
    EXPECT_EQ(bytes, Bytes(10, 'b'));
    ASSERT_TRUE(history::Load(all[1], bytes));
    EXPECT_EQ(bytes, Bytes(10, 'a'));
    // Two new copies plus the forged one exceed a count of 2, and the forged copy is the oldest by
    // file time.
    EXPECT_FALSE(fs::exists(forged)); // the oldest by what was written: pruned
    // The new copies' names hold today's date.
    for (const auto& e : all)
        EXPECT_FALSE(e.path.find("/9999") != std::string::npos) << e.path;
}

TEST_F(HistoryTest, CopiesAreWrittenReadOnly) {
    ASSERT_TRUE(
        history::Record(Kind::Configuration, Operation::Read, "F", "P", "first", {}, nullptr, folder));
    const auto copies = history::List(Kind::Configuration, folder);
    ASSERT_EQ(copies.size(), 1u);
    // No write bit may be set for owner, group or others. Pruning can still delete the copy, since
    // removing a file depends on the folder's permissions.
    const auto perms = fs::status(copies[0].path).permissions();
    EXPECT_EQ(perms & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write),
              fs::perms::none);
}

// Control bytes become uppercase \xHH, while printable UTF-8 such as Cyrillic stays as it is. The
// two-byte C1 control U+009B is escaped byte by byte. An existing backslash is doubled, so an
// escape in the output cannot be confused with input text.
TEST(HistoryPrintable, ControlCharactersAreShownEscaped) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"QN.01.03", "QN.01.03"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"порт", "порт"},
        {"a\nb", "a\\x0Ab"},
        {"\x1b[2J", "\\x1B[2J"},
        {"x\x7fy", "x\\x7Fy"},
        {"\xc2\x9b"
         "31m",
         "\\xC2\\x9B31m"},
        {"a\\x0A", "a\\\\x0A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(history::Printable(c.in), c.out) << c.in;
}

} // namespace

// Saving through a temporary file: names up to the longest a folder allows,
// both kinds of temporary file, and what killed saves leave behind.

#include "common/savefile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using savefile::Temporary;

namespace {

// Each test works in a fresh folder under the build directory, named after the test.
class SaveFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::path(GKT_BINARY_DIR) / "savefile-test" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::string Read(const std::string& name) const {
        std::string out;
        // The 1 << 20 = 1048576-byte cap is far above anything written here. A failure reports the
        // name's length.
        EXPECT_TRUE(savefile::ReadUpTo(Path(name), 1 << 20, out)) << name.size() << " bytes";
        return out;
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.insert(e.path().filename().string());
        return names;
    }
    void Touch(const std::string& name) const { std::ofstream(Path(name)) << "left"; }

    fs::path dir;
};

// The id of a process that has ended and been reaped.
pid_t DeadPid() {
    // The child exits at once, and waitpid reaps it, so the returned id no longer names a running
    // process.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

} // namespace

TEST_F(SaveFile, NamesUpToTheLongestAllowedSaveAndReplace) {
    // 255 bytes is the longest name; "ж" takes two bytes in UTF-8.
    std::string cyrillic;
    // The loop stops at 250 bytes, which is 125 letters. Adding ".vce" or "x.vc" then gives 254
    // bytes.
    while (cyrillic.size() + 2 <= 251)
        cyrillic += "ж";
    // Lengths in bytes: 9, 234, 243, 247, 255, 255, 254 and 254. These range from names that leave
    // room for a temporary suffix to names that leave none.
    const std::string names[] = {
        "short.cnt",
        std::string(230, 'a') + ".cnt",
        std::string(239, 'b') + ".cnt",
        std::string(243, 'c') + ".cnt",
        std::string(251, 'd') + ".cnt",
        std::string(255, 'e'),
        cyrillic + ".vce",
        cyrillic + "x.vc",
    };
    for (const Temporary how : {Temporary::Unnamed, Temporary::Named}) {
        for (const auto& name : names) {
            ASSERT_LE(name.size(), 255u);
            const std::string label =
                std::to_string(name.size()) + " bytes, " + (how == Temporary::Named ? "named" : "unnamed");
            EXPECT_TRUE(savefile::WriteWhole(Path(name), "first", how)) << label;
            // The second save must replace the existing target rather than fail.
            EXPECT_TRUE(savefile::WriteWhole(Path(name), "second", how)) << label;
            EXPECT_EQ(Read(name), "second") << label;
        }
        // Only the targets remain: no temporary file beside them.
        EXPECT_EQ(Names(), std::set<std::string>(std::begin(names), std::end(names)));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // 256 bytes is one past the limit. The save must fail without leaving even a temporary file
    // behind.
    EXPECT_FALSE(savefile::WriteWhole(Path(std::string(256, 'f')), "x"));
    EXPECT_TRUE(Names().empty());
}

TEST_F(SaveFile, LeftoversOfDeadProcessesAreRemovedThoseOfLiveOnesKept) {
    // Three ids: a reaped child, the parent (which is still running) and this process.
    const std::string dead = std::to_string(DeadPid());
    const std::string live = std::to_string(::getppid());
    const std::string own = std::to_string(::getpid());
    // Only a name that is the target, then ".tmp", then a dead process id, a dash and digits
    // counts as a leftover.
    const std::string removed[] = {
        "a.cnt.tmp" + dead + "-0",
        "a.cnt.tmp" + dead + "-17",
    };
    const std::string kept[] = {
        "a.cnt.tmp" + live + "-0",  // a save still running in another process
        "a.cnt.tmp" + own + "-99",  // and in this one
        "b.cnt.tmp" + dead + "-0",  // another target's
        "a.cnt.tmp" + dead + "-1x", // not a temporary file's name
        "a.cnt.tmp" + dead,         //
        "a.cnt.tmp-" + dead + "-0", //
        "a.cnt.tmp" + dead + "-",   //
        "a.cnt.tmpx" + dead + "-0", //
        "a.cnt.tmp" + dead + "-0.bak",
    };
    for (const auto& name : removed)
        Touch(name);
    for (const auto& name : kept)
        Touch(name);
    // A directory with a matching name stays, because only regular files are removed.
    fs::create_directory(Path("a.cnt.tmp" + dead + "-5")); // only files are removed
    for (const Temporary how : {Temporary::Unnamed, Temporary::Named}) {
        ASSERT_TRUE(savefile::WriteWhole(Path("a.cnt"), "contents", how));
        std::set<std::string> expected(std::begin(kept), std::end(kept));
        expected.insert("a.cnt");
        expected.insert("a.cnt.tmp" + dead + "-5");
        EXPECT_EQ(Names(), expected);
        // The leftovers are recreated so the second kind of temporary file meets the same starting
        // state.
        for (const auto& name : removed)
            Touch(name);
    }
}

TEST_F(SaveFile, LeftoverOfADeadProcessWithALongNameIsRemoved) {
    // A name too long for the suffix gives up its end to the temporary name
    // (255 bytes in all); a later save still recognises the leftover.
    const std::string name = std::string(250, 'L') + ".cnt";
    ASSERT_TRUE(savefile::WriteWhole(Path(name), "old", Temporary::Named));
    // The leftover a shortened temporary name would produce: the first 230 bytes of the target,
    // then ".tmp<pid>-3".
    Touch(name.substr(0, 230) + ".tmp" + std::to_string(DeadPid()) + "-3");
    ASSERT_TRUE(savefile::WriteWhole(Path(name), "new"));
    EXPECT_EQ(Names(), std::set<std::string>{name});
    EXPECT_EQ(Read(name), "new");
}

TEST_F(SaveFile, ReplacedFileKeepsItsModeThroughBothKinds) {
    // A 022 umask makes new files 0644. The previous mask is restored at the end.
    const mode_t mask = ::umask(022);
    for (const Temporary how : {Temporary::Unnamed, Temporary::Named}) {
        const std::string name = how == Temporary::Named ? "named" : "unnamed";
        ASSERT_TRUE(savefile::WriteWhole(Path(name), "1", how));
        struct stat st {};
        ASSERT_EQ(::stat(Path(name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u) << name;
        ::chmod(Path(name).c_str(), 0600);
        ASSERT_TRUE(savefile::WriteWhole(Path(name), "2", how));
        ASSERT_EQ(::stat(Path(name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
    }
    ::umask(mask);
}

TEST_F(SaveFile, FifoAndFolderTargetsAreRefusedWithoutWaiting) {
    // Opening a FIFO for writing could block until a reader appears, so a refusal also shows that
    // nothing waited.
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    fs::create_directory(Path("folder"));
    for (const Temporary how : {Temporary::Unnamed, Temporary::Named}) {
        EXPECT_FALSE(savefile::WriteWhole(Path("fifo"), "x", how));
        EXPECT_FALSE(savefile::WriteWhole(Path("folder"), "x", how));
        // A missing parent folder fails, and it is not created.
        EXPECT_FALSE(savefile::WriteWhole(Path("no-folder/x"), "x", how));
    }
    EXPECT_EQ(Names(), (std::set<std::string>{"fifo", "folder"}));
}

TEST_F(SaveFile, WriteNewGivesItsModeAndNeverReplaces) {
    const mode_t mask = ::umask(022);
    // 0444 & ~022 is still 0444, so the requested mode arrives unchanged.
    ASSERT_TRUE(savefile::WriteNew(Path("record"), "first", 0444));
    struct stat st {};
    ASSERT_EQ(::stat(Path("record").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(Read("record"), "first");
    // errno is cleared so that the EEXIST check can only see what the second WriteNew set.
    errno = 0;
    EXPECT_FALSE(savefile::WriteNew(Path("record"), "second", 0444));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(Read("record"), "first");
    EXPECT_EQ(Names(), std::set<std::string>{"record"});
    ::umask(mask);
}

// The recovery copy's file: one per working folder under the state home,
// written whole through a temporary file, offered only when it is whole and
// differs from the working configuration; anything else is removed without
// a question.

#include "configurator/core/recoverycopy.h"

#include "configurator/core/cntfile.h"
#include "configurator/core/layout.h"
#include "tests/support/configimages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using config::ConfigImage;
using config::RecoveryFound;

using testsupport::FactoryImage;

class RecoveryCopyTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/recoverycopy_test.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        const char* state = std::getenv("XDG_STATE_HOME");
        hadState_ = state != nullptr;
        keptState_ = hadState_ ? state : "";
        ::setenv("XDG_STATE_HOME", (root_ + "/state").c_str(), 1);
    }
    void TearDown() override {
        if (hadState_)
            ::setenv("XDG_STATE_HOME", keptState_.c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
        std::system(("rm -rf '" + root_ + "'").c_str());
    }

    std::vector<std::string> FilesIn(const std::string& dir) const {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(dir.c_str())) {
            while (const dirent* e = ::readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
            ::closedir(d);
        }
        return names;
    }

    std::string root_;
    bool hadState_ = false;
    std::string keptState_;
};

TEST_F(RecoveryCopyTest, OneCopyPerWorkingFolderUnderTheStateHome) {
    const std::string a = config::RecoveryCopyPath("/home/u/siteA");
    const std::string b = config::RecoveryCopyPath("/home/u/siteB");
    const std::string prefix = root_ + "/state/gkt4100/ostrel/";
    ASSERT_EQ(a.rfind(prefix, 0), 0u) << a;
    EXPECT_EQ(a.size(), prefix.size() + 16 + 4) << a; // 16 hexadecimal digits, ".cnt"
    EXPECT_EQ(a, config::RecoveryCopyPath("/home/u/siteA"));
    EXPECT_NE(a, b);

    // Without XDG_STATE_HOME (or with a relative one) the copy goes to ~/.local/state.
    const char* home = std::getenv("HOME");
    const std::string keptHome = home ? home : "";
    ::setenv("HOME", "/home/u", 1);
    for (const char* state : {"relative/state", static_cast<const char*>(nullptr)}) {
        if (state != nullptr)
            ::setenv("XDG_STATE_HOME", state, 1);
        else
            ::unsetenv("XDG_STATE_HOME");
        EXPECT_EQ(config::RecoveryCopyPath("/w").rfind("/home/u/.local/state/gkt4100/ostrel/", 0), 0u);
    }
    if (home != nullptr)
        ::setenv("HOME", keptHome.c_str(), 1);
}

TEST_F(RecoveryCopyTest, WrittenWholeAndOfferedOnlyWhenItDiffers) {
    const std::string path = config::RecoveryCopyPath("/work/site");
    const ConfigImage working = FactoryImage();
    ConfigImage edited = working;
    edited.connections[3] ^= 0x11;

    // The folders are made; nothing but the copy remains beside it.
    ASSERT_TRUE(config::WriteRecoveryCopy(path, config::CntFileBytes(edited)));
    const std::string folder = path.substr(0, path.rfind('/'));
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{path.substr(path.rfind('/') + 1)});
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, off_t(config::kCntFileSize));

    ConfigImage offered;
    ASSERT_EQ(config::FindRecoveryCopy(path, working, offered), RecoveryFound::Differs);
    EXPECT_EQ(config::CntFileBytes(offered), config::CntFileBytes(edited));
    EXPECT_EQ(::access(path.c_str(), F_OK), 0) << "an offered copy stays until it is answered";

    // A copy that holds the working configuration is no question: removed.
    ASSERT_TRUE(config::WriteRecoveryCopy(path, config::CntFileBytes(working)));
    EXPECT_EQ(config::FindRecoveryCopy(path, working, offered), RecoveryFound::None);
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    // No copy at all.
    EXPECT_EQ(config::FindRecoveryCopy(path, working, offered), RecoveryFound::None);

    config::RemoveRecoveryCopy(path);
    config::RemoveRecoveryCopy(path); // a missing copy is no error
}

TEST_F(RecoveryCopyTest, DamagedCopiesAreRemovedWithoutAQuestion) {
    const std::string path = config::RecoveryCopyPath("/work/damaged");
    const ConfigImage working = FactoryImage();
    ConfigImage edited = working;
    edited.settings[10] ^= 0x01;
    const std::string whole = config::CntFileBytes(edited);
    std::string badCheck = whole;
    badCheck[config::kCntHeader.size() + 5] ^= 0x40; // a settings byte, its check byte unchanged
    std::string badHeader = whole;
    badHeader[1] = 'X';

    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", std::string()},
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"one byte short", whole.substr(0, whole.size() - 1)},
        {"one byte too many", whole + "x"},
        {"check byte", badCheck},
        {"header", badHeader},
        {"not a configuration", std::string(config::kCntFileSize, '\xff')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(config::WriteRecoveryCopy(path, c.bytes));
        ConfigImage offered = working;
        EXPECT_EQ(config::FindRecoveryCopy(path, working, offered), RecoveryFound::None);
        EXPECT_EQ(config::CntFileBytes(offered), config::CntFileBytes(working)) << "nothing taken from it";
        EXPECT_NE(::access(path.c_str(), F_OK), 0) << "removed";
    }
}

TEST_F(RecoveryCopyTest, AFolderThatCannotBeWrittenFailsAndKeepsThePreviousCopy) {
    // The state home is an ordinary file: no folder can be made under it.
    std::ofstream(root_ + "/state") << "x";
    EXPECT_FALSE(config::WriteRecoveryCopy(config::RecoveryCopyPath("/w"), "bytes"));
    EXPECT_FALSE(config::WriteRecoveryCopy("", "bytes"));

    // A write that fails (the copy's place is a folder) leaves the copy
    // there as it was.
    ::setenv("XDG_STATE_HOME", (root_ + "/state2").c_str(), 1);
    const std::string path = config::RecoveryCopyPath("/w");
    const std::string before = config::CntFileBytes(FactoryImage());
    ASSERT_TRUE(config::WriteRecoveryCopy(path, before));
    const std::string folder = path.substr(0, path.rfind('/'));
    ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
    if (::access(folder.c_str(), W_OK) != 0) { // root writes anyway
        EXPECT_FALSE(config::WriteRecoveryCopy(path, "new"));
    }
    ::chmod(folder.c_str(), 0700);
    ConfigImage offered;
    ConfigImage other = FactoryImage();
    other.names[0] ^= 1;
    EXPECT_EQ(config::FindRecoveryCopy(path, other, offered), RecoveryFound::Differs);
    EXPECT_EQ(config::CntFileBytes(offered), before);
}

} // namespace

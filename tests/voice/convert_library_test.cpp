// The sound file libraries are loaded when a file is first converted: not
// before, only the one the file needs, and when it cannot be loaded the
// import refuses the file as one it cannot open now, with its message,
// instead of failing the program. Each case runs in a process of its own
// (a library is loaded once per process); this test links neither library.

#include "tests/support/loadedlibraries.h"
#include "voice/core/convert.h"
#include "voice/core/texts.h"
#include "voice/core/wavimport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr const char* kSndfile = "libsndfile.so.1";
constexpr const char* kMpeg = "libmpg123.so.0";

using testsupport::Exit;
using testsupport::Loaded;

class ConvertLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // A folder of the case's own (the cases run side by side, and so may
        // two build trees' suites), the same for the death test's own start.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const auto tree = std::hash<std::string>{}(std::filesystem::current_path().string());
        dir_ = std::filesystem::path(testing::TempDir()) /
               ("gkt-convert-library-" + name + "-" + std::to_string(tree));
        std::filesystem::create_directories(dir_);
        // A second of a 440 Hz tone at 8000 Hz, as a WAV file.
        std::vector<int16_t> tone(8000);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = int16_t(i % 18 < 9 ? 8000 : -8000);
        Write(wav_ = Path("tone.wav"), voice::WavFileBytes(tone));
        // It begins as MPEG audio does, but no frame follows.
        Write(mpeg_ = Path("broken.mp3"), std::string("\xFF\xFB\x90\x00", 4) + std::string(600, '\x55'));
        Write(damaged_ = Path("damaged.so"), "\x7f"
                                             "ELF not really");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const char* name) const { return (dir_ / name).string(); }
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::filesystem::path dir_;
    std::string wav_, mpeg_, damaged_;
};

TEST_F(ConvertLibrary, LoadedWhenAFileFirstNeedsIt) {
    EXPECT_EXIT(
        {
            std::string failed;
            if (Loaded(kSndfile) || Loaded(kMpeg))
                failed += "loaded before any import; ";
            if (voice::ConvertSoundFile(Path("missing.wav")).result != voice::ConvertResult::CannotOpen ||
                Loaded(kSndfile) || Loaded(kMpeg))
                failed += "a missing file loaded a library; ";
            // MPEG audio needs its decoder only.
            if (voice::ConvertSoundFile(mpeg_).result != voice::ConvertResult::Unreadable)
                failed += "a broken MPEG file not unreadable; ";
            if (!Loaded(kMpeg) || Loaded(kSndfile))
                failed += "not just the MPEG decoder loaded; ";
            const voice::ConvertedPhrase phrase = voice::ConvertSoundFile(wav_);
            if (phrase.result != voice::ConvertResult::Converted || phrase.pcm.size() != 8000)
                failed += "the WAV file not converted; ";
            if (!Loaded(kSndfile))
                failed += "libsndfile not loaded after an import; ";
            if (voice::UseSoundFileLibrary("libgkt-no-such-sndfile.so.1") ||
                voice::UseMpegLibrary("libgkt-no-such-mpg123.so.0"))
                failed += "another library accepted after an import; ";
            if (voice::ConvertSoundFile(wav_).result != voice::ConvertResult::Converted)
                failed += "second import failed; ";
            Exit(failed);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ConvertLibrary, MissingLibraryRefusesTheFileAsOneThatCannotBeOpened) {
    const struct {
        const char* what;
        bool mpeg; // which library is replaced, and the file that needs it
        std::string name;
    } cases[] = {
        {"no such libsndfile", false, "libgkt-no-such-sndfile.so.1"},
        {"a damaged libsndfile", false, damaged_},
        {"libsndfile without its functions", false, "libm.so.6"},
        {"no such libmpg123", true, "libgkt-no-such-mpg123.so.0"},
        {"a damaged libmpg123", true, damaged_},
        {"libmpg123 without its functions", true, "libm.so.6"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                std::string failed;
                if (!(c.mpeg ? voice::UseMpegLibrary(c.name) : voice::UseSoundFileLibrary(c.name)))
                    failed += "library name refused; ";
                for (int attempt = 0; attempt < 2; ++attempt) {
                    const voice::ConvertedPhrase phrase = voice::ConvertSoundFile(c.mpeg ? mpeg_ : wav_);
                    if (phrase.result != voice::ConvertResult::CannotOpen || !phrase.pcm.empty())
                        failed += "not refused as a file that cannot be opened; ";
                    if (std::strcmp(voice::ConvertMessage(phrase.result), voice::text::kCannotOpen) != 0)
                        failed += "another message; ";
                    if (phrase.detail.empty())
                        failed += "no reason given; ";
                }
                if (Loaded(kSndfile) || Loaded(kMpeg))
                    failed += "a system library loaded instead; ";
                // The other library still serves its files.
                if (!c.mpeg && voice::ConvertSoundFile(mpeg_).result != voice::ConvertResult::Unreadable)
                    failed += "MPEG audio not read by its own library; ";
                Exit(failed);
            },
            ::testing::ExitedWithCode(0), "")
            << c.what;
    }
}

} // namespace

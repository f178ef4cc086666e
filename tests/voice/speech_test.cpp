// The speech synthesis library is loaded when speech is first asked for:
// not before, and when it cannot be loaded speech says it is unavailable,
// with its message, instead of failing the program. Each case runs in a
// process of its own (the library is loaded once per process).

#include "tests/support/loadedlibraries.h"
#include "voice/core/speech.h"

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

// The library name that Loaded looks for in the process; the first test expects it absent until
// the first spoken phrase and present after it.
constexpr const char* kSystemLibrary = "libespeak-ng.so.1";

using testsupport::Exit;
using testsupport::Loaded;

// Every check runs in one child process and only appends to failed, so one run reports all
// problems at once; the test passes only when that child exits with code 0.
TEST(SpeechLibrary, LoadedOnlyWhenSpeechIsFirstAskedFor) {
    // The threadsafe style starts the child by running the test binary again for just this test,
    // so the child begins with no library loaded by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The steps depend on their order: an empty text must come back EmptyText without loading
    // anything, and UseSpeechLibrary is tried only after speech has loaded the library, when it
    // must be refused.
    EXPECT_EXIT(
        {
            std::string failed;
            if (Loaded(kSystemLibrary))
                failed += "loaded before speech; ";
            if (voice::SynthesizeSpeech(" ").result != voice::SpeechResult::EmptyText ||
                Loaded(kSystemLibrary))
                failed += "an empty text loaded it; ";
            const voice::SpokenPhrase spoken = voice::SynthesizeSpeech("Проверка связи");
            if (spoken.result != voice::SpeechResult::Spoken || spoken.pcm.empty())
                failed += std::string("not spoken: ") + voice::SpeechMessage(spoken.result) + "; ";
            if (!Loaded(kSystemLibrary))
                failed += "not loaded after speech; ";
            if (voice::UseSpeechLibrary("libgkt-no-such-speech.so.1"))
                failed += "another library accepted after speech; ";
            if (voice::SynthesizeSpeech("Проверка").result != voice::SpeechResult::Spoken)
                failed += "second speech failed; ";
            Exit(failed);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SpeechLibrary, UnavailableWithItsMessageWhenTheLibraryCannotBeLoaded) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A hash of the working directory goes into the folder name, so runs from different
    // directories do not write into the same folder.
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) /
        ("gkt-speech-library-" +
         std::to_string(std::hash<std::string>{}(std::filesystem::current_path().string())));
    std::filesystem::create_directories(dir);
    const std::string damaged = (dir / "libespeak-ng.so.1").string();
    // The bytes begin like an ELF file but hold no library, so loading it must fail rather than be
    // skipped by the name check.
    std::ofstream(damaged, std::ios::binary) << "\x7f"
                                                "ELF not really";
    const struct {
        const char* what;
        std::string name;
    } cases[] = {
        {"no such library", "libgkt-no-such-speech.so.1"},
        {"no such file", (dir / "missing" / "libespeak-ng.so.1").string()},
        {"a damaged file", damaged},
        {"a library without its functions", "libm.so.6"},
    };
    // Each name gets a child process of its own, so it is tried before any other load has happened
    // in that process.
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                std::string failed;
                if (!voice::UseSpeechLibrary(c.name))
                    failed += "library name refused; ";
                for (int attempt = 0; attempt < 2; ++attempt) {
                    // Asking twice shows that speech still reports unavailable on a later request,
                    // not only on the first.
                    const voice::SpokenPhrase spoken = voice::SynthesizeSpeech("Проверка связи", {300, 70});
                    if (spoken.result != voice::SpeechResult::Unavailable || !spoken.pcm.empty())
                        failed += "not unavailable; ";
                    if (std::strcmp(voice::SpeechMessage(spoken.result), voice::text::kSpeechUnavailable) !=
                        0)
                        failed += "another message; ";
                }
                if (Loaded(kSystemLibrary))
                    failed += "the system's library loaded instead; ";
                Exit(failed);
            },
            ::testing::ExitedWithCode(0), "")
            << c.what;
    }
    // EXPECT_EXIT waits for each child, so nothing still reads the folder when it is removed.
    std::filesystem::remove_all(dir);
}

} // namespace

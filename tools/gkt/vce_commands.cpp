// gkt vce: voice files; gkt voice-program, voice-read, voice-compare: the
// controller's voice memory.

#include "link/serialport.h"
#include "link/tracingport.h"
#include "tools/gkt/console.h"
#include "tools/gkt/interrupt.h"
#include "voice/core/convert.h"
#include "voice/core/loudness.h"
#include "voice/core/phraseedit.h"
#include "voice/core/speech.h"
#include "voice/core/texts.h"
#include "voice/core/voicefile.h"
#include "voice/core/voicetransfer.h"
#include "voice/core/wavimport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace gkt {

// Printed on standard output when help is asked for, and on the error stream after a usage error.
// The exit statuses it lists are those the functions below return.
const char* const kVceHelp =
    "Usage:\n"
    "  gkt vce new FILE                  write an empty voice file (539671 bytes)\n"
    "  gkt vce info FILE                 for each event: number, samples, seconds,\n"
    "                                    loudness (LUFS) and text; then the used and\n"
    "                                    free time\n"
    "  gkt vce import FILE EVENT WAV     put a WAV file (PCM 8000 Hz, 16 bit, mono)\n"
    "                                    into the event's slot; a phrase longer than\n"
    "                                    the free memory is cut, with a warning\n"
    "  gkt vce import --convert FILE EVENT SOUND\n"
    "                                    convert any sound file (WAV of any rate,\n"
    "                                    width and channels, FLAC, Ogg, MP3) to\n"
    "                                    8000 Hz mono, peak at 0.9 of full scale,\n"
    "                                    then import it as above\n"
    "  gkt vce import [--convert] [--trim] [--loudness] FILE EVENT SOUND\n"
    "                                    --trim cuts the silence at the edges (a\n"
    "                                    short margin stays); --loudness brings the\n"
    "                                    phrase to -18 LUFS (EBU R128), its true\n"
    "                                    peak at most -3 dBTP, instead of the peak\n"
    "                                    at 0.9; both read the sound as --convert\n"
    "  gkt vce say [--speed WPM] [--pitch N] FILE EVENT [TEXT]\n"
    "                                    speak TEXT (the event's name when left out)\n"
    "                                    in a Russian voice (espeak-ng) into the\n"
    "                                    event's slot: 8000 Hz, silent edges cut,\n"
    "                                    -18 LUFS; WPM 80 to 450 (150), N 0 to 100 (50)\n"
    "  gkt vce say [--speed WPM] [--pitch N] --all-empty FILE\n"
    "                                    speak the name of every event that has no\n"
    "                                    phrase into its slot; prints the time used\n"
    "  gkt vce delete FILE EVENT         empty the event's slot\n"
    "  gkt vce export FILE EVENT OUT.wav decode the event's phrase to a WAV file\n"
    "                                    (PCM 8000 Hz, 16 bit, mono) to listen to\n"
    "\n"
    "EVENT is the event number 0 to 34, as 'gkt vce info' lists them.\n"
    "FILE is changed only when the whole command succeeds.\n"
    "Exit status: 0 success, 1 no free voice memory, 2 usage or file error.\n"
    "\n"
    "The controller's voice memory (needs --port PORT, takes --trace FILE):\n"
    "  gkt --port PORT voice-program FILE [--no-verify]\n"
    "        write the voice file into the controller, then read it back and\n"
    "        compare (not with --no-verify)\n"
    "  gkt --port PORT voice-read FILE\n"
    "        read the controller's voice memory into FILE (written only when\n"
    "        the whole memory was read)\n"
    "  gkt --port PORT voice-compare FILE\n"
    "        compare the controller's voice memory with FILE\n"
    "Each status text is printed as the progress dialog shows it, with the\n"
    "progress. Ctrl-C or SIGTERM stops a transfer after the chunk in progress; a\n"
    "second one ends gkt at once.\n"
    "Exit status: 0 success or equal, 1 failure or different, 2 usage or file\n"
    "error, 130 (Ctrl-C) or 143 (SIGTERM) transfer stopped by the signal.\n";

namespace {

// The libraries behind the converting import (libmpg123 under libsndfile)
// write their own warnings on the standard error output, before and between
// gkt's messages; gkt tells what went wrong itself. Quiet while it lives.
class QuietStandardError {
  public:
    // Pending output is flushed first so that text gkt has already buffered still reaches the real
    // error stream. Descriptor 2 is pointed at /dev/null only when both the saved copy and
    // /dev/null were opened; otherwise the error stream stays as it was.
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        // dup2 made its own copy, so the /dev/null descriptor is no longer needed either way.
        if (null >= 0)
            ::close(null);
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;
    // The flush sends whatever was buffered while quiet into /dev/null before the real stream
    // comes back.
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }

  private:
    // -1 means nothing was saved, and the destructor then leaves descriptor 2 alone.
    int saved_ = -1;
};

// The whole string must be a decimal number in 0 to kEventCount-1. from_chars refuses a leading
// '+' or space, and the end check refuses trailing text such as "7x". On failure slot keeps its
// old value.
bool ParseEvent(const std::string& s, uint8_t& slot) {
    int n = -1;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || n < 0 || n >= voice::kEventCount) {
        std::fprintf(stderr, "gkt vce: номер события — число от 0 до %d, а не '%s'\n", voice::kEventCount - 1,
                     s.c_str());
        return false;
    }
    slot = uint8_t(n);
    return true;
}

// ParseImage splits the loaded image into slots and is only run on a successful load.
bool Load(const std::string& path, voice::VoiceBank& bank) {
    const int r = voice::LoadVoiceFile(path, bank.Image);
    if (r != voice::kVoiceOk) {
        std::fprintf(stderr, "gkt: %s: %s\n", path.c_str(), voice::text::VoiceLoadFailure(r));
        return false;
    }
    bank.ParseImage();
    return true;
}

// BuildImage rebuilds the image from the slots first, so changes made to Slots are what gets
// written. For 'vce new' this writes a bank with no phrases.
bool Save(const std::string& path, voice::VoiceBank& bank) {
    bank.BuildImage();
    if (voice::SaveVoiceFile(path, bank.Image) != voice::kVoiceOk) {
        std::fprintf(stderr, "gkt: %s: %s\n", path.c_str(), voice::text::kCannotSave);
        return false;
    }
    return true;
}

// The loudness of a slot's phrase as the controller plays it, in a column
// of its own: "-18.0 LUFS", "-inf LUFS" for silence, blank for no phrase.
std::string LoudnessText(const voice::VoiceSlot& slot) {
    // Starts empty, so a slot without a phrase gets a blank column.
    char text[32] = "";
    if (slot.Count > 0) {
        // Any non-finite result, silence included, is shown as "-inf LUFS".
        const double lufs = voice::PhraseLoudness(voice::SlotPcm(slot));
        if (std::isfinite(lufs))
            std::snprintf(text, sizeof text, "%.1f LUFS", lufs);
        else
            std::snprintf(text, sizeof text, "-inf LUFS");
    }
    char column[40];
    // The text is right-aligned in 10 characters; "-18.0 LUFS" fills them exactly, and a longer
    // text widens the column.
    std::snprintf(column, sizeof column, "%10s", text);
    return column;
}

// Every event slot is listed, even when empty. Slots past the events are listed only when they
// hold samples, under "(нет события)". The used and free totals follow.
int Info(const voice::VoiceBank& bank) {
    for (int k = 0; k < voice::kSlotCount; ++k) {
        const uint32_t n = bank.Slots[k].Count;
        if (k >= voice::kEventCount && n == 0)
            continue;
        const char* name = k < voice::kEventCount ? voice::text::kEvents[k] : "(нет события)";
        std::printf("%2d %8u %8s Сек.  %s  %s\n", k, n, voice::SecondsText(n).c_str(),
                    LoudnessText(bank.Slots[k]).c_str(), name);
    }
    std::printf("Занято: %s Сек.    Свободно: %s Сек.\n", voice::SecondsText(bank.UsedSamples()).c_str(),
                voice::SecondsText(bank.FreeSamples()).c_str());
    return 0;
}

// The slot is stored by ImportWav, whose callback prints the truncation warning. The file is saved
// only when the result is Loaded, so a refused import leaves FILE as it was. Full memory gives 1;
// any other refusal gives 2.
int Import(const std::string& file, uint8_t slot, const std::string& wav) {
    voice::VoiceBank bank;
    if (!Load(file, bank))
        return 2;
    const voice::WavImport r =
        voice::ImportWav(bank, slot, wav, [] { std::fprintf(stderr, "gkt: %s\n", voice::text::kTruncated); });
    if (r.result != voice::WavResult::Loaded) {
        std::fprintf(stderr, "gkt: %s: %s\n", wav.c_str(), voice::WavMessage(r.result));
        return r.result == voice::WavResult::MemoryFull ? 1 : 2;
    }
    if (!Save(file, bank))
        return 2;
    std::printf("Отсчётов: %u, %s Сек.\n", r.samples, voice::SecondsText(r.samples).c_str());
    return 0;
}

// The converting import: the phrase's length and its share of the free
// memory are printed before it is stored as a WAV import stores it.
struct ImportOptions {
    // Both are off unless the option appears in 'vce import'.
    bool trim = false;
    bool loudness = false;
};

// Stores a phrase made here (speech, a converted sound) into the slot, the
// truncation warning on the error stream; 0, or the exit status of a refusal.
int StorePhrase(voice::VoiceBank& bank, uint8_t slot, const std::vector<int16_t>& pcm,
                const std::string& what, uint32_t* samples) {
    // *samples is written only when the phrase was stored; a refusal leaves it at the caller's
    // value.
    const voice::WavImport r = voice::StoreConverted(
        bank, slot, pcm, [] { std::fprintf(stderr, "gkt: %s\n", voice::text::kTruncated); });
    if (r.result != voice::WavResult::Loaded) {
        std::fprintf(stderr, "gkt: %s: %s\n", what.c_str(), voice::WavMessage(r.result));
        return r.result == voice::WavResult::MemoryFull ? 1 : 2;
    }
    *samples = r.samples;
    return 0;
}

// The order is load, convert with library noise silenced, trim, level, report the length, store,
// and then save. Any failure returns before the save, so FILE is not changed.
int ImportConverted(const std::string& file, uint8_t slot, const std::string& sound, ImportOptions options) {
    voice::VoiceBank bank;
    if (!Load(file, bank))
        return 2;
    voice::ConvertedPhrase phrase = [&sound] {
        // The quiet scope ends with the lambda, so the error stream is back before gkt prints its
        // own message.
        const QuietStandardError quiet;
        return voice::ConvertSoundFile(sound);
    }();
    if (phrase.result != voice::ConvertResult::Converted) {
        // The detail goes on its own line after the message, and only when it has text.
        std::fprintf(stderr, "gkt: %s: %s%s%s\n", sound.c_str(), voice::ConvertMessage(phrase.result),
                     phrase.detail.empty() ? "" : "\n", phrase.detail.c_str());
        return 2;
    }
    if (options.trim) {
        // SoundSpan finds where the sound is and KeepSpan keeps only that part. If nothing is
        // left, the file held only silence and the import fails with 2.
        phrase.pcm = voice::KeepSpan(phrase.pcm, voice::SoundSpan(phrase.pcm));
        if (phrase.pcm.empty()) {
            std::fprintf(stderr, "gkt: %s: %s\n", sound.c_str(), voice::text::kConvertEmpty);
            return 2;
        }
        // Without this, the length and the share of free memory printed below would still describe
        // the untrimmed sound.
        phrase.fullLength = phrase.pcm.size();
    }
    // Levelling works on the trimmed samples, when trimming was asked for.
    if (options.loudness)
        phrase.pcm = voice::LevelPhrase(phrase.pcm);
    // The free memory this slot may use, which is the base of the percentage below.
    const uint32_t free = voice::FreeForSlot(bank, slot);
    // The file's whole length, also when only its beginning can be kept.
    const auto length = uint32_t(std::min<uint64_t>(phrase.fullLength, UINT32_MAX));
    std::printf("%s: %d Гц, каналов: %d -> 8000 Гц, моно, %s Сек.", sound.c_str(), phrase.sourceRate,
                phrase.sourceChannels, voice::SecondsText(length).c_str());
    // Skipped when nothing is free, which avoids a division by zero. The share can pass 100%:
    // 12000 samples with 8000 free print 150.0%, and the store then warns of truncation or
    // refuses.
    if (free > 0)
        std::printf(", %.1f%% свободной памяти", 100.0 * double(phrase.fullLength) / free);
    std::printf("\n");
    // The line is flushed so it comes before any warning that StorePhrase writes on the error
    // stream.
    std::fflush(stdout);
    uint32_t samples = 0;
    if (const int status = StorePhrase(bank, slot, phrase.pcm, sound, &samples); status != 0)
        return status;
    if (!Save(file, bank))
        return 2;
    std::printf("Отсчётов: %u, %s Сек.\n", samples, voice::SecondsText(samples).c_str());
    return 0;
}

// When the number parses but lies outside low to high, value already holds it. Callers stop on
// false, so that value is never used.
bool ParseNumber(const std::string& s, int low, int high, const char* what, int& value) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || value < low || value > high) {
        std::fprintf(stderr, "gkt vce say: %s — число от %d до %d, а не '%s'\n", what, low, high, s.c_str());
        return false;
    }
    return true;
}

// Speaks one text into the slot; 0, or the exit status of a failure.
int Speak(voice::VoiceBank& bank, uint8_t slot, const std::string& text, const voice::SpeechOptions& options,
          uint32_t* samples) {
    // Any synthesis failure gives 2; storing follows the same rules as a converted import.
    const voice::SpokenPhrase spoken = voice::SynthesizeSpeech(text, options);
    if (spoken.result != voice::SpeechResult::Spoken) {
        std::fprintf(stderr, "gkt: %s\n", voice::SpeechMessage(spoken.result));
        return 2;
    }
    return StorePhrase(bank, slot, spoken.pcm, text, samples);
}

// gkt vce say [--speed WPM] [--pitch N] (FILE EVENT [TEXT] | --all-empty FILE)
int Say(Args args) {
    // Options come before the positional arguments. The loop stops at the first word without "--",
    // or at --speed or --pitch with no value after it. Such a word is then left as a positional
    // argument for the count check below.
    voice::SpeechOptions options;
    bool allEmpty = false;
    while (!args.empty() && args[0].rfind("--", 0) == 0) {
        if (args[0] == "--all-empty") {
            allEmpty = true;
            args.erase(args.begin());
        } else if ((args[0] == "--speed" || args[0] == "--pitch") && args.size() >= 2) {
            const bool speed = args[0] == "--speed";
            // Speed is checked against 80 to 450 and pitch against 0 to 100. When an option is
            // repeated, the last value wins.
            if (!ParseNumber(args[1], speed ? 80 : 0, speed ? 450 : 100, speed ? "скорость" : "высота голоса",
                             speed ? options.wordsPerMinute : options.pitch))
                return 2;
            args.erase(args.begin(), args.begin() + 2);
        } else {
            break;
        }
    }
    // With --all-empty only FILE may remain; otherwise FILE EVENT and an optional TEXT.
    if (allEmpty ? args.size() != 1 : (args.size() != 2 && args.size() != 3)) {
        std::fprintf(stderr, "gkt vce say: wrong arguments\n\n%s", kVceHelp);
        return 2;
    }
    uint8_t slot = 0;
    if (!allEmpty && !ParseEvent(args[1], slot))
        return 2;
    voice::VoiceBank bank;
    if (!Load(args[0], bank))
        return 2;
    if (!allEmpty) {
        // With no TEXT, the event's own name is spoken.
        const std::string text = args.size() == 3 ? args[2] : voice::text::kEvents[slot];
        uint32_t samples = 0;
        if (const int status = Speak(bank, slot, text, options, &samples); status != 0)
            return status;
        if (!Save(args[0], bank))
            return 2;
        std::printf("Отсчётов: %u, %s Сек.\n", samples, voice::SecondsText(samples).c_str());
        return 0;
    }
    // Every event without a phrase gets its name; the file is written only
    // when all of them fitted.
    int spoken = 0;
    // The running total is 64-bit so the sum cannot wrap; it is narrowed only for display.
    uint64_t used = 0;
    // Only event slots are spoken into. The first Speak failure returns its status at once, for
    // example 1 when the memory is full.
    for (int k = 0; k < voice::kEventCount; ++k) {
        // A slot that already has a phrase keeps it.
        if (bank.Slots[size_t(k)].Count > 0)
            continue;
        uint32_t samples = 0;
        if (const int status = Speak(bank, uint8_t(k), voice::text::kEvents[k], options, &samples);
            status != 0)
            return status;
        std::printf("%2d %8u %8s Сек.  %s\n", k, samples, voice::SecondsText(samples).c_str(),
                    voice::text::kEvents[k]);
        ++spoken;
        used += samples;
    }
    // When every event already had a phrase, the file is not rewritten. The summary still prints 0
    // events.
    if (spoken > 0 && !Save(args[0], bank))
        return 2;
    std::printf("Озвучено событий: %d, %s Сек.    Свободно: %s Сек.\n", spoken,
                voice::SecondsText(uint32_t(used)).c_str(), voice::SecondsText(bank.FreeSamples()).c_str());
    return 0;
}

} // namespace

// The branch for import with options needs at least five arguments and a second word starting with
// "--". It is tried before plain import, which takes exactly FILE EVENT WAV.
int VceCommand(const Args& args) {
    if (args.empty()) {
        std::fputs(kVceHelp, stderr);
        return 2;
    }
    // Asked anywhere, help is help: 'gkt vce new --help' must not write a
    // file of that name (name such a file ./--help).
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(kVceHelp, stdout);
            return 0;
        }
    const std::string& sub = args[0];
    uint8_t slot = 0;
    // Saves a bank that was never loaded, so no slot holds a phrase.
    if (sub == "new" && args.size() == 2) {
        voice::VoiceBank bank;
        return Save(args[1], bank) ? 0 : 2;
    }
    if (sub == "info" && args.size() == 2) {
        voice::VoiceBank bank;
        return Load(args[1], bank) ? Info(bank) : 2;
    }
    if (sub == "import" && args.size() >= 5 && args[1].rfind("--", 0) == 0) {
        // Options before the file, in any order, each at most once.
        ImportOptions options;
        bool convert = false;
        size_t i = 1;
        // Each known flag maps to its bool. An unknown word, or a flag already set (as in "--trim
        // --trim"), stops with 2.
        for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
            bool* flag = args[i] == "--convert"    ? &convert
                         : args[i] == "--trim"     ? &options.trim
                         : args[i] == "--loudness" ? &options.loudness
                                                   : nullptr;
            if (flag == nullptr || *flag) {
                std::fprintf(stderr, "gkt vce import: неизвестный или повторённый ключ '%s'\n\n%s",
                             args[i].c_str(), kVceHelp);
                return 2;
            }
            *flag = true;
        }
        // After the options, exactly FILE EVENT SOUND must remain.
        if (args.size() - i != 3) {
            std::fprintf(stderr, "gkt vce import: wrong arguments\n\n%s", kVceHelp);
            return 2;
        }
        if (!ParseEvent(args[i + 1], slot))
            return 2;
        return ImportConverted(args[i], slot, args[i + 2], options);
    }
    if (sub == "say")
        return Say(Args(args.begin() + 1, args.end()));
    if (sub == "import" && args.size() == 4) {
        if (!ParseEvent(args[2], slot))
            return 2;
        return Import(args[1], slot, args[3]);
    }
    if (sub == "delete" && args.size() == 3) {
        voice::VoiceBank bank;
        if (!ParseEvent(args[2], slot) || !Load(args[1], bank))
            return 2;
        // Only this slot is emptied; the other phrases are kept when the image is rebuilt on save.
        bank.ClearSlot(slot);
        return Save(args[1], bank) ? 0 : 2;
    }
    if (sub == "export" && args.size() == 4) {
        voice::VoiceBank bank;
        if (!ParseEvent(args[2], slot) || !Load(args[1], bank))
            return 2;
        // The voice file is only read; only the WAV output is written.
        if (!voice::ExportPhraseWav(bank.Slots[slot], args[3])) {
            std::fprintf(stderr, "gkt: %s: %s\n", args[3].c_str(), voice::text::kCannotSave);
            return 2;
        }
        return 0;
    }
    std::fprintf(stderr, "gkt vce: wrong command or arguments\n\n%s", kVceHelp);
    return 2;
}

// Names the commands that VoiceLinkCommand handles.
bool IsVoiceLinkCommand(const std::string& command) {
    return command == "voice-program" || command == "voice-read" || command == "voice-compare";
}

// Checks the arguments, loads the file for program or compare, and opens the port. It then runs
// the transfer, records a successful one in history, saves what was read, and closes the port.
int VoiceLinkCommand(const GlobalOptions& options, const std::string& command, const Args& args) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(kVceHelp, stdout);
            return 0;
        }
    const bool program = command == "voice-program";
    // --no-verify is accepted only for voice-program, and only as the second argument.
    const bool noVerify = program && args.size() == 2 && args[1] == "--no-verify";
    if (args.size() != 1 && !noVerify) {
        std::fprintf(stderr, "gkt %s: wrong arguments\n\n%s", command.c_str(), kVceHelp);
        return 2;
    }
    if (options.port.empty()) {
        std::fprintf(stderr, "gkt %s: --port PORT is needed\n\n%s", command.c_str(), kVceHelp);
        return 2;
    }
    // The checks above leave one or two arguments, so args[0] is there.
    const std::string& file = args[0];
    gktlink::TransferMode mode = gktlink::TransferMode::Read;
    if (program)
        mode = gktlink::TransferMode::Program;
    else if (command == "voice-compare")
        mode = gktlink::TransferMode::Compare;

    // The window's way: the image sent or compared is built from the phrases.
    voice::VoiceBank working;
    voice::VoiceBank receive;
    // For a read, the bank is not loaded from the file and its image is built from an empty bank.
    if (mode != gktlink::TransferMode::Read && !Load(file, working))
        return 2;
    working.BuildImage();

    voice::TransferControls controls;
    // Ties Ctrl-C and SIGTERM to the transfer's cancel flag for as long as the transfer runs.
    TransferInterrupt interrupt(controls.cancel);
    ToolPort toolPort;
    if (!toolPort.Open(options))
        return 2;
    // When the port reports Refused, no transfer runs: the result is 1 if closing succeeds, else
    // 2.
    if (toolPort.Refused())
        return toolPort.Close() ? 1 : 2;
    gktlink::Port* port = &toolPort.Port();

    // Answers the question the transfer asks after programming: compare unless --no-verify was
    // given.
    controls.showCompareChoice = [&] { controls.compareAfterProgramming = !noVerify; };
    int exitCode = 1;
    {
        // The status object is scoped so the console progress ends before the save and close
        // messages.
        ConsoleStatus status(true);
        const auto result = voice::RunVoiceTransfer(*port, status, mode, working, receive, controls);
        // Finish turns a cancel by signal into its own exit status; otherwise success gives 0 and
        // anything else 1.
        exitCode = interrupt.Finish(status, result == gktlink::TransferOutcome::Cancelled,
                                    result == gktlink::TransferOutcome::Success ? 0 : 1);
        // Only a successful transfer is kept in history. The bytes kept are the image written for
        // voice-program, and the image received for read and compare.
        if (result == gktlink::TransferOutcome::Success)
            KeepInHistory(options, true, command, status.FirmwareId(),
                          voice::VoiceFileBytes(program ? working.Image : receive.Image));
    }
    // Only a successful read writes FILE, so a failed or stopped read leaves it untouched.
    if (exitCode == 0 && mode == gktlink::TransferMode::Read) {
        // Saved as the window saves what it read: phrases parsed, image rebuilt.
        working.ParseImage();
        // Save rebuilds the image from the parsed phrases before writing.
        if (!Save(file, working))
            exitCode = 2;
    }
    // A failed close raises 0 or 1 to 2; signal statuses such as 130 stay as they are.
    if (!toolPort.Close() && exitCode < 2)
        exitCode = 2;
    return exitCode;
}

} // namespace gkt

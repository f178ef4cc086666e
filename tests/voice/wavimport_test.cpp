// WAV import: the accepted layouts, every refusal, truncation to the free
// memory, short files and sizes that lie.

#include "voice/core/texts.h"
#include "voice/core/wavimport.h"
#include "wavfixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace voice;
using namespace wavfixture;

namespace {

std::vector<int16_t> Ramp(size_t n) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = int16_t(i * 37);
    return s;
}

// The slot a bank gets from feeding the samples directly.
std::vector<uint8_t> Encoded(const std::vector<int16_t>& s) {
    VoiceBank b;
    b.ClearSlot(0);
    for (int16_t x : s)
        b.AddSample(0, x);
    return b.Slots[0].Data;
}

struct Import {
    WavImport r;
    int announced = 0;
};

Import ImportInto(VoiceBank& bank, uint8_t slot, const std::string& path) {
    Import i;
    i.r = ImportWav(bank, slot, path, [&] { ++i.announced; });
    return i;
}

} // namespace

// Each case changes one thing in the default file: 8000 Hz, mono, 16-bit, 100 samples. The
// expected count is the number of ramp samples the slot must then hold.
TEST(WavImport, Accepted) {
    struct Case {
        const char* what;
        Wav wav;
        size_t samples;
    };
    Wav fmt18;
    fmt18.fmtSize = 18;
    Wav list;
    // The LIST size of 10 matches "INFOabcdef" exactly, so no padding byte follows.
    list.between = std::string("LIST") + std::string("\x0A\0\0\0", 4) + "INFOabcdef";
    Wav odd;
    // The 101 declared bytes hold 50 whole samples; the 51st byte is dropped, so 50 samples are
    // expected even though 100 are written.
    odd.dataSize = 2 * 50 + 1; // the odd last byte is not a sample
    Wav tail;
    tail.after = "trailing chunk bytes";
    // Chunks of odd size are followed by a padding byte; the search for
    // "data" passes over it like any other byte.
    Wav fmt17;
    // Bytes resizes the 16-byte format body to 17, adding one zero; the extra zero in between is
    // the chunk's padding byte.
    fmt17.fmtSize = 17;
    fmt17.between = std::string(1, '\0');
    Wav oddList;
    // A 5-byte LIST body, "INFOa", followed by its padding byte.
    oddList.between = std::string("LIST") + std::string("\x05\0\0\0", 4) + "INFOa" + std::string(1, '\0');
    Wav factAndOddList;
    // A fact chunk with a 4-byte body, then a LIST chunk whose body is "abc" plus a padding byte.
    factAndOddList.between = std::string("fact") + std::string("\x04\0\0\0", 4) +
                             std::string("\x10\x27\0\0", 4) + std::string("LIST") +
                             std::string("\x03\0\0\0", 4) + "abc" + std::string(1, '\0');
    const std::vector<Case> cases = {
        {"16-byte format chunk", Wav{}, 100},
        {"18-byte format chunk", fmt18, 100},
        {"17-byte format chunk and its padding byte", fmt17, 100},
        {"LIST chunk before data", list, 100},
        {"odd LIST chunk and its padding byte", oddList, 100},
        {"fact chunk, then an odd LIST chunk", factAndOddList, 100},
        {"odd data size", odd, 50},
        {"bytes after the RIFF body", tail, 100},
    };
    TempDir dir("wav-ok");
    // Each case is copied so that its samples can be set here. Every case gets the same 100-sample
    // ramp, whatever its declared sizes.
    for (Case c : cases) {
        c.wav.samples = Ramp(100);
        VoiceBank bank;
        // All cases reuse a.wav; Write truncates it each time.
        const auto imp = ImportInto(bank, 4, dir.Write("a.wav", Bytes(c.wav)));
        EXPECT_EQ(imp.r.result, WavResult::Loaded) << c.what;
        EXPECT_EQ(imp.r.samples, c.samples) << c.what;
        EXPECT_EQ(imp.announced, 0) << c.what;
        EXPECT_EQ(bank.Slots[4].Data, Encoded(Ramp(c.samples))) << c.what;
    }
}

TEST(WavImport, Refusals) {
    struct Case {
        const char* what;
        std::string bytes;
        WavResult result;
    };
    // Builds a 10-sample file after one change to the defaults. The good file is 64 bytes: "RIFF"
    // and R, then "WAVE" at 8, "fmt " at 12, its size at 16, the format body from 20 to 36, "data"
    // at 36, L at 40 and samples from 44.
    auto with = [](auto change) {
        Wav w;
        w.samples = Ramp(10);
        change(w);
        return Bytes(w);
    };
    const std::string good = with([](Wav&) {});
    auto patched = [&](size_t at, const std::string& b) {
        std::string s = good;
        s.replace(at, b.size(), b);
        return s;
    };
    const std::vector<Case> cases = {
        {"empty file", "", WavResult::OpenError},
        {"15 bytes", good.substr(0, 15), WavResult::OpenError},
        {"16 bytes", good.substr(0, 16), WavResult::BadFormat},
        {"not RIFF", patched(0, "RIFX"), WavResult::BadFormat},
        {"not WAVE", patched(8, "AVI "), WavResult::BadFormat},
        {"format chunk not first", patched(12, "LIST"), WavResult::BadFormat},
        {"RIFF size 11", patched(4, std::string("\x0B\0\0\0", 4)), WavResult::BadFormat},
        {"RIFF size 12: no room for F", patched(4, std::string("\x0C\0\0\0", 4)), WavResult::BadFormat},
        {"format chunk 15", with([](Wav& w) { w.fmtSize = 15; }), WavResult::BadFormat},
        {"format chunk 101", with([](Wav& w) { w.fmtSize = 101; }), WavResult::BadFormat},
        {"format chunk beyond R", patched(4, std::string("\x1B\0\0\0", 4)), WavResult::BadFormat},
        {"file ends in the format chunk", good.substr(0, 30), WavResult::BadFormat},
        {"stereo", with([](Wav& w) { w.channels = 2; }), WavResult::NotPcm},
        {"11025 Hz", with([](Wav& w) { w.rate = 11025; }), WavResult::NotPcm},
        {"8 bit", with([](Wav& w) {
             // Rate and alignment are kept consistent with 8 bits, so only the bit depth is wrong.
             w.bits = 8;
             w.align = 1;
             w.byteRate = 8000;
         }),
         WavResult::NotPcm},
        {"compressed", with([](Wav& w) { w.format = 17; }), WavResult::NotPcm},
        {"byte rate", with([](Wav& w) { w.byteRate = 16001; }), WavResult::NotPcm},
        {"alignment", with([](Wav& w) { w.align = 4; }), WavResult::NotPcm},
        // The format is checked before the chunk sizes after it.
        {"stereo without data", with([](Wav& w) { w.channels = 2; }).substr(0, 36), WavResult::NotPcm},
        {"no data chunk", good.substr(0, 36), WavResult::BadFormat},
        {"R ends before data", with([](Wav& w) { w.riffSize = 4 + 24 + 3; }), WavResult::BadFormat},
        {"R ends inside L", with([](Wav& w) { w.riffSize = 4 + 24 + 4 + 2; }), WavResult::BadFormat},
        {"file ends inside L", good.substr(0, 42), WavResult::BadFormat},
    };
    TempDir dir("wav-bad");
    for (const Case& c : cases) {
        VoiceBank bank;
        // The target slot already holds 30 samples, so a refusal that altered it would show.
        bank.ClearSlot(2);
        for (int16_t s : Ramp(30))
            bank.AddSample(2, s);
        const auto before = bank.Slots[2].Data;
        const auto imp = ImportInto(bank, 2, dir.Write("bad.wav", c.bytes));
        EXPECT_EQ(imp.r.result, c.result) << c.what;
        EXPECT_EQ(bank.Slots[2].Data, before) << c.what << ": the bank is untouched";
    }
    VoiceBank bank;
    // A missing file gives CannotOpen, unlike the short files above, which open but give
    // OpenError.
    EXPECT_EQ(ImportInto(bank, 0, dir.File("missing.wav")).r.result, WavResult::CannotOpen);
    // A folder opens for reading on Linux but cannot be opened as a file.
    EXPECT_EQ(ImportInto(bank, 0, dir.path.string()).r.result, WavResult::CannotOpen);
}

TEST(WavImport, ReadOnlyFileOpens) {
    TempDir dir("wav-ro");
    Wav w;
    w.samples = Ramp(10);
    const auto path = dir.Write("ro.wav", Bytes(w));
    ::chmod(path.c_str(), 0444);
    VoiceBank bank;
    EXPECT_EQ(ImportInto(bank, 0, path).r.result, WavResult::Loaded);
}

TEST(WavImport, NamedPipeWithoutWriterDoesNotHang) {
    TempDir dir("wav-fifo");
    const std::string path = dir.File("pipe.wav");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Should the import wait for a writer, one comes after two seconds so
    // that the test ends and fails rather than hanging.
    std::atomic<bool> finished{false}, rescued{false};
    // Polls 40 times 50 ms. A FIFO opened for reading blocks until a writer appears, so opening
    // and closing the write end releases a stuck import.
    std::thread rescue([&] {
        for (int i = 0; i < 40 && !finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!finished) {
            rescued = true;
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    });
    VoiceBank bank;
    const auto imp = ImportInto(bank, 0, path);
    // Set only after the import returns; the rescue thread stops polling at its next check.
    finished = true;
    rescue.join();
    EXPECT_FALSE(rescued);
    // A FIFO with no writer yields no bytes, which counts as fewer than 16.
    EXPECT_EQ(imp.r.result, WavResult::OpenError);
}

TEST(WavImport, Messages) {
    EXPECT_STREQ(WavMessage(WavResult::CannotOpen), "Невозможно открыть файл");
    EXPECT_STREQ(WavMessage(WavResult::OpenError), "Ошибка при открытии файла");
    EXPECT_STREQ(WavMessage(WavResult::BadFormat), "Неверный формат файла");
    EXPECT_STREQ(WavMessage(WavResult::NotPcm),
                 "Неверный формат файла.\nИспользуйте только WAV файл формата: PCM 8000 кГц; 16 бит; Моно.");
    EXPECT_STREQ(WavMessage(WavResult::MemoryFull),
                 "Загрузка звукового фрагмента невозможна.\nИспользовано 100% памяти.");
    EXPECT_STREQ(WavCaption(WavResult::NotPcm), "Открытие файла");
    EXPECT_STREQ(WavCaption(WavResult::MemoryFull), "Загрузка звукового фрагмента");
}

TEST(WavImport, TruncatedToTheFreeMemory) {
    TempDir dir("wav-cut");
    VoiceBank bank;
    // Leave exactly 2 seconds free.
    bank.ClearSlot(0);
    // Leaves 16000 free samples, two seconds at 8000 per second.
    for (uint32_t i = 0; i < kSampleCapacity - 16000; ++i)
        bank.AddSample(0, 0);
    Wav w;
    // 40000 samples offered; only the 16000 that fit are kept, and the callback runs once.
    w.samples = Ramp(5 * 8000);
    const auto imp = ImportInto(bank, 9, dir.Write("5s.wav", Bytes(w)));
    EXPECT_EQ(imp.r.result, WavResult::Loaded);
    EXPECT_TRUE(imp.r.truncated);
    EXPECT_EQ(imp.announced, 1);
    EXPECT_EQ(bank.Slots[9].Count, 16000u);
    EXPECT_EQ(bank.FreeSamples(), 0u);
    EXPECT_EQ(bank.Slots[9].Data, Encoded(Ramp(16000)));

    // Full memory, empty slot: refused, nothing changes.
    const auto imp2 = ImportInto(bank, 10, dir.File("5s.wav"));
    EXPECT_EQ(imp2.r.result, WavResult::MemoryFull);
    EXPECT_EQ(imp2.announced, 0);
    EXPECT_EQ(bank.Slots[9].Count, 16000u);

    // Replacing the phrase of a slot frees its space first.
    w.samples = Ramp(16000);
    // Changing the first sample makes the new phrase differ from the old one. Its 16000 samples
    // fit exactly because slot 9's own 16000 are freed first.
    w.samples[0] = 999;
    const auto imp3 = ImportInto(bank, 9, dir.Write("2s.wav", Bytes(w)));
    EXPECT_EQ(imp3.r.result, WavResult::Loaded);
    EXPECT_FALSE(imp3.r.truncated);
    EXPECT_EQ(bank.Slots[9].Data, Encoded(w.samples));
}

TEST(WavImport, SizesThatLie) {
    TempDir dir("wav-lie");
    // L beyond the file: the samples present.
    Wav w;
    w.samples = Ramp(100);
    // L claims 100000 bytes, but only 200 are present, so 100 samples are read.
    w.dataSize = 100000;
    w.riffSize = 200000;
    VoiceBank bank;
    auto imp = ImportInto(bank, 1, dir.Write("l.wav", Bytes(w)));
    EXPECT_EQ(imp.r.result, WavResult::Loaded);
    EXPECT_EQ(imp.r.samples, 100u);

    // A file that ends in the middle of a sample.
    std::string cut = Bytes(w);
    // 199 bytes remain, giving 99 whole samples.
    cut.pop_back();
    imp = ImportInto(bank, 1, dir.Write("cut.wav", cut));
    EXPECT_EQ(imp.r.samples, 99u);

    // L covers bytes after the RIFF body: they are not read.
    Wav big;
    big.samples = Ramp(100);
    // L spans the 200 sample bytes and 200 of the 0x55 bytes. R still ends after the samples, so
    // reading stops there and the slot holds the ramp alone.
    big.dataSize = 400;
    big.after = std::string(300, '\x55');
    imp = ImportInto(bank, 1, dir.Write("after.wav", Bytes(big)));
    EXPECT_EQ(imp.r.samples, 100u);
    EXPECT_EQ(bank.Slots[1].Data, Encoded(Ramp(100)));

    // L larger than the free memory but the file short: announced, cut, and
    // then just the samples present.
    Wav huge;
    huge.samples = Ramp(10);
    // This L exceeds any free memory, so the callback is announced, but only the 10 samples
    // present are taken.
    huge.dataSize = 0xFFFFFFFF;
    imp = ImportInto(bank, 1, dir.Write("huge.wav", Bytes(huge)));
    EXPECT_EQ(imp.announced, 1);
    EXPECT_EQ(imp.r.samples, 10u);
}

TEST(WavImport, DataInsideAListChunkIsTakenForTheDataChunk) {
    // The data chunk is found by name, not by following chunk sizes.
    TempDir dir("wav-list");
    Wav w;
    std::string inner = "xxdata";
    Put32(inner, 4);
    Put16(inner, 500);
    Put16(inner, 600);
    // The inner bytes hold "data", a size of 4 and two samples. The import stops there, so the
    // slot gets 500 and 600, not the 10 ramp samples of the real data chunk.
    w.between = "LIST" + std::string("\x10\0\0\0", 4) + inner;
    w.samples = Ramp(10);
    VoiceBank bank;
    const auto imp = ImportInto(bank, 0, dir.Write("w.wav", Bytes(w)));
    EXPECT_EQ(imp.r.result, WavResult::Loaded);
    EXPECT_EQ(bank.Slots[0].Data, Encoded({500, 600}));
}

TEST(WavImport, ExportOfAnImportedToneIsClose) {
    TempDir dir("wav-tone");
    Wav w;
    // Two seconds of tone. The encoding is lossy, so the decoded samples are compared by
    // signal-to-noise ratio rather than for equality.
    w.samples = Tone(16000, 440, 12000);
    VoiceBank bank;
    ASSERT_EQ(ImportInto(bank, 0, dir.Write("tone.wav", Bytes(w))).r.result, WavResult::Loaded);
    const auto out = WavFileBytes(DecodePhrase(bank.Slots[0].Data.data(), bank.Slots[0].Count));
    // The exported file imports again under the same rules.
    VoiceBank again;
    ASSERT_EQ(ImportInto(again, 0, dir.Write("out.wav", out)).r.result, WavResult::Loaded);
    EXPECT_EQ(again.Slots[0].Count, 16000u);
    // A 44-byte header followed by 16000 little-endian 16-bit samples.
    ASSERT_EQ(out.size(), 44 + 32000u);
    double signal = 0, noise = 0;
    for (size_t i = 0; i < w.samples.size(); ++i) {
        const int16_t d = int16_t(uint8_t(out[44 + 2 * i]) | uint8_t(out[45 + 2 * i]) << 8);
        signal += double(w.samples[i]) * w.samples[i];
        noise += double(w.samples[i] - d) * (w.samples[i] - d);
    }
    const double snr = 10 * std::log10(signal / noise);
    std::printf("export of an imported 440 Hz tone: SNR %.1f dB\n", snr);
    // Above 20 dB, the error energy stays under one hundredth of the signal energy.
    EXPECT_GT(snr, 20.0);
}

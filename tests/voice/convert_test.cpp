// The converting import: sound files of several formats, rates, widths and
// channel counts become 8000 Hz mono phrases of the right length, frequency
// and peak; unreadable files are refused; storing goes through the WAV
// import's own path (slot, free memory, truncation).

#include "soundfixture.h"
#include "voice/core/convert.h"
#include "voice/core/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using soundfixture::Sound;

class TempDir {
  public:
    TempDir() {
        std::string templ = (fs::temp_directory_path() / "gkt-convert-XXXXXX").string();
        path_ = ::mkdtemp(templ.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string File(const std::string& name) const { return (fs::path(path_) / name).string(); }

  private:
    std::string path_;
};

TEST(ConvertedLength, RoundsToTheNearestSampleHalvesUp) {
    struct Case {
        uint64_t frames;
        int rate;
        uint64_t length;
    } cases[] = {
        {44100, 44100, 8000}, {11025, 22050, 4000}, {1, 44100, 0},    {3, 44100, 1},
        {11, 88000, 1},       {441, 44100, 80},     {442, 44100, 80}, {443, 44100, 80},
        {447, 44100, 81},     {8000, 8000, 8000},   {0, 8000, 0},     {3, 48000, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(voice::ConvertedLength(c.frames, c.rate), c.length) << c.frames << " at " << c.rate;
}

struct FormatCase {
    const char* name;
    const char* file;
    Sound sound;
};

class ConvertFormats : public testing::TestWithParam<FormatCase> {};

// Each file becomes mono at 8000 Hz, as long as the frames libsndfile reads
// from it give by ConvertedLength (exact to the sample), the sine at the
// same frequency (within 1 %) and the peak at 0.9 of full scale.
TEST_P(ConvertFormats, MonoAt8000WithLengthFrequencyAndPeak) {
    const FormatCase& c = GetParam();
    if (!soundfixture::Writable(c.sound))
        GTEST_SKIP() << "libsndfile cannot write " << c.name << " here";
    TempDir dir;
    const std::string path = dir.File(c.file);
    ASSERT_TRUE(soundfixture::Write(path, c.sound));
    const int64_t frames = soundfixture::FramesRead(path);
    // libsndfile reads back exactly the frames written, the lossy formats
    // too (Vorbis keeps the count, the MP3 encoder's delay and padding are in
    // its LAME tag), so the length is checked to the sample for every format.
    EXPECT_EQ(frames, c.sound.frames);
    const voice::ConvertedPhrase p = voice::ConvertSoundFile(path);
    ASSERT_EQ(p.result, voice::ConvertResult::Converted) << p.detail;
    EXPECT_EQ(p.sourceRate, c.sound.rate);
    EXPECT_EQ(p.sourceChannels, c.sound.channels);
    EXPECT_EQ(p.sourceFrames, uint64_t(frames));
    EXPECT_EQ(p.pcm.size(), voice::ConvertedLength(uint64_t(frames), c.sound.rate));
    EXPECT_EQ(p.fullLength, p.pcm.size());
    EXPECT_NEAR(soundfixture::Frequency(p.pcm), c.sound.frequency, c.sound.frequency / 100);
    EXPECT_EQ(soundfixture::Peak(p.pcm), 29490); // lrint(0.9 * 32767)
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConvertFormats,
    testing::Values(FormatCase{"WAV 44.1 kHz 16 bit stereo",
                               "stereo.wav",
                               {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 44100, 440, 0.5}},
                    FormatCase{"WAV 22.05 kHz 8 bit mono",
                               "eight.wav",
                               {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 22050, 1, 11025 + 3, 1000, 0.7}},
                    FormatCase{"WAV 48 kHz float, 3 channels",
                               "float.wav",
                               {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 3, 24007, 300, 0.25}},
                    FormatCase{"WAV 8 kHz 16 bit mono, quiet",
                               "same.wav",
                               {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 4001, 500, 0.05}},
                    FormatCase{"FLAC 48 kHz 24 bit mono",
                               "sine.flac",
                               {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 1, 14400, 600, 0.5}},
                    FormatCase{"Ogg Vorbis 32 kHz stereo",
                               "sine.ogg",
                               {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 32000, 2, 16000, 800, 0.5}},
                    FormatCase{"MP3 44.1 kHz mono",
                               "sine.mp3",
                               {SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1, 22050, 440, 0.5}}),
    [](const testing::TestParamInfo<FormatCase>& info) {
        std::string n;
        for (const char* p = info.param.file; *p; ++p)
            n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

// What the call writes to the standard error stream.
std::string StandardError(const std::function<void()>& call) {
    std::fflush(stderr);
    char name[] = "/tmp/gkt-stderr-XXXXXX";
    const int capture = ::mkstemp(name);
    const int saved = ::dup(2);
    ::dup2(capture, 2);
    call();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::string text(size_t(::lseek(capture, 0, SEEK_END)), '\0');
    if (::pread(capture, text.data(), text.size(), 0) < 0)
        text = "(unreadable)";
    ::close(capture);
    ::unlink(name);
    return text;
}

// MPEG audio is decoded without a word on the terminal: an MP3 cut short (as
// a broken download leaves it) or with damaged frames converts what it
// holds, and a file that only begins like MPEG audio is refused, none
// printing the decoder's notes.
TEST(ConvertSoundFile, MpegIsReadQuietly) {
    const Sound sine{SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1, 44100, 440, 0.5};
    if (!soundfixture::Writable(sine))
        GTEST_SKIP() << "libsndfile cannot write MP3 here";
    TempDir dir;
    const std::string whole = dir.File("whole.mp3");
    ASSERT_TRUE(soundfixture::Write(whole, sine));
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u);
    const std::string cut = dir.File("cut.mp3");
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() * 3 / 5);
    const std::string fake = dir.File("fake.mp3");
    std::ofstream(fake, std::ios::binary) << std::string("\xFF\xFB\x90\x00", 4) << std::string(5000, '\0');

    voice::ConvertedPhrase cutPhrase, fakePhrase, resyncPhrase;
    const std::string printed = StandardError([&] {
        cutPhrase = voice::ConvertSoundFile(cut);
        fakePhrase = voice::ConvertSoundFile(fake);
        // Damaged frames the decoder resyncs over.
        resyncPhrase = voice::ConvertSoundFile(GKT_TEST_DATA "/resync.mp3");
    });
    EXPECT_EQ(printed, "");
    EXPECT_EQ(resyncPhrase.result, voice::ConvertResult::Converted) << resyncPhrase.detail;
    ASSERT_EQ(cutPhrase.result, voice::ConvertResult::Converted) << cutPhrase.detail;
    EXPECT_EQ(cutPhrase.sourceRate, 44100);
    EXPECT_GT(cutPhrase.pcm.size(), 8000u * 2 / 5);
    EXPECT_LT(cutPhrase.pcm.size(), 8000u);
    EXPECT_NEAR(soundfixture::Frequency(cutPhrase.pcm), 440, 4.4);
    EXPECT_EQ(fakePhrase.result, voice::ConvertResult::Unreadable);
    EXPECT_TRUE(fakePhrase.pcm.empty());
}

TEST(ConvertSoundFile, RefusesWhatItCannotRead) {
    TempDir dir;
    const std::string text = dir.File("notes.wav");
    std::ofstream(text) << "not a sound file at all, just some words\n";
    const std::string empty = dir.File("empty.wav");
    std::ofstream(empty).close();
    const std::string silent = dir.File("silent.wav");
    ASSERT_TRUE(soundfixture::Write(silent, Sound{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 2, 0, 0}));
    struct Case {
        std::string path;
        voice::ConvertResult result;
    } cases[] = {
        {text, voice::ConvertResult::Unreadable},
        {empty, voice::ConvertResult::Unreadable},
        {dir.File("missing.wav"), voice::ConvertResult::CannotOpen},
        {dir.File(""), voice::ConvertResult::CannotOpen}, // the folder itself
        {silent, voice::ConvertResult::Empty},            // two frames: no sample at 8000 Hz
    };
    for (const Case& c : cases) {
        const voice::ConvertedPhrase p = voice::ConvertSoundFile(c.path);
        EXPECT_EQ(p.result, c.result) << c.path;
        EXPECT_TRUE(p.pcm.empty());
        EXPECT_STRNE(voice::ConvertMessage(p.result), "");
    }
    EXPECT_STREQ(voice::ConvertMessage(voice::ConvertResult::Unreadable), voice::text::kConvertUnreadable);
}

// Writes frames of float samples as they are, NaN and infinity too.
bool WriteFloats(const std::string& path, const std::vector<float>& samples, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr)
        return false;
    const bool ok =
        sf_writef_float(f, samples.data(), sf_count_t(samples.size())) == sf_count_t(samples.size());
    return sf_close(f) == 0 && ok;
}

// Rewrites the sample rate (and byte rate) of a plain WAV file's header.
bool SetHeaderRate(const std::string& path, uint32_t rate) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    std::string head(64, '\0');
    f.read(head.data(), std::streamsize(head.size()));
    const size_t fmt = head.find("fmt ");
    if (fmt == std::string::npos)
        return false;
    uint16_t align = 0;
    std::memcpy(&align, head.data() + fmt + 20, 2);
    const uint32_t bytes = rate * align;
    f.seekp(std::streamoff(fmt + 12));
    f.write(reinterpret_cast<const char*>(&rate), 4);
    f.write(reinterpret_cast<const char*>(&bytes), 4);
    return bool(f);
}

// A header naming a rate no sound file has, and samples that are not
// numbers, are a damaged file: refused with the unreadable-file message,
// never converted (a NaN would become a full-scale sample).
TEST(ConvertSoundFile, RefusesImpossibleRatesAndNonFiniteSamples) {
    TempDir dir;
    const std::string fast = dir.File("two-megahertz.wav");
    ASSERT_TRUE(soundfixture::Write(fast, Sound{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 4000, 440, 0.5}));
    ASSERT_TRUE(SetHeaderRate(fast, 2000000));
    const std::string above = dir.File("above.wav");
    ASSERT_TRUE(
        soundfixture::Write(above, Sound{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 4000, 440, 0.5}));
    ASSERT_TRUE(SetHeaderRate(above, uint32_t(voice::kMaxSourceRate) + 1));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> some(8000, 0.25f);
    struct Case {
        const char* name;
        std::vector<float> samples;
    } floats[] = {
        {"nan.wav", std::vector<float>(8000, nan)},
        {"one-nan.wav",
         [&] {
             auto v = some;
             v[4321] = nan;
             return v;
         }()},
        {"inf.wav",
         [&] {
             auto v = some;
             v[10] = inf;
             return v;
         }()},
        {"minus-inf.wav",
         [&] {
             auto v = some;
             v.back() = -inf;
             return v;
         }()},
    };
    std::vector<std::string> paths = {fast, above};
    for (const Case& c : floats) {
        paths.push_back(dir.File(c.name));
        ASSERT_TRUE(WriteFloats(paths.back(), c.samples, 8000));
    }
    for (const std::string& path : paths) {
        const voice::ConvertedPhrase p = voice::ConvertSoundFile(path);
        EXPECT_EQ(p.result, voice::ConvertResult::Unreadable) << path;
        EXPECT_TRUE(p.pcm.empty()) << path;
        EXPECT_STREQ(voice::ConvertMessage(p.result), voice::text::kConvertUnreadable);
    }

    // The highest rate allowed still converts, and so do absurdly large but
    // finite float samples.
    const std::string highest = dir.File("highest.wav");
    ASSERT_TRUE(
        soundfixture::Write(highest, Sound{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 38400, 440, 0.5}));
    ASSERT_TRUE(SetHeaderRate(highest, uint32_t(voice::kMaxSourceRate)));
    const voice::ConvertedPhrase h = voice::ConvertSoundFile(highest);
    ASSERT_EQ(h.result, voice::ConvertResult::Converted);
    EXPECT_EQ(h.pcm.size(), 400u);
    std::vector<float> huge(8000);
    for (size_t i = 0; i < huge.size(); ++i)
        huge[i] = (i % 20 < 10 ? 3e38f : -3e38f);
    const std::string loud = dir.File("huge.wav");
    ASSERT_TRUE(WriteFloats(loud, huge, 8000));
    const voice::ConvertedPhrase l = voice::ConvertSoundFile(loud);
    ASSERT_EQ(l.result, voice::ConvertResult::Converted);
    EXPECT_EQ(soundfixture::Peak(l.pcm), 29490);
}

// The progress rises to the whole and a false answer stops the conversion
// with nothing converted; a long file is read no further than it is kept.
TEST(ConvertSoundFile, TellsProgressAndStopsWhenAsked) {
    TempDir dir;
    const std::string path = dir.File("long.wav");
    const int64_t frames = int64_t(voice::kSampleCapacity) * 8; // 16 kHz: 4 times the memory
    ASSERT_TRUE(
        soundfixture::Write(path, Sound{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, frames, 250, 0.5}));
    std::vector<double> told;
    const voice::ConvertedPhrase p = voice::ConvertSoundFile(path, [&](double share) {
        told.push_back(share);
        return true;
    });
    ASSERT_EQ(p.result, voice::ConvertResult::Converted);
    EXPECT_EQ(p.pcm.size(), size_t(voice::kSampleCapacity) + 1);
    EXPECT_EQ(p.sourceFrames, uint64_t(frames));
    ASSERT_GT(told.size(), 10u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), 1.0);
    // Before the last call, what was told stays below the whole: the reading
    // was measured against what is kept, not against the file.
    EXPECT_GT(told[told.size() - 2], 0.9);

    int calls = 0;
    const voice::ConvertedPhrase stopped = voice::ConvertSoundFile(path, [&](double) { return ++calls < 3; });
    EXPECT_EQ(stopped.result, voice::ConvertResult::Cancelled);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(stopped.pcm.empty());
    EXPECT_STREQ(voice::ConvertMessage(stopped.result), "");
}

TEST(ConvertSoundFile, SilenceStaysSilent) {
    TempDir dir;
    const std::string path = dir.File("silence.flac");
    ASSERT_TRUE(soundfixture::Write(path, Sound{SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 16000, 1, 1600, 0, 0}));
    const voice::ConvertedPhrase p = voice::ConvertSoundFile(path);
    ASSERT_EQ(p.result, voice::ConvertResult::Converted);
    EXPECT_EQ(p.pcm, std::vector<int16_t>(800, 0));
}

// A file longer than the whole voice memory is read only as far as needed:
// the phrase is one sample longer than the memory, and its full length is known.
TEST(ConvertSoundFile, LongFileKeepsOneSampleMoreThanTheMemory) {
    TempDir dir;
    const std::string path = dir.File("long.wav");
    const int64_t frames = int64_t(voice::kSampleCapacity) * 2 + 5000; // 16 kHz
    ASSERT_TRUE(
        soundfixture::Write(path, Sound{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, frames, 250, 0.5}));
    const voice::ConvertedPhrase p = voice::ConvertSoundFile(path);
    ASSERT_EQ(p.result, voice::ConvertResult::Converted);
    EXPECT_EQ(p.fullLength, voice::ConvertedLength(uint64_t(frames), 16000));
    EXPECT_EQ(p.pcm.size(), size_t(voice::kSampleCapacity) + 1);
}

TEST(StoreConverted, StoresAsTheWavImportWithTruncation) {
    std::vector<int16_t> pcm(1000);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t((i * 137) % 20000 - 10000);

    // Into an empty bank: the same codes as importing a WAV file of the samples.
    voice::VoiceBank direct;
    voice::VoiceBank converted;
    TempDir dir;
    const std::string wav = dir.File("same.wav");
    std::ofstream(wav, std::ios::binary) << voice::WavFileBytes(pcm);
    ASSERT_EQ(voice::ImportWav(direct, 4, wav, nullptr).result, voice::WavResult::Loaded);
    const voice::WavImport r = voice::StoreConverted(converted, 4, pcm, nullptr);
    EXPECT_EQ(r.result, voice::WavResult::Loaded);
    EXPECT_FALSE(r.truncated);
    EXPECT_EQ(r.samples, 1000u);
    EXPECT_EQ(converted.Slots[4].Data, direct.Slots[4].Data);

    // With 600 samples free (the slot's own phrase counts as free), cut with the warning.
    voice::VoiceBank bank;
    bank.ReserveSlot(0, voice::kSampleCapacity - 600);
    for (uint32_t i = 0; i < voice::kSampleCapacity - 600; ++i)
        bank.AddSample(0, 0);
    bank.AddSample(7, 1);
    bank.AddSample(7, 2);
    EXPECT_EQ(voice::FreeForSlot(bank, 7), 600u);
    int warnings = 0;
    const voice::WavImport cut = voice::StoreConverted(bank, 7, pcm, [&] { ++warnings; });
    EXPECT_EQ(cut.result, voice::WavResult::Loaded);
    EXPECT_TRUE(cut.truncated);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(bank.Slots[7].Count, 600u);
}

} // namespace

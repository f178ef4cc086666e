// The converting import: sound files of several formats, rates, widths and
// channel counts become 8000 Hz mono phrases of the right length, frequency
// and peak; unreadable files are refused; storing goes through the WAV
// import's own path (slot, free memory, truncation).

#include "soundfixture.h"
#include "voice/core/convert.h"
#include "voice/core/texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

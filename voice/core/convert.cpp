#include "voice/core/convert.h"

#include "common/runtimelibrary.h"
#include "common/savefile.h"
#include "voice/core/texts.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <memory>
#include <mpg123.h>
#include <numeric>
#include <optional>
#include <sndfile.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voice {
namespace {

// The sound file libraries are loaded when a file is first converted, not
// with the program: libsndfile pulls in a decoder library for each format it
// reads, costing every start of Vokalo and gkt, and most starts import
// nothing. Their headers still give the types and constants; the names are
// the libraries' ABI.
common::RuntimeLibrary sndfileLibrary("libsndfile.so.1");
common::RuntimeLibrary mpegLibrary("libmpg123.so.0");

// A header may give a function another name (libmpg123's large-file names):
// the name looked up is the one a program built with it would link.
#define GKT_LINKED_NAME(function) GKT_NAME_TEXT(function)
#define GKT_NAME_TEXT(function) #function

// The functions the import calls, found in the loaded libraries.
struct SndfileApi {
    decltype(&sf_open_fd) openFd = nullptr;
    decltype(&sf_readf_float) readfFloat = nullptr;
    decltype(&sf_close) close = nullptr;
    decltype(&sf_strerror) strerror = nullptr;
    decltype(&sf_error) error = nullptr;
};

struct MpegApi {
    decltype(&mpg123_new) create = nullptr;
    decltype(&mpg123_delete) destroy = nullptr;
    decltype(&mpg123_param) param = nullptr;
    decltype(&mpg123_open_fd) openFd = nullptr;
    decltype(&mpg123_close) close = nullptr;
    decltype(&mpg123_getformat) getFormat = nullptr;
    decltype(&mpg123_format_none) formatNone = nullptr;
    decltype(&mpg123_format) format = nullptr;
    decltype(&mpg123_length) length = nullptr;
    decltype(&mpg123_read) read = nullptr;
};

// The library's functions, or null when it or one of them is missing
// (the library's Error() says which).
const SndfileApi* Sndfile() {
    static SndfileApi api;
    const bool loaded = sndfileLibrary.Load([](common::RuntimeLibrary& l) {
        return l.Find(GKT_LINKED_NAME(sf_open_fd), api.openFd) &&
               l.Find(GKT_LINKED_NAME(sf_readf_float), api.readfFloat) &&
               l.Find(GKT_LINKED_NAME(sf_close), api.close) &&
               l.Find(GKT_LINKED_NAME(sf_strerror), api.strerror) &&
               l.Find(GKT_LINKED_NAME(sf_error), api.error);
    });
    return loaded ? &api : nullptr;
}

const MpegApi* Mpeg() {
    static MpegApi api;
    const bool loaded = mpegLibrary.Load([](common::RuntimeLibrary& l) {
        return l.Find(GKT_LINKED_NAME(mpg123_new), api.create) &&
               l.Find(GKT_LINKED_NAME(mpg123_delete), api.destroy) &&
               l.Find(GKT_LINKED_NAME(mpg123_param), api.param) &&
               l.Find(GKT_LINKED_NAME(mpg123_open_fd), api.openFd) &&
               l.Find(GKT_LINKED_NAME(mpg123_close), api.close) &&
               l.Find(GKT_LINKED_NAME(mpg123_getformat), api.getFormat) &&
               l.Find(GKT_LINKED_NAME(mpg123_format_none), api.formatNone) &&
               l.Find(GKT_LINKED_NAME(mpg123_format), api.format) &&
               l.Find(GKT_LINKED_NAME(mpg123_length), api.length) &&
               l.Find(GKT_LINKED_NAME(mpg123_read), api.read);
    });
    return loaded ? &api : nullptr;
}

#undef GKT_LINKED_NAME
#undef GKT_NAME_TEXT

class SoundFile {
  public:
    explicit SoundFile(const SndfileApi& api) : sf_(api) {}
    ~SoundFile() {
        if (file != nullptr)
            sf_.close(file);
    }
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;
    SNDFILE* file = nullptr;

  private:
    const SndfileApi& sf_;
};

// MPEG audio (MP3) is decoded through libmpg123 directly rather than through
// libsndfile: libsndfile opens its decoder without the quiet flag and offers
// no way to set it, so a damaged or truncated MP3 (and a file that only
// begins like one) printed the decoder's notes and warnings on the terminal.
class MpegFile {
  public:
    MpegFile(const MpegApi& api, int fd) : m_(api), fd_(fd) {}
    ~MpegFile() {
        if (handle_ != nullptr) {
            m_.close(handle_);
            m_.destroy(handle_);
        }
        ::close(fd_);
    }
    MpegFile(const MpegFile&) = delete;
    MpegFile& operator=(const MpegFile&) = delete;

    // False when the file is no MPEG audio the decoder reads.
    bool Open() {
        int error = MPG123_OK;
        handle_ = m_.create(nullptr, &error);
        if (handle_ == nullptr)
            return false;
        m_.param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_FORCE_FLOAT, 0);
        m_.param(handle_, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0);
        if (m_.openFd(handle_, fd_) != MPG123_OK)
            return false;
        long rate = 0;
        int encoding = 0;
        if (m_.getFormat(handle_, &rate, &channels_, &encoding) != MPG123_OK || rate <= 0 || channels_ <= 0 ||
            encoding != MPG123_ENC_FLOAT_32)
            return false;
        rate_ = int(std::min<long>(rate, kMaxSourceRate + 1));
        // Float samples at the stream's own rate and channels, whatever later
        // frames say.
        m_.formatNone(handle_);
        if (m_.format(handle_, rate, channels_, MPG123_ENC_FLOAT_32) != MPG123_OK)
            return false;
        const off_t length = m_.length(handle_);
        frames_ = length > 0 ? int64_t(length) : 0;
        return true;
    }
    int Rate() const { return rate_; }
    int Channels() const { return channels_; }
    // Frames the stream says it has; 0 when it does not tell.
    int64_t Frames() const { return frames_; }
    bool Failed() const { return failed_; }

    // Frames read into out; 0 at the end or on a damaged stream (Failed).
    int64_t Read(float* out, size_t frames) {
        size_t done = 0;
        const size_t bytes = frames * size_t(channels_) * sizeof(float);
        auto* to = reinterpret_cast<unsigned char*>(out);
        int formatNews = 0;
        while (done < bytes) {
            size_t got = 0;
            const int result = m_.read(handle_, to + done, bytes - done, &got);
            done += got;
            if (result == MPG123_DONE)
                break;
            // The format is fixed, so a change is told once and decoding goes
            // on; a stream that keeps telling of changes and gives nothing is
            // damaged.
            if (result == MPG123_NEW_FORMAT && got == 0 && ++formatNews <= 8)
                continue;
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
                failed_ = true;
                break;
            }
            if (got == 0)
                break;
        }
        return int64_t(done / (size_t(channels_) * sizeof(float)));
    }

  private:
    const MpegApi& m_;
    int fd_;
    mpg123_handle* handle_ = nullptr;
    int rate_ = 0;
    int channels_ = 0;
    int64_t frames_ = 0;
    bool failed_ = false;
};

// Whether libsndfile would hand the file to its MPEG decoder: it begins,
// after any ID3v2 tag, with an MPEG audio frame's sync bits.
bool LooksLikeMpeg(int fd) {
    unsigned char head[10] = {};
    if (::pread(fd, head, sizeof head, 0) != ssize_t(sizeof head))
        return false;
    off_t at = 0;
    if (head[0] == 'I' && head[1] == 'D' && head[2] == '3') {
        // The tag's size: four 7-bit bytes, then the header and any footer.
        const off_t size = (off_t(head[6] & 0x7F) << 21) | (off_t(head[7] & 0x7F) << 14) |
                           (off_t(head[8] & 0x7F) << 7) | off_t(head[9] & 0x7F);
        at = 10 + size + ((head[5] & 0x10) != 0 ? 10 : 0);
        if (::pread(fd, head, 2, at) != 2)
            return false;
    }
    return head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

ConvertedPhrase Refuse(ConvertResult r, std::string detail = {}) {
    ConvertedPhrase p;
    p.result = r;
    p.detail = std::move(detail);
    return p;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// The resampler's filter (see PhraseResampler).
constexpr double kCutoff = 0.92;
constexpr double kZeroCrossings = 10;
constexpr double kKaiserBeta = 8;
constexpr int kMaxPhases = 4096;
constexpr int kMaxCoefficients = 1 << 18;
constexpr float kLargestSample = 1e9f;

} // namespace

uint64_t ConvertedLength(uint64_t frames, int rate) {
    if (rate <= 0)
        return 0;
    // Integer arithmetic: frames * 8000 stays far below 2^64 for any file.
    return (frames * uint64_t(kSampleRate) * 2 + uint64_t(rate)) / (2 * uint64_t(rate));
}

// A windowed-sinc low-pass filter, computed once for the rate: its cut-off
// just below the narrower of the two Nyquist frequencies (3.68 kHz when
// going down to 8000 Hz: the telephone band reaches 3.4 kHz), ten zero
// crossings each side, a Kaiser window. Rates that divide evenly need few
// phases (44100 Hz: 80); others use up to kMaxPhases, the fraction rounded
// down, which is closer than a 64th of a sample.
PhraseResampler::PhraseResampler(int rate, int channels, uint64_t keep)
    : rate_(rate), keep_(keep), channels_(channels) {
    if (rate_ <= 0 || channels_ <= 0 || rate_ > kMaxSourceRate) {
        error_ = "no sample rate or channels";
        return;
    }
    if (rate_ == kSampleRate)
        return;
    const double cutoff = kCutoff * std::min(1.0, double(kSampleRate) / rate_); // of the input's Nyquist
    const int half = int(std::ceil(kZeroCrossings / cutoff));
    taps_ = 2 * half;
    phases_ = kSampleRate / std::gcd(rate_, kSampleRate);
    phases_ = std::min({phases_, kMaxPhases, std::max(64, kMaxCoefficients / taps_)});
    coeffs_.resize(size_t(phases_) * size_t(taps_));
    const double pi = std::acos(-1.0);
    auto bessel0 = [](double x) {
        double sum = 1, term = 1;
        for (int k = 1; k < 30; ++k) {
            term *= (x / (2 * k)) * (x / (2 * k));
            sum += term;
        }
        return sum;
    };
    const double span = double(half);
    for (int p = 0; p < phases_; ++p) {
        const double frac = double(p) / phases_;
        double sum = 0;
        float* row = &coeffs_[size_t(p) * size_t(taps_)];
        for (int j = 0; j < taps_; ++j) {
            // Tap j reads input sample (i - half + 1 + j) for an output at i + frac.
            const double d = double(j - half + 1) - frac;
            const double x = cutoff * d;
            const double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(pi * x) / (pi * x);
            const double w =
                std::fabs(d) >= span
                    ? 0.0
                    : bessel0(kKaiserBeta * std::sqrt(1 - (d / span) * (d / span))) / bessel0(kKaiserBeta);
            row[j] = float(sinc * w);
            sum += row[j];
        }
        // Each row passes a constant level unchanged.
        for (int j = 0; j < taps_; ++j)
            row[j] = float(row[j] / sum);
    }
    // The input before the first sample is silence.
    in_.assign(size_t(half), 0.0f);
    base_ = -int64_t(half);
}

PhraseResampler::~PhraseResampler() = default;

void PhraseResampler::Put(float v) {
    pending_.push_back(v);
    ++size_;
    if (pending_.size() == kBlock)
        Flush();
}

void PhraseResampler::Flush() {
    if (pending_.empty())
        return;
    float peak = 0;
    for (float x : pending_)
        peak = std::max(peak, std::fabs(x));
    const float scale = peak > 0 ? peak / 32767.0f : 1.0f;
    scales_.push_back(scale);
    for (float x : pending_)
        values_.push_back(int16_t(std::clamp(std::lrint(x / scale), -32767L, 32767L)));
    pending_.clear();
}

std::vector<int16_t> PhraseResampler::TakePcm(uint64_t length, double peak) {
    Flush();
    const size_t n = size_t(std::min<uint64_t>(length, values_.size()));
    double loudest = 0;
    for (size_t i = 0; i < n; ++i)
        loudest = std::max(loudest, std::fabs(double(values_[i]) * scales_[i / kBlock]));
    const double gain = loudest > 0 ? peak / loudest : 0.0;
    for (size_t i = 0; i < n; ++i) {
        const long v = std::lrint(double(values_[i]) * scales_[i / kBlock] * gain * 32767.0);
        values_[i] = int16_t(std::clamp<long>(v, -32768, 32767));
    }
    // A missing last sample is silence, an extra one is dropped.
    values_.resize(size_t(length), 0);
    std::vector<int16_t> pcm = std::move(values_);
    values_ = {};
    scales_ = {};
    size_ = 0;
    return pcm;
}

bool PhraseResampler::Feed(const float* frames, size_t count) {
    if (!error_.empty())
        return false;
    if (Full() || count == 0)
        return true;
    mono_.resize(count);
    if (channels_ == 1) {
        std::copy(frames, frames + count, mono_.begin());
    } else {
        for (size_t f = 0; f < count; ++f) {
            double sum = 0;
            const float* frame = frames + f * size_t(channels_);
            for (int c = 0; c < channels_; ++c)
                sum += frame[c];
            mono_[f] = float(sum / channels_);
        }
    }
    if (taps_ == 0) {
        const size_t take = std::min<uint64_t>(count, keep_ - size_);
        for (size_t i = 0; i < take; ++i)
            Put(mono_[i]);
        return true;
    }
    in_.insert(in_.end(), mono_.begin(), mono_.end());
    fed_ += count;
    Produce(false);
    return true;
}

bool PhraseResampler::Finish() {
    if (!error_.empty())
        return false;
    if (taps_ > 0 && !Full()) {
        // Silence after the last sample, as far as the filter reaches.
        in_.insert(in_.end(), size_t(taps_), 0.0f);
        Produce(true);
    }
    return true;
}

void PhraseResampler::Produce(bool last) {
    const int half = taps_ / 2;
    const int64_t end = base_ + int64_t(in_.size()); // one past the last input sample held
    while (!Full()) {
        // The output sample's place in the input: i + r / kSampleRate.
        const uint64_t at = next_ * uint64_t(rate_);
        const auto i = int64_t(at / kSampleRate);
        const uint64_t r = at % kSampleRate;
        if (last ? uint64_t(i) >= fed_ : i + half > end - 1)
            break;
        const size_t p = size_t(r * uint64_t(phases_) / kSampleRate);
        const float* x = &in_[size_t(i - half + 1 - base_)];
        const float* h = &coeffs_[p * size_t(taps_)];
        // Eight sums side by side, so the additions do not wait on each other.
        float acc[8] = {};
        int j = 0;
        for (; j + 8 <= taps_; j += 8)
            for (int k = 0; k < 8; ++k)
                acc[k] += x[j + k] * h[j + k];
        for (; j < taps_; ++j)
            acc[0] += x[j] * h[j];
        Put(((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7])));
        ++next_;
    }
    // What no later output reaches is dropped, a large piece at a time.
    const int64_t needed = int64_t(next_ * uint64_t(rate_) / kSampleRate) - half + 1;
    if (needed - base_ > 65536) {
        in_.erase(in_.begin(), in_.begin() + ptrdiff_t(needed - base_));
        base_ = needed;
    }
}

ConvertedPhrase ConvertSoundFile(const std::string& path, const ConvertProgress& progress) {
    // Opened without waiting, as the WAV import does, so a named pipe cannot
    // hold the caller; only a plain file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Refuse(ConvertResult::CannotOpen);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Refuse(ConvertResult::CannotOpen);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    // The file is read through one of two decoders, each giving blocks of
    // interleaved float frames.
    // Without its decoder library the file cannot be read now, though it
    // may be fine: it is refused as a file that cannot be opened.
    const bool isMpeg = LooksLikeMpeg(fd);
    const MpegApi* mpegApi = isMpeg ? Mpeg() : nullptr;
    const SndfileApi* sf = isMpeg ? nullptr : Sndfile();
    if (mpegApi == nullptr && sf == nullptr) {
        ::close(fd);
        return Refuse(ConvertResult::CannotOpen, (isMpeg ? mpegLibrary : sndfileLibrary).Error());
    }
    SF_INFO info{};
    std::optional<SoundFile> sound;
    std::unique_ptr<MpegFile> mpeg;
    if (isMpeg) {
        mpeg = std::make_unique<MpegFile>(*mpegApi, fd); // closes fd
        if (!mpeg->Open())
            return Refuse(ConvertResult::Unreadable, "no MPEG audio");
        info.samplerate = mpeg->Rate();
        info.channels = mpeg->Channels();
        info.frames = sf_count_t(mpeg->Frames());
    } else {
        sound.emplace(*sf);
        sound->file = sf->openFd(fd, SFM_READ, &info, SF_TRUE); // closes fd, also on failure
        if (sound->file == nullptr)
            return Refuse(ConvertResult::Unreadable, sf->strerror(nullptr));
    }
    auto readFrames = [&](float* to, size_t frames) -> sf_count_t {
        return mpeg ? sf_count_t(mpeg->Read(to, frames))
                    : sf->readfFloat(sound->file, to, sf_count_t(frames));
    };
    if (info.samplerate <= 0 || info.channels <= 0)
        return Refuse(ConvertResult::Unreadable);
    // A rate no sound file has is a damaged header; believing it would make
    // the resampler read a whole voice memory's worth of seconds at that rate.
    if (info.samplerate > kMaxSourceRate)
        return Refuse(ConvertResult::Unreadable, "sample rate " + std::to_string(info.samplerate) + " Hz");

    ConvertedPhrase out;
    out.sourceRate = info.samplerate;
    out.sourceChannels = info.channels;

    // Reading stops once a whole voice memory and a sample are converted, so
    // a long file costs no more time or memory than one that fills the memory.
    const uint64_t keep = uint64_t(kSampleCapacity) + 1;
    PhraseResampler resampler(info.samplerate, info.channels, keep);
    if (!resampler.Error().empty())
        return Refuse(ConvertResult::Failed, resampler.Error());
    // What will be read at most, for the progress.
    const double ratio = double(kSampleRate) / info.samplerate;
    const double expected = std::max(
        1.0, std::min(double(std::max<sf_count_t>(info.frames, 0)), double(keep) / ratio + info.samplerate));

    // Blocks of at most 64 Ki samples, whatever the channel count.
    const size_t blockFrames = std::max<size_t>(1, size_t(65536) / size_t(info.channels));
    std::vector<float> block(blockFrames * size_t(info.channels));
    uint64_t read = 0;
    uint64_t lastTold = 0;
    bool whole = false;
    while (!resampler.Full()) {
        if (progress && read - lastTold >= uint64_t(info.samplerate) / 4) {
            lastTold = read;
            if (!progress(std::min(1.0, double(read) / expected)))
                return Refuse(ConvertResult::Cancelled);
        }
        const sf_count_t got = readFrames(block.data(), blockFrames);
        if (got <= 0) {
            whole = true;
            break;
        }
        const size_t values = size_t(got) * size_t(info.channels);
        // A sample that is not a number (a float file's NaN or infinity)
        // has no level to convert: the file is damaged.
        // An absurd but finite one is bounded, so that no sum the resampler
        // makes can overflow.
        for (size_t i = 0; i < values; ++i) {
            if (!std::isfinite(block[i]))
                return Refuse(ConvertResult::Unreadable, "a sample is not a finite number");
            block[i] = std::clamp(block[i], -kLargestSample, kLargestSample);
        }
        read += uint64_t(got);
        if (!resampler.Feed(block.data(), size_t(got)))
            return Refuse(ConvertResult::Failed, resampler.Error());
    }
    if (read == 0 && (mpeg ? mpeg->Failed() : sf->error(sound->file) != SF_ERR_NO_ERROR))
        return Refuse(ConvertResult::Unreadable, mpeg ? "damaged MPEG audio" : sf->strerror(sound->file));
    out.sourceFrames =
        whole ? read : std::max<uint64_t>(read, uint64_t(std::max<sf_count_t>(info.frames, 0)));
    out.fullLength = ConvertedLength(out.sourceFrames, info.samplerate);
    if (out.fullLength == 0)
        return Refuse(ConvertResult::Empty);
    if (!resampler.Finish())
        return Refuse(ConvertResult::Failed, resampler.Error());
    if (progress && !progress(1.0))
        return Refuse(ConvertResult::Cancelled);

    // The length is the rounded one whatever the resampler's own rounding
    // gave: a missing last sample is silence, an extra one is dropped.
    out.pcm = resampler.TakePcm(std::min(out.fullLength, keep));
    out.result = ConvertResult::Converted;
    return out;
}

bool UseSoundFileLibrary(const std::string& name) {
    return sndfileLibrary.UseName(name);
}

bool UseMpegLibrary(const std::string& name) {
    return mpegLibrary.UseName(name);
}

const char* ConvertMessage(ConvertResult result) {
    switch (result) {
    case ConvertResult::Converted:
        return "";
    case ConvertResult::CannotOpen:
        return text::kCannotOpen;
    case ConvertResult::Unreadable:
        return text::kConvertUnreadable;
    case ConvertResult::Empty:
        return text::kConvertEmpty;
    case ConvertResult::Failed:
        return text::kConvertFailed;
    case ConvertResult::Cancelled:
        return "";
    }
    return "";
}

WavImport StoreConverted(VoiceBank& bank, uint8_t slot, const std::vector<int16_t>& pcm,
                         const std::function<void()>& announceTruncation) {
    // An anonymous in-memory file: nothing is written to disk and nothing is
    // left behind, whatever happens.
    Fd memory{::memfd_create("gkt-phrase", MFD_CLOEXEC)};
    if (memory.fd < 0 || !WriteAll(memory.fd, WavFileBytes(pcm)))
        return WavImport{WavResult::CannotOpen, false, 0};
    return ImportWav(bank, slot, "/proc/self/fd/" + std::to_string(memory.fd), announceTruncation);
}

uint32_t FreeForSlot(const VoiceBank& bank, uint8_t slot) {
    uint64_t free = bank.FreeSamples();
    if (slot < kSlotCount)
        free += 2 * ((uint64_t(bank.Slots[slot].Count) + 1) / 2);
    return uint32_t(std::min<uint64_t>(free, kSampleCapacity));
}

bool ExportPhraseWav(const VoiceSlot& slot, const std::string& path) {
    return savefile::WriteWhole(path, WavFileBytes(DecodePhrase(slot.Data.data(), slot.Count)));
}

} // namespace voice

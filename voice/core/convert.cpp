#include "voice/core/convert.h"

#include "common/savefile.h"
#include "voice/core/texts.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <samplerate.h>
#include <sndfile.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voice {
namespace {

struct SoundFile {
    SNDFILE* file = nullptr;
    ~SoundFile() {
        if (file != nullptr)
            sf_close(file);
    }
};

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

} // namespace

uint64_t ConvertedLength(uint64_t frames, int rate) {
    if (rate <= 0)
        return 0;
    // Integer arithmetic: frames * 8000 stays far below 2^64 for any file.
    return (frames * uint64_t(kSampleRate) * 2 + uint64_t(rate)) / (2 * uint64_t(rate));
}

ConvertedPhrase ConvertSoundFile(const std::string& path) {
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

    SF_INFO info{};
    SoundFile sound;
    sound.file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE); // closes fd, also on failure
    if (sound.file == nullptr)
        return Refuse(ConvertResult::Unreadable, sf_strerror(nullptr));
    if (info.samplerate <= 0 || info.channels <= 0)
        return Refuse(ConvertResult::Unreadable);

    ConvertedPhrase out;
    out.sourceRate = info.samplerate;
    out.sourceChannels = info.channels;

    // No more is read than a whole voice memory (and a sample) needs, plus
    // the resampler's reach, so a long file costs no more memory than a short one.
    const double ratio = double(kSampleRate) / info.samplerate;
    const uint64_t keep = uint64_t(kSampleCapacity) + 1;
    const uint64_t readLimit = uint64_t(std::ceil(double(keep) / ratio)) + uint64_t(info.samplerate);

    std::vector<float> mono;
    std::vector<float> block(size_t(4096) * size_t(info.channels));
    bool whole = false;
    while (mono.size() < readLimit) {
        const sf_count_t got = sf_readf_float(sound.file, block.data(), 4096);
        if (got <= 0) {
            whole = true;
            break;
        }
        for (sf_count_t f = 0; f < got; ++f) {
            double sum = 0;
            for (int c = 0; c < info.channels; ++c)
                sum += block[size_t(f) * size_t(info.channels) + size_t(c)];
            mono.push_back(float(sum / info.channels));
        }
    }
    if (sf_error(sound.file) != SF_ERR_NO_ERROR && mono.empty())
        return Refuse(ConvertResult::Unreadable, sf_strerror(sound.file));
    out.sourceFrames =
        whole ? mono.size() : std::max<uint64_t>(mono.size(), uint64_t(std::max<sf_count_t>(info.frames, 0)));
    out.fullLength = ConvertedLength(out.sourceFrames, info.samplerate);
    if (out.fullLength == 0)
        return Refuse(ConvertResult::Empty);
    const uint64_t length = std::min(out.fullLength, keep);

    std::vector<float> resampled;
    if (info.samplerate == kSampleRate) {
        resampled.assign(mono.begin(), mono.begin() + ptrdiff_t(std::min<uint64_t>(length, mono.size())));
    } else {
        resampled.resize(size_t(length) + 64);
        SRC_DATA data{};
        data.data_in = mono.data();
        data.input_frames = long(mono.size());
        data.data_out = resampled.data();
        data.output_frames = long(resampled.size());
        data.src_ratio = ratio;
        data.end_of_input = 1;
        const int err = src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1);
        if (err != 0)
            return Refuse(ConvertResult::Failed, src_strerror(err));
        resampled.resize(size_t(data.output_frames_gen));
    }
    // The length is the rounded one whatever the resampler's own rounding
    // gave: a missing last sample is silence, an extra one is dropped.
    resampled.resize(size_t(length), 0.0f);

    float peak = 0;
    for (float v : resampled)
        peak = std::max(peak, std::fabs(v));
    const double gain = peak > 0 ? kConvertPeak / peak : 0.0;
    out.pcm.resize(resampled.size());
    for (size_t i = 0; i < resampled.size(); ++i) {
        const long v = std::lrint(resampled[i] * gain * 32767.0);
        out.pcm[i] = int16_t(std::clamp<long>(v, -32768, 32767));
    }
    out.result = ConvertResult::Converted;
    return out;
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

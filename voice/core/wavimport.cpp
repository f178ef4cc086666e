#include "voice/core/wavimport.h"

#include "voice/core/texts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voice {
namespace {

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Reads the file through one buffer, never asking the system for more than
// the bytes it may take (the rest of the RIFF body), so nothing after the
// body is read even ahead of need.
class BodyReader {
  public:
    BodyReader(int fd, uint64_t limit) : fd_(fd), unread_(limit) {}

    // Copies up to n bytes; fewer only at the end of the file or on an error.
    size_t Read(uint8_t* out, size_t n) {
        size_t done = 0;
        while (done < n) {
            if (pos_ == end_ && !Fill())
                break;
            const size_t take = std::min(n - done, end_ - pos_);
            std::memcpy(out + done, buf_ + pos_, take);
            pos_ += take;
            done += take;
        }
        return done;
    }

  private:
    bool Fill() {
        pos_ = end_ = 0;
        const size_t want = size_t(std::min<uint64_t>(sizeof buf_, unread_));
        while (want > 0) {
            const ssize_t got = ::read(fd_, buf_, want);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            end_ = size_t(got);
            unread_ -= end_;
            return true;
        }
        return false;
    }

    int fd_;
    uint64_t unread_;
    uint8_t buf_[65536];
    size_t pos_ = 0;
    size_t end_ = 0;
};

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

WavImport Refuse(WavResult r) {
    return WavImport{r, false, 0};
}

} // namespace

WavImport ImportWav(VoiceBank& bank, uint8_t slot, const std::string& path,
                    const std::function<void()>& announceTruncation) {
    // Opened without waiting: a named pipe that nobody writes to (or a
    // device) would otherwise hold the window forever. The reads then wait as
    // usual, so a pipe without a writer simply ends at once.
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0)
        return Refuse(WavResult::CannotOpen);
    // A folder opens for reading but is no file: it cannot be opened as one,
    // as the voice and configuration files say of it too.
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || S_ISDIR(st.st_mode))
        return Refuse(WavResult::CannotOpen);
    const int flags = ::fcntl(file.fd, F_GETFL);
    if (flags != -1)
        ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK);

    // The first 16 bytes come before the RIFF size is known.
    uint8_t head[16];
    BodyReader headReader(file.fd, sizeof head);
    if (headReader.Read(head, sizeof head) < sizeof head)
        return Refuse(WavResult::OpenError);
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVEfmt ", 8) != 0)
        return Refuse(WavResult::BadFormat);
    const uint32_t riffSize = Le32(head + 4);
    if (riffSize < 12)
        return Refuse(WavResult::BadFormat);
    // rem counts the bytes of the RIFF body not yet read; every read below is
    // checked against it first, so the reader's limit is never reached early.
    uint64_t rem = uint64_t(riffSize) - 8;
    BodyReader in(file.fd, rem);

    uint8_t word[4];
    if (in.Read(word, 4) < 4)
        return Refuse(WavResult::BadFormat);
    rem -= 4;
    const uint32_t fmtSize = Le32(word);
    if (fmtSize < 16 || fmtSize > rem || fmtSize > 100)
        return Refuse(WavResult::BadFormat);
    uint8_t fmt[100];
    if (in.Read(fmt, fmtSize) < fmtSize)
        return Refuse(WavResult::BadFormat);
    rem -= fmtSize;
    if (Le16(fmt) != 1 || Le16(fmt + 2) != 1 || Le32(fmt + 4) != 8000 || Le32(fmt + 8) != 16000 ||
        Le16(fmt + 12) != 2 || Le16(fmt + 14) != 16)
        return Refuse(WavResult::NotPcm);

    // The data chunk is found by its name, one byte at a time, whatever
    // chunks lie between.
    if (rem < 4 || in.Read(word, 4) < 4)
        return Refuse(WavResult::BadFormat);
    rem -= 4;
    while (std::memcmp(word, "data", 4) != 0) {
        std::memmove(word, word + 1, 3);
        if (rem == 0 || in.Read(word + 3, 1) < 1)
            return Refuse(WavResult::BadFormat);
        rem -= 1;
    }
    if (rem < 4 || in.Read(word, 4) < 4)
        return Refuse(WavResult::BadFormat);
    rem -= 4;
    uint64_t dataSize = Le32(word);

    // From here on the slot's old phrase is gone and its space counts as free.
    bank.ClearSlot(slot);
    const uint64_t freeBytes = 2 * uint64_t(bank.FreeSamples());
    if (freeBytes == 0)
        return Refuse(WavResult::MemoryFull);
    WavImport result{WavResult::Loaded, false, 0};
    rem = std::min(rem, freeBytes);
    if (dataSize > freeBytes) {
        if (announceTruncation)
            announceTruncation();
        result.truncated = true;
        dataSize = freeBytes;
    }
    bank.ClearSlot(slot);

    uint64_t samplesLeft = std::min(rem, dataSize) / 2;
    bank.ReserveSlot(slot, uint32_t(samplesLeft));
    uint8_t chunk[8192];
    while (samplesLeft > 0) {
        const size_t want = size_t(std::min<uint64_t>(samplesLeft, sizeof chunk / 2)) * 2;
        const size_t got = in.Read(chunk, want);
        for (size_t i = 0; i + 1 < got; i += 2)
            bank.AddSample(slot, int16_t(Le16(chunk + i)));
        samplesLeft -= got / 2;
        if (got < want)
            break; // the file ends inside the samples: a shorter phrase
    }
    result.samples = slot < kSlotCount ? bank.Slots[slot].Count : 0;
    return result;
}

const char* WavMessage(WavResult result) {
    switch (result) {
    case WavResult::Loaded:
        return "";
    case WavResult::CannotOpen:
        return text::kCannotOpen;
    case WavResult::OpenError:
        return text::kOpenError;
    case WavResult::BadFormat:
        return text::kBadFormat;
    case WavResult::NotPcm:
        return text::kNotPcm;
    case WavResult::MemoryFull:
        return text::kMemoryFull;
    }
    return "";
}

const char* WavCaption(WavResult result) {
    switch (result) {
    case WavResult::Loaded:
        return "";
    case WavResult::MemoryFull:
        return text::kLoadCaption;
    default:
        return text::kOpenCaption;
    }
}

std::string WavFileBytes(const std::vector<int16_t>& samples) {
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [&](uint16_t v) {
        out += char(v & 0xFF);
        out += char(v >> 8);
    };
    out += "RIFF";
    put32(36 + dataBytes);
    out += "WAVEfmt ";
    put32(16);
    put16(1);               // PCM
    put16(1);               // mono
    put32(kSampleRate);     // samples per second
    put32(kSampleRate * 2); // bytes per second
    put16(2);               // block alignment
    put16(16);              // bits per sample
    out += "data";
    put32(dataBytes);
    for (int16_t s : samples)
        put16(uint16_t(s));
    return out;
}

} // namespace voice

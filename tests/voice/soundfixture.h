#pragma once
// Sound files of any format libsndfile writes, holding a sine, for the tests
// of the converting import; and measures of a converted phrase.

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace soundfixture {

struct Sound {
    int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    int rate = 44100;
    int channels = 1;
    int64_t frames = 44100;
    double frequency = 440;
    double amplitude = 0.5;
};

// Whether libsndfile can write the format here.
inline bool Writable(const Sound& s) {
    SF_INFO info{};
    info.samplerate = s.rate;
    info.channels = s.channels;
    info.format = s.format;
    return sf_format_check(&info) != 0;
}

// Writes the sine on every channel; false when libsndfile refuses.
inline bool Write(const std::string& path, const Sound& s) {
    SF_INFO info{};
    info.samplerate = s.rate;
    info.channels = s.channels;
    info.format = s.format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr)
        return false;
    std::vector<float> frames(size_t(s.frames) * size_t(s.channels));
    const double pi = std::acos(-1.0);
    for (int64_t i = 0; i < s.frames; ++i)
        for (int c = 0; c < s.channels; ++c)
            frames[size_t(i) * size_t(s.channels) + size_t(c)] =
                float(s.amplitude * std::sin(2 * pi * s.frequency * double(i) / s.rate));
    const bool ok = sf_writef_float(f, frames.data(), s.frames) == s.frames;
    return sf_close(f) == 0 && ok;
}

// The frames libsndfile reads back from the file (an encoder may add some).
inline int64_t FramesRead(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr)
        return -1;
    std::vector<float> block(size_t(4096) * size_t(info.channels));
    int64_t n = 0;
    for (sf_count_t got; (got = sf_readf_float(f, block.data(), 4096)) > 0;)
        n += got;
    sf_close(f);
    return n;
}

// The frequency of a sine at 8000 samples per second, from its zero
// crossings over the middle of the phrase (the ends may carry the
// resampler's and the encoder's edges).
inline double Frequency(const std::vector<int16_t>& pcm) {
    const size_t from = pcm.size() / 8;
    const size_t to = pcm.size() - pcm.size() / 8;
    size_t first = 0, last = 0;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if ((pcm[i - 1] < 0) != (pcm[i] < 0)) {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    if (crossings < 3)
        return 0;
    // Two crossings a period.
    return (crossings - 1) / 2.0 * 8000.0 / double(last - first);
}

// The largest magnitude of the samples.
inline int Peak(const std::vector<int16_t>& pcm) {
    int peak = 0;
    for (int16_t v : pcm)
        peak = std::max(peak, std::abs(int(v)));
    return peak;
}

} // namespace soundfixture

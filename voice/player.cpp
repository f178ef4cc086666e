/*
 * Turns a slot's phrase into bytes for the sound output and plays them. PhrasePcm decodes the
 * slot's codes and lays the samples out as little-endian 16-bit pairs. PhrasePlayer creates its
 * sound output on first need. Play stops what is playing, checks for a device and starts the
 * output; the output's completion callback clears playing_ and emits Finished or Failed.
 */
#include "voice/player.h"

#include "voice/audio/sound.h"

namespace vokalo {

QByteArray PhrasePcm(const voice::VoiceSlot& slot) {
    const std::vector<int16_t> samples = voice::DecodePhrase(slot.Data.data(), slot.Count);
    QByteArray pcm;
    pcm.resize(qsizetype(samples.size() * 2));
    for (size_t i = 0; i < samples.size(); ++i) {
        // The cast keeps the two's-complement bits, so -2 becomes 0xFFFE and is written as 0xFE
        // then 0xFF.
        const auto v = uint16_t(samples[i]);
        pcm[qsizetype(2 * i)] = char(v & 0xFF);
        pcm[qsizetype(2 * i + 1)] = char(v >> 8);
    }
    return pcm;
}

PhrasePlayer::PhrasePlayer(QObject* parent)
    : QObject(parent), hasDevice([this] {
          SoundOutput* output = Output();
          return output != nullptr && output->HasDevice();
      }) {}

PhrasePlayer::~PhrasePlayer() {
    Stop();
}

SoundOutput* PhrasePlayer::Output() {
    // While Sound() yields null, output_ stays null and each later call tries again.
    if (output_ == nullptr)
        if (SoundSystem* sound = Sound())
            output_ = sound->NewOutput();
    return output_.get();
}

PhrasePlayer::Start PhrasePlayer::Play(const QByteArray& pcm) {
    Stop();
    if (!hasDevice || !hasDevice())
        return Start::NoDevice;
    SoundOutput* output = Output();
    if (output == nullptr)
        return Start::NoDevice;
    // Told from the event loop (or, should the output end at once, before
    // Play returns; then nothing plays).
    playing_ = true;
    const SoundOutput::Start start = output->Play(pcm, [this](bool failed) {
        playing_ = false;
        if (failed)
            emit Failed();
        else
            emit Finished();
    });
    // When the start is refused, playing_ is cleared so Playing() does not report a sound that
    // never began.
    if (start != SoundOutput::Start::Playing)
        playing_ = false;
    switch (start) {
    case SoundOutput::Start::Playing:
        return Start::Playing;
    case SoundOutput::Start::NoDevice:
        return Start::NoDevice;
    case SoundOutput::Start::Failed:
        break;
    }
    return Start::Failed;
}

void PhrasePlayer::Stop() {
    playing_ = false;
    if (output_ != nullptr)
        output_->Stop();
}

} // namespace vokalo

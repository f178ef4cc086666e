#pragma once
// Listening to a phrase: the slot's codes decoded as the controller plays
// them (16-bit PCM, 8000 samples per second, mono) and played through the
// default sound output (of the sound module, loaded when first needed).

#include "voice/core/voicebank.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

namespace vokalo {

class SoundOutput;

// The samples of the slot's phrase as 16-bit little-endian PCM, decoded by
// the core's decoder (the one the WAV export uses).
QByteArray PhrasePcm(const voice::VoiceSlot& slot);

class PhrasePlayer : public QObject {
    Q_OBJECT
  public:
    enum class Start { Playing, NoDevice, Failed };

    explicit PhrasePlayer(QObject* parent = nullptr);
    ~PhrasePlayer() override;

    // Whether the system has a sound output; replaceable so that the tests
    // can take either way whatever machine they run on.
    std::function<bool()> hasDevice;

    // Plays the PCM from its start, stopping what was playing.
    Start Play(const QByteArray& pcm);
    // Stops playing; nothing happens when nothing plays. The window calls it
    // before it goes, so the sound output is released while it is whole.
    void Stop();
    bool Playing() const { return playing_; }

  signals:
    // The phrase has played to its end.
    void Finished();
    // The sound output failed while playing; playing has stopped.
    void Failed();

  private:
    // The sound output; null when the sound module cannot be loaded.
    SoundOutput* Output();

    std::unique_ptr<SoundOutput> output_;
    bool playing_ = false;
};

} // namespace vokalo

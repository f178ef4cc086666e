#pragma once
// The sound output and input as the window uses them, apart from the library
// that drives the system's sound: that library is large and slow to load, so
// it lives in a module of Vokalo's own (voice/audio/qtsound.cpp), loaded the
// first time a phrase is heard or recorded. Nothing here names a type of it.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vokalo {

// Plays 16-bit little-endian mono PCM at the controller's rate (8000 Hz)
// through the default sound output.
class SoundOutput {
  public:
    enum class Start { Playing, NoDevice, Failed };

    virtual ~SoundOutput() = default;
    // Whether the system has a sound output at all.
    virtual bool HasDevice() = 0;
    // Plays the PCM (kept by the output while it plays) from its start.
    // When it ends by itself, ended is called once from the event loop: with
    // false when it played to its end, with true when the output failed.
    virtual Start Play(const QByteArray& pcm, std::function<void(bool failed)> ended) = 0;
    // Stops playing and lets the output go; ended is not called.
    virtual void Stop() = 0;
};

// A sound input as the record dialog lists it.
struct SoundInputInfo {
    QByteArray id;
    QString name;
};

// What an input records: its rate and channels; the samples are handed over
// as floats in [-1, 1], interleaved.
struct SoundInputFormat {
    int rate = 0;
    int channels = 0;
};

class SoundInput {
  public:
    virtual ~SoundInput() = default;
    // The system's inputs, and the id of the one it prefers.
    virtual QList<SoundInputInfo> Inputs() = 0;
    virtual QByteArray PreferredInput() = 0;
    // Chooses a format the input offers (its own rate and channels, 16-bit
    // or float samples); false when it offers none that can be read.
    virtual bool Choose(const QByteArray& id, SoundInputFormat& format) = 0;
    // Starts recording on the chosen input; ready is called from the event
    // loop when samples wait. False when the input failed to start (Stop
    // then lets it go).
    virtual bool Start(std::function<void()> ready) = 0;
    // Appends the samples that wait (whole frames) to samples.
    virtual void Read(std::vector<float>& samples) = 0;
    // Stops recording and lets the input go; ready is not called again.
    virtual void Stop() = 0;
};

// What the module makes.
class SoundSystem {
  public:
    virtual ~SoundSystem() = default;
    virtual std::unique_ptr<SoundOutput> NewOutput() = 0;
    virtual std::unique_ptr<SoundInput> NewInput() = 0;
};

// The module's one entry point, with C linkage; the system it returns lives
// as long as the program.
using SoundSystemEntry = SoundSystem* (*)();
inline constexpr char kSoundEntryName[] = "vokalo_sound_system";

// The sound system of the module, loaded on first use from beside the
// program (the build tree) or from the installed private folder; null when
// the module cannot be loaded, and then there is no sound device. The
// reason is kept for the log.
SoundSystem* Sound();
// Loads the module from this path instead, from the next use on (tests).
void UseSoundModule(const QString& path);
// Why the module could not be loaded (empty when it was, or was not tried).
QString SoundModuleError();

} // namespace vokalo

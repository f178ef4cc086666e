// Vokalo's sound module: the sound output and input of voice/audio/sound.h
// over Qt Multimedia. Built as a module of its own and loaded when sound is
// first used, so that the program starts without Qt Multimedia and what it
// pulls in (the sound server's client, codecs, networking).

#include "voice/audio/sound.h"
#include "voice/core/voicebank.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QBuffer>
#include <QMediaDevices>

#include <cmath>
#include <cstring>

namespace vokalo {
namespace {

class QtSoundOutput final : public SoundOutput {
  public:
    ~QtSoundOutput() override { Release(false); }

    bool HasDevice() override { return !QMediaDevices::audioOutputs().isEmpty(); }

    Start Play(const QByteArray& pcm, std::function<void(bool failed)> ended) override {
        Stop();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return Start::NoDevice;
        QAudioFormat format;
        format.setSampleRate(voice::kSampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return Start::Failed;

        pcm_ = pcm;
        buffer_.setData(pcm_);
        if (!buffer_.open(QIODevice::ReadOnly))
            return Start::Failed;
        ended_ = std::move(ended);
        // No parent: the sink is deleted here, while the window is whole
        // (Qt's sink processes events as it goes), or later from the event
        // loop when it has ended by itself.
        sink_ = new QAudioSink(device, format);
        QObject::connect(sink_, &QAudioSink::stateChanged, sink_, [this](QAudio::State state) {
            if (sink_ == nullptr)
                return;
            if (state == QAudio::IdleState) {
                // The buffer has run out: the phrase has been played.
                End(false);
            } else if (state == QAudio::StoppedState && sink_->error() != QAudio::NoError) {
                End(true);
            }
        });
        sink_->start(&buffer_);
        if (sink_ != nullptr && sink_->error() != QAudio::NoError) {
            Release(false);
            return Start::Failed;
        }
        return Start::Playing;
    }

    void Stop() override { Release(false); }

  private:
    void End(bool failed) {
        auto ended = std::move(ended_);
        Release(true);
        if (ended)
            ended(failed);
    }

    void Release(bool fromSink) {
        ended_ = nullptr;
        if (sink_ != nullptr) {
            QAudioSink* sink = sink_;
            sink_ = nullptr;
            QObject::disconnect(sink, nullptr, sink, nullptr);
            sink->stop();
            // A sink is not deleted inside its own signal.
            if (fromSink)
                sink->deleteLater();
            else
                delete sink;
        }
        buffer_.close();
    }

    QByteArray pcm_;
    QBuffer buffer_;
    QAudioSink* sink_ = nullptr;
    std::function<void(bool)> ended_;
};

class QtSoundInput final : public SoundInput {
  public:
    ~QtSoundInput() override { Stop(); }

    QList<SoundInputInfo> Inputs() override {
        QList<SoundInputInfo> inputs;
        for (const QAudioDevice& d : QMediaDevices::audioInputs())
            inputs.append({d.id(), d.description()});
        return inputs;
    }

    QByteArray PreferredInput() override { return QMediaDevices::defaultAudioInput().id(); }

    bool Choose(const QByteArray& id, SoundInputFormat& format) override {
        device_ = QAudioDevice();
        for (const QAudioDevice& d : QMediaDevices::audioInputs())
            if (d.id() == id)
                device_ = d;
        // A rate and channel count the input offers; 16-bit samples when it can.
        format_ = device_.preferredFormat();
        QAudioFormat wanted = format_;
        wanted.setSampleFormat(QAudioFormat::Int16);
        if (!device_.isNull() && device_.isFormatSupported(wanted))
            format_ = wanted;
        if (format_.sampleRate() <= 0 || format_.channelCount() <= 0 ||
            (format_.sampleFormat() != QAudioFormat::Int16 && format_.sampleFormat() != QAudioFormat::Float))
            return false;
        format.rate = format_.sampleRate();
        format.channels = format_.channelCount();
        return true;
    }

    bool Start(std::function<void()> ready) override {
        Stop();
        source_ = new QAudioSource(device_, format_);
        // A tenth of a second at a time, so the level and the length follow.
        source_->setBufferSize(format_.bytesForDuration(100000));
        io_ = source_->start();
        if (io_ == nullptr || source_->error() != QAudio::NoError)
            return false;
        QObject::connect(io_, &QIODevice::readyRead, source_, std::move(ready));
        return true;
    }

    void Read(std::vector<float>& samples) override {
        if (io_ == nullptr)
            return;
        const QByteArray bytes = io_->readAll();
        const int width = format_.bytesPerSample();
        const int channels = format_.channelCount();
        if (bytes.isEmpty() || width <= 0 || channels <= 0)
            return;
        const size_t count = size_t(bytes.size() / (width * channels)) * size_t(channels);
        const size_t first = samples.size();
        samples.resize(first + count);
        for (size_t i = 0; i < count; ++i) {
            float v = 0;
            if (format_.sampleFormat() == QAudioFormat::Int16) {
                int16_t s = 0;
                std::memcpy(&s, bytes.constData() + i * 2, 2);
                v = float(s) / 32768.0f;
            } else {
                std::memcpy(&v, bytes.constData() + i * 4, 4);
                if (!std::isfinite(v))
                    v = 0;
            }
            samples[first + i] = v;
        }
    }

    void Stop() override {
        if (source_ == nullptr)
            return;
        if (io_ != nullptr)
            QObject::disconnect(io_, nullptr, source_, nullptr);
        source_->stop();
        source_->deleteLater();
        source_ = nullptr;
        io_ = nullptr;
    }

  private:
    QAudioDevice device_;
    QAudioFormat format_;
    QAudioSource* source_ = nullptr;
    QIODevice* io_ = nullptr;
};

class QtSoundSystem final : public SoundSystem {
  public:
    std::unique_ptr<SoundOutput> NewOutput() override { return std::make_unique<QtSoundOutput>(); }
    std::unique_ptr<SoundInput> NewInput() override { return std::make_unique<QtSoundInput>(); }
};

} // namespace
} // namespace vokalo

extern "C" __attribute__((visibility("default"))) vokalo::SoundSystem* vokalo_sound_system() {
    static vokalo::QtSoundSystem system;
    return &system;
}

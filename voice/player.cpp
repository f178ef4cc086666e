#include "voice/player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace vokalo {

QByteArray PhrasePcm(const voice::VoiceSlot& slot) {
    const std::vector<int16_t> samples = voice::DecodePhrase(slot.Data.data(), slot.Count);
    QByteArray pcm;
    pcm.resize(qsizetype(samples.size() * 2));
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto v = uint16_t(samples[i]);
        pcm[qsizetype(2 * i)] = char(v & 0xFF);
        pcm[qsizetype(2 * i + 1)] = char(v >> 8);
    }
    return pcm;
}

PhrasePlayer::PhrasePlayer(QObject* parent)
    : QObject(parent), hasDevice([] { return !QMediaDevices::audioOutputs().isEmpty(); }) {}

PhrasePlayer::~PhrasePlayer() {
    Release(false);
}

PhrasePlayer::Start PhrasePlayer::Play(const QByteArray& pcm) {
    Stop();
    if (!hasDevice || !hasDevice())
        return Start::NoDevice;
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
    // No parent: the sink is deleted here, while the window is whole (Qt's
    // sink processes events as it goes), or later from the event loop when
    // it has ended by itself.
    sink_ = new QAudioSink(device, format);
    connect(sink_, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (sink_ == nullptr)
            return;
        if (state == QAudio::IdleState) {
            // The buffer has run out: the phrase has been played.
            Release(true);
            emit Finished();
        } else if (state == QAudio::StoppedState && sink_->error() != QAudio::NoError) {
            Release(true);
            emit Failed();
        }
    });
    sink_->start(&buffer_);
    if (sink_ != nullptr && sink_->error() != QAudio::NoError) {
        Release(false);
        return Start::Failed;
    }
    return Start::Playing;
}

void PhrasePlayer::Stop() {
    Release(false);
}

void PhrasePlayer::Release(bool fromSink) {
    if (sink_ != nullptr) {
        QAudioSink* sink = sink_;
        sink_ = nullptr;
        sink->disconnect(this);
        sink->stop();
        // A sink is not deleted inside its own signal.
        if (fromSink)
            sink->deleteLater();
        else
            delete sink;
    }
    buffer_.close();
}

} // namespace vokalo

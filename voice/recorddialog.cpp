/*
 * Records a phrase from a chosen sound input into the voice format. StartRecording picks the
 * device and format and creates a resampler sized to one sample past the voice memory. Data
 * arrives through the input's callback and a 50 ms poll, both ending in Read, which feeds Take's
 * block to the resampler. StopRecording drains the input, finishes the resampler and keeps its PCM
 * as phrase_, which Listen plays and Phrase returns. ShowLength reports the length against the
 * free memory throughout.
 */
#include "voice/recorddialog.h"

#include "voice/mainform.h"
#include "voice/player.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vokalo {

RecordDialog::RecordDialog(PhrasePlayer& player, uint32_t freeSamples, QWidget* parent,
                           std::function<QList<SoundInputInfo>()> inputs)
    : QDialog(parent), player_(player), free_(freeSamples) {
    setObjectName(QStringLiteral("RecordDialog"));
    setWindowTitle(QStringLiteral("Запись звукового фрагмента"));
    if (SoundSystem* sound = Sound())
        input_ = sound->NewInput();
    // An injected list wins; otherwise the input's own list, or none when no input could be made.
    devices_ = inputs ? inputs() : input_ != nullptr ? input_->Inputs() : QList<SoundInputInfo>();
    deviceList_ = new QComboBox(this);
    deviceList_->setObjectName(QStringLiteral("RecordDevice"));
    const QByteArray preferred = input_ != nullptr ? input_->PreferredInput() : QByteArray();
    for (const SoundInputInfo& d : devices_) {
        deviceList_->addItem(d.name);
        // The preferred device is selected when listed; otherwise the combo box keeps its first
        // item.
        if (d.id == preferred)
            deviceList_->setCurrentIndex(deviceList_->count() - 1);
    }
    deviceList_->setMinimumWidth(320);
    level_ = new QProgressBar(this);
    level_->setObjectName(QStringLiteral("RecordLevel"));
    level_->setRange(0, 100);
    level_->setTextVisible(false);
    level_->setMaximumHeight(14);
    level_->setValue(0);
    record_ = new QPushButton(QStringLiteral("Запись"), this);
    record_->setObjectName(QStringLiteral("RecordButton"));
    listen_ = new QPushButton(QStringLiteral("Прослушать"), this);
    listen_->setObjectName(QStringLiteral("RecordListen"));
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("RecordInfo"));
    // Two text lines: the length line and the share of free memory.
    info_->setMinimumHeight(fontMetrics().lineSpacing() * 2 + 4);
    info_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Устройство записи:"), deviceList_);
    form->addRow(QStringLiteral("Уровень:"), level_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    store_ = buttons->button(QDialogButtonBox::Ok);
    store_->setText(QStringLiteral("Загрузить"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    buttons->addButton(record_, QDialogButtonBox::ActionRole);
    buttons->addButton(listen_, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(info_);
    layout->addWidget(buttons);

    connect(record_, &QPushButton::clicked, this,
            [this] { Recording() ? StopRecording() : StartRecording(); });
    connect(listen_, &QPushButton::clicked, this, [this] {
        if (player_.Playing()) {
            player_.Stop();
            return;
        }
        // Same little-endian byte layout as PhrasePcm, built from the recorded phrase.
        QByteArray pcm;
        for (int16_t v : phrase_) {
            pcm.append(char(uint16_t(v) & 0xFF));
            pcm.append(char(uint16_t(v) >> 8));
        }
        if (player_.Play(pcm) == PhrasePlayer::Start::NoDevice)
            info_->setText(QStringLiteral("Нет устройства воспроизведения звука."));
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // finished comes on accept and reject alike, so both end recording and playback.
    connect(this, &QDialog::finished, this, [this] {
        StopRecording();
        player_.Stop();
    });
    // Listening and storing stay off until a recording has left a phrase.
    listen_->setEnabled(false);
    store_->setEnabled(false);
    // Some inputs hand their data over without telling: it is fetched too.
    poll_ = new QTimer(this);
    poll_->setInterval(50);
    connect(poll_, &QTimer::timeout, this, &RecordDialog::Read);
    if (devices_.isEmpty()) {
        record_->setEnabled(false);
        deviceList_->setEnabled(false);
        info_->setText(QStringLiteral("Нет устройства записи звука."));
    } else {
        info_->setText(QStringLiteral("Свободно: %1 Сек.").arg(Seconds(free_)));
    }
}

RecordDialog::~RecordDialog() {
    StopRecording();
}

void RecordDialog::StartRecording() {
    const int index = deviceList_->currentIndex();
    // Ignored while already recording, without an input, or with no valid device selected.
    if (recording_ || input_ == nullptr || index < 0 || index >= devices_.size())
        return;
    player_.Stop();
    if (!input_->Choose(devices_[index].id, format_)) {
        info_->setText(QStringLiteral("Устройство записи не поддерживает подходящий формат."));
        return;
    }
    // Capacity is kSampleCapacity + 1; Read stops the recording once the resampler reports Full.
    resampler_ = std::make_unique<voice::PhraseResampler>(format_.rate, format_.channels,
                                                          uint64_t(voice::kSampleCapacity) + 1);
    frames_ = 0;
    phrase_.clear();
    recording_ = true;
    // recording_ is already true here because Read returns at once while it is false; on failure
    // StopRecording relies on it too to reset the buttons and state.
    if (!input_->Start([this] { Read(); })) {
        StopRecording();
        info_->setText(QStringLiteral("Ошибка устройства записи звука."));
        return;
    }
    poll_->start();
    record_->setText(QStringLiteral("Стоп"));
    deviceList_->setEnabled(false);
    listen_->setEnabled(false);
    store_->setEnabled(false);
    ShowLength();
}

void RecordDialog::Read() {
    if (!recording_ || !Take())
        return;
    ShowLength();
    // A whole voice memory is all that can be kept.
    if (resampler_->Full())
        StopRecording();
}

bool RecordDialog::Take() {
    block_.clear();
    input_->Read(block_);
    const auto channels = size_t(format_.channels);
    // A block is interleaved: 960 floats on 2 channels make 480 frames. An empty block feeds
    // nothing and returns false.
    const size_t frames = block_.size() / channels;
    if (frames == 0)
        return false;
    float peak = 0;
    // The level bar shows the absolute peak clipped to 1.0: a peak of 0.734 sets 73.
    for (float v : block_)
        peak = std::max(peak, std::fabs(v));
    resampler_->Feed(block_.data(), frames);
    frames_ += uint64_t(frames);
    level_->setValue(int(std::lround(std::min(1.0f, peak) * 100)));
    return true;
}

void RecordDialog::StopRecording() {
    if (!recording_)
        return;
    // What the input still holds is kept; stopping once, whatever it brings.
    recording_ = false;
    Take();
    poll_->stop();
    input_->Stop();
    level_->setValue(0);
    record_->setText(QStringLiteral("Запись"));
    deviceList_->setEnabled(true);
    resampler_->Finish();
    // The kept length is the converted length of all frames fed, capped at one sample past the
    // memory capacity.
    const uint64_t length = std::min<uint64_t>(voice::ConvertedLength(frames_, format_.rate),
                                               uint64_t(voice::kSampleCapacity) + 1);
    phrase_ = resampler_->TakePcm(length);
    resampler_.reset();
    listen_->setEnabled(!phrase_.empty());
    store_->setEnabled(!phrase_.empty());
    ShowLength();
}

void RecordDialog::ShowLength() {
    const auto samples = uint32_t(
        std::min<uint64_t>(Recording() ? voice::ConvertedLength(frames_, format_.rate) : phrase_.size(),
                           voice::kSampleCapacity));
    QString text = QStringLiteral("Продолжительность: %1 Сек.    Свободно: %2 Сек.")
                       .arg(Seconds(samples), Seconds(free_));
    // The share is skipped when nothing is free, avoiding a division by zero; 4000 samples against
    // 16000 free shows 25.0.
    if (free_ > 0)
        text += QStringLiteral("\nФрагмент займёт %1% свободной памяти.")
                    .arg(QLocale::system().toString(100.0 * samples / free_, 'f', 1));
    info_->setText(text);
}

} // namespace vokalo

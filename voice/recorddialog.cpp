#include "voice/recorddialog.h"

#include "voice/mainform.h"
#include "voice/player.h"

#include <QAudioSource>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMediaDevices>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vokalo {

RecordDialog::RecordDialog(PhrasePlayer& player, uint32_t freeSamples, QWidget* parent,
                           std::function<QList<QAudioDevice>()> inputs)
    : QDialog(parent), player_(player), free_(freeSamples) {
    setObjectName(QStringLiteral("RecordDialog"));
    setWindowTitle(QStringLiteral("Запись звукового фрагмента"));
    devices_ = inputs ? inputs() : QMediaDevices::audioInputs();
    deviceList_ = new QComboBox(this);
    deviceList_->setObjectName(QStringLiteral("RecordDevice"));
    const QAudioDevice preferred = QMediaDevices::defaultAudioInput();
    for (const QAudioDevice& d : devices_) {
        deviceList_->addItem(d.description());
        if (d.id() == preferred.id())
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
    connect(this, &QDialog::finished, this, [this] {
        StopRecording();
        player_.Stop();
    });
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
    if (index < 0 || index >= devices_.size())
        return;
    player_.Stop();
    const QAudioDevice device = devices_[index];
    // A rate and channel count the input offers; 16-bit samples when it can.
    format_ = device.preferredFormat();
    QAudioFormat wanted = format_;
    wanted.setSampleFormat(QAudioFormat::Int16);
    if (device.isFormatSupported(wanted))
        format_ = wanted;
    if (format_.sampleRate() <= 0 || format_.channelCount() <= 0 ||
        (format_.sampleFormat() != QAudioFormat::Int16 && format_.sampleFormat() != QAudioFormat::Float)) {
        info_->setText(QStringLiteral("Устройство записи не поддерживает подходящий формат."));
        return;
    }
    resampler_ = std::make_unique<voice::PhraseResampler>(format_.sampleRate(), format_.channelCount(),
                                                          uint64_t(voice::kSampleCapacity) + 1);
    frames_ = 0;
    phrase_.clear();
    source_ = new QAudioSource(device, format_, this);
    // A tenth of a second at a time, so the level and the length follow.
    source_->setBufferSize(format_.bytesForDuration(100000));
    io_ = source_->start();
    if (io_ == nullptr || source_->error() != QAudio::NoError) {
        StopRecording();
        info_->setText(QStringLiteral("Ошибка устройства записи звука."));
        return;
    }
    connect(io_, &QIODevice::readyRead, this, &RecordDialog::Read);
    poll_->start();
    record_->setText(QStringLiteral("Стоп"));
    deviceList_->setEnabled(false);
    listen_->setEnabled(false);
    store_->setEnabled(false);
    ShowLength();
}

void RecordDialog::Read() {
    if (io_ == nullptr)
        return;
    const QByteArray bytes = io_->readAll();
    if (bytes.isEmpty())
        return;
    const int channels = format_.channelCount();
    const int width = format_.bytesPerSample();
    const qsizetype frames = bytes.size() / (width * channels);
    block_.resize(size_t(frames) * size_t(channels));
    float peak = 0;
    for (size_t i = 0; i < block_.size(); ++i) {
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
        block_[i] = v;
        peak = std::max(peak, std::fabs(v));
    }
    resampler_->Feed(block_.data(), size_t(frames));
    frames_ += uint64_t(frames);
    level_->setValue(int(std::lround(std::min(1.0f, peak) * 100)));
    ShowLength();
    // A whole voice memory is all that can be kept.
    if (resampler_->Full())
        StopRecording();
}

void RecordDialog::StopRecording() {
    if (source_ == nullptr)
        return;
    if (io_ != nullptr) {
        disconnect(io_, nullptr, this, nullptr);
        Read();
    }
    poll_->stop();
    source_->stop();
    source_->deleteLater();
    source_ = nullptr;
    io_ = nullptr;
    level_->setValue(0);
    record_->setText(QStringLiteral("Запись"));
    deviceList_->setEnabled(true);
    resampler_->Finish();
    const uint64_t length = std::min<uint64_t>(voice::ConvertedLength(frames_, format_.sampleRate()),
                                               uint64_t(voice::kSampleCapacity) + 1);
    phrase_ = resampler_->TakePcm(length);
    resampler_.reset();
    listen_->setEnabled(!phrase_.empty());
    store_->setEnabled(!phrase_.empty());
    ShowLength();
}

void RecordDialog::ShowLength() {
    const auto samples = uint32_t(std::min<uint64_t>(
        Recording() ? voice::ConvertedLength(frames_, format_.sampleRate()) : phrase_.size(),
        voice::kSampleCapacity));
    QString text = QStringLiteral("Продолжительность: %1 Сек.    Свободно: %2 Сек.")
                       .arg(Seconds(samples), Seconds(free_));
    if (free_ > 0)
        text += QStringLiteral("\nФрагмент займёт %1% свободной памяти.")
                    .arg(QLocale::system().toString(100.0 * samples / free_, 'f', 1));
    info_->setText(text);
}

} // namespace vokalo

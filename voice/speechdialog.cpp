/*
 * Turns typed text into a phrase by speech synthesis. The dialog's fields give the text, speed and
 * pitch; Speak synthesises them and remembers what it spoke, so a repeated request with unchanged
 * fields reuses the phrase. Listen plays that phrase through the shared player, and OK accepts
 * only once Speak has produced a phrase. The info label shows the length against the free memory,
 * the cut warning and any failure reason.
 */
#include "voice/speechdialog.h"

#include "voice/mainform.h"
#include "voice/player.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vokalo {

SpeechDialog::SpeechDialog(const QString& text, PhrasePlayer& player, uint32_t freeSamples, QWidget* parent)
    : QDialog(parent), player_(player), free_(freeSamples) {
    setObjectName(QStringLiteral("SpeechDialog"));
    setWindowTitle(QString::fromUtf8(voice::text::kSpeechCaption));
    text_ = new QLineEdit(text, this);
    text_->setObjectName(QStringLiteral("SpeechText"));
    text_->setMinimumWidth(360);
    speed_ = new QSpinBox(this);
    speed_->setObjectName(QStringLiteral("SpeechSpeed"));
    // Speed runs from 80 to 450 words per minute in steps of 10.
    speed_->setRange(80, 450);
    speed_->setSingleStep(10);
    speed_->setValue(voice::SpeechOptions().wordsPerMinute);
    speed_->setSuffix(QStringLiteral(" слов/мин"));
    pitch_ = new QSpinBox(this);
    pitch_->setObjectName(QStringLiteral("SpeechPitch"));
    pitch_->setRange(0, 100);
    pitch_->setSingleStep(5);
    pitch_->setValue(voice::SpeechOptions().pitch);
    listen_ = new QPushButton(QStringLiteral("Прослушать"), this);
    listen_->setObjectName(QStringLiteral("SpeechListen"));
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("SpeechInfo"));
    info_->setWordWrap(true);
    // Room for the length and a second line (the cut warning, no sound output).
    info_->setMinimumHeight(fontMetrics().lineSpacing() * 2 + 4);
    info_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Текст:"), text_);
    form->addRow(QStringLiteral("Скорость:"), speed_);
    form->addRow(QStringLiteral("Высота голоса:"), pitch_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Загрузить"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    buttons->addButton(listen_, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(info_);
    layout->addWidget(buttons);

    connect(listen_, &QPushButton::clicked, this, &SpeechDialog::Listen);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // OK closes the dialog only when a phrase exists; on failure Speak leaves its reason shown and
    // the dialog stays open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Speak())
            accept();
    });
    // Closing the dialog either way stops any playback.
    connect(this, &QDialog::finished, &player_, &PhrasePlayer::Stop);
    info_->setText(QStringLiteral("Свободно: %1 Сек.").arg(Seconds(free_)));
}

bool SpeechDialog::Speak() {
    // Reused only when a phrase exists and all three fields match; the -1 starting values match no
    // spin box value, since the ranges start at 0 and 80, so the first call always synthesises.
    if (!phrase_.empty() && spokenText_ == text_->text() && spokenSpeed_ == speed_->value() &&
        spokenPitch_ == pitch_->value())
        return true;
    // Cleared first so a failed synthesis leaves Phrase() empty instead of holding a phrase for
    // different fields.
    phrase_.clear();
    voice::SpeechOptions options;
    options.wordsPerMinute = speed_->value();
    options.pitch = pitch_->value();
    const voice::SpokenPhrase spoken = voice::SynthesizeSpeech(text_->text().toStdString(), options);
    if (spoken.result != voice::SpeechResult::Spoken) {
        info_->setText(QString::fromUtf8(voice::SpeechMessage(spoken.result)));
        return false;
    }
    phrase_ = spoken.pcm;
    spokenText_ = text_->text();
    spokenSpeed_ = speed_->value();
    spokenPitch_ = pitch_->value();
    const auto length = uint32_t(phrase_.size());
    QString info = QStringLiteral("Продолжительность: %1 Сек.    Свободно: %2 Сек.")
                       .arg(Seconds(length), Seconds(free_));
    // The phrase is not shortened here; the label only warns when it is longer than the free
    // memory.
    if (length > free_)
        info += QStringLiteral("\nФрагмент будет урезан.");
    info_->setText(info);
    return true;
}

void SpeechDialog::Listen() {
    // The button toggles: a second press stops the playback.
    if (player_.Playing()) {
        player_.Stop();
        return;
    }
    // Speaking first makes the heard phrase the one OK would store.
    if (!Speak())
        return;
    QByteArray pcm;
    pcm.resize(qsizetype(phrase_.size() * 2));
    for (size_t i = 0; i < phrase_.size(); ++i) {
        const auto v = uint16_t(phrase_[i]);
        pcm[qsizetype(2 * i)] = char(v & 0xFF);
        pcm[qsizetype(2 * i + 1)] = char(v >> 8);
    }
    if (player_.Play(pcm) == PhrasePlayer::Start::NoDevice)
        info_->setText(info_->text() + QStringLiteral("\nНет устройства воспроизведения звука."));
}

} // namespace vokalo

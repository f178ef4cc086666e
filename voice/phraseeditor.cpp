#include "voice/phraseeditor.h"

#include "voice/core/loudness.h"
#include "voice/core/phraseedit.h"
#include "voice/core/texts.h"
#include "voice/mainform.h"
#include "voice/player.h"
#include "voice/waveform.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace vokalo {

PhraseEditor::PhraseEditor(uint8_t slot, const voice::VoiceBank& bank, PhrasePlayer& player, Store store,
                           QWidget* parent)
    : QDialog(parent), slot_(slot), bank_(bank), player_(player), store_(std::move(store)) {
    setObjectName(QStringLiteral("PhraseEditor"));
    setWindowTitle(QStringLiteral("Фрагмент: ") +
                   QString::fromUtf8(slot < voice::kEventCount ? voice::text::kEvents[slot] : ""));
    waveform_ = new WaveformView(this);
    map_ = new MemoryMap(this);
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("PhraseInfo"));
    selection_ = new QLabel(this);
    selection_->setObjectName(QStringLiteral("SelectionInfo"));
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    cut_ = button("CutToSelection", QStringLiteral("Обрезать по выделению"));
    trim_ = button("TrimEdges", QStringLiteral("Удалить тишину по краям"));
    level_ = button("LevelLoudness", QStringLiteral("Выровнять громкость"));
    listen_ = button("ListenSelection", QStringLiteral("Прослушать"));
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));

    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {cut_, trim_, level_, listen_})
        tools->addWidget(b);
    tools->addStretch();
    auto* facts = new QHBoxLayout;
    facts->addWidget(info_);
    facts->addStretch();
    facts->addWidget(selection_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(waveform_, 1);
    layout->addLayout(facts);
    layout->addWidget(new QLabel(QStringLiteral("Память контроллера:"), this));
    layout->addWidget(map_);
    layout->addLayout(tools);
    layout->addWidget(close);

    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(waveform_, &WaveformView::SelectionChanged, this, &PhraseEditor::ShowSelection);
    connect(cut_, &QPushButton::clicked, this, [this] {
        Change(voice::KeepSpan(waveform_->Phrase(), {waveform_->SelectionFrom(), waveform_->SelectionTo()}));
    });
    connect(trim_, &QPushButton::clicked, this,
            [this] { Change(voice::KeepSpan(waveform_->Phrase(), voice::SoundSpan(waveform_->Phrase()))); });
    connect(level_, &QPushButton::clicked, this, [this] { Change(voice::LevelPhrase(waveform_->Phrase())); });
    connect(listen_, &QPushButton::clicked, this, &PhraseEditor::Listen);
    connect(this, &QDialog::finished, &player_, &PhrasePlayer::Stop);
    resize(640, 340);
    Reload();
}

void PhraseEditor::Reload() {
    player_.Stop();
    waveform_->SetPhrase(voice::SlotPcm(bank_.Slots[slot_]));
    std::vector<uint32_t> counts;
    for (const auto& s : bank_.Slots)
        counts.push_back(s.Count);
    map_->SetSlots(counts, slot_);
    const auto count = uint32_t(waveform_->Phrase().size());
    const double lufs = voice::PhraseLoudness(waveform_->Phrase());
    QString text = QStringLiteral("Продолжительность: %1 Сек.").arg(Seconds(count));
    if (count > 0)
        text += QStringLiteral("    Громкость: %1")
                    .arg(std::isfinite(lufs) ? QLocale().toString(lufs, 'f', 1) + QStringLiteral(" LUFS")
                                             : QStringLiteral("тишина"));
    text += QStringLiteral("    Свободно: %1 Сек.").arg(Seconds(bank_.FreeSamples()));
    info_->setText(text);
    trim_->setEnabled(count > 0);
    level_->setEnabled(count > 0);
    listen_->setEnabled(count > 0);
}

void PhraseEditor::Change(const std::vector<int16_t>& pcm) {
    if (pcm.empty() || pcm == waveform_->Phrase())
        return;
    if (store_(slot_, pcm))
        Reload();
}

void PhraseEditor::ShowSelection() {
    cut_->setEnabled(waveform_->HasSelection());
    selection_->setText(waveform_->HasSelection() ? QStringLiteral("Выделено: %1–%2 Сек.")
                                                        .arg(Seconds(uint32_t(waveform_->SelectionFrom())),
                                                             Seconds(uint32_t(waveform_->SelectionTo())))
                                                  : QString());
}

void PhraseEditor::Listen() {
    if (player_.Playing()) {
        player_.Stop();
        return;
    }
    const std::vector<int16_t>& pcm = waveform_->Phrase();
    const size_t from = waveform_->HasSelection() ? waveform_->SelectionFrom() : 0;
    const size_t to = waveform_->HasSelection() ? waveform_->SelectionTo() : pcm.size();
    QByteArray bytes;
    for (size_t i = from; i < to; ++i) {
        const auto v = uint16_t(pcm[i]);
        bytes.append(char(v & 0xFF));
        bytes.append(char(v >> 8));
    }
    if (player_.Play(bytes) == PhrasePlayer::Start::NoDevice)
        selection_->setText(QStringLiteral("Нет устройства воспроизведения звука."));
}

} // namespace vokalo

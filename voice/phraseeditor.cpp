/*
 * A modal editor for one slot's phrase, working on a bank held by reference and on the shared
 * player. Each tool builds a new PCM vector from the phrase on screen with a voice:: function and
 * passes it to Change, which ignores empty or unchanged results and otherwise hands the result to
 * the store callback. Only when the callback reports success does Reload read the slot back from
 * the bank, redraw the waveform, free time and memory map, and re-enable the tools. Playback is
 * stopped on every reload and when the dialog finishes.
 */
#include "voice/phraseeditor.h"

#include "voice/core/loudness.h"
#include "voice/core/phraseedit.h"
#include "voice/core/texts.h"
#include "voice/mainform.h"
#include "voice/memorymap.h"
#include "voice/phraseview.h"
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
    // A slot without an event name still gets a title, with an empty name after the prefix.
    setWindowTitle(QStringLiteral("Фрагмент: ") +
                   QString::fromUtf8(slot < voice::kEventCount ? voice::text::kEvents[slot] : ""));
    view_ = new PhraseView(this);
    waveform_ = &view_->Waveform();
    map_ = new MemoryMap(this);
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Without auto-default a focused tool button would become the dialog's default and Enter
        // would run an edit.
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
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addWidget(new QLabel(QStringLiteral("Память контроллера:"), this));
    layout->addWidget(map_);
    layout->addLayout(tools);
    layout->addWidget(close);

    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Cutting needs a selection, so the cut button follows every selection change.
    connect(waveform_, &WaveformView::SelectionChanged, this,
            [this] { cut_->setEnabled(waveform_->HasSelection()); });
    connect(cut_, &QPushButton::clicked, this, [this] {
        Change(voice::KeepSpan(waveform_->Phrase(), {waveform_->SelectionFrom(), waveform_->SelectionTo()}));
    });
    connect(trim_, &QPushButton::clicked, this,
            [this] { Change(voice::KeepSpan(waveform_->Phrase(), voice::SoundSpan(waveform_->Phrase()))); });
    connect(level_, &QPushButton::clicked, this, [this] { Change(voice::LevelPhrase(waveform_->Phrase())); });
    connect(listen_, &QPushButton::clicked, this, &PhraseEditor::Listen);
    // Closing the dialog by any route stops a phrase still playing.
    connect(this, &QDialog::finished, &player_, &PhrasePlayer::Stop);
    resize(760, 340);
    Reload();
}

WaveformView& PhraseEditor::Waveform() {
    return *waveform_;
}

void PhraseEditor::Reload() {
    // The phrase about to be shown replaces the one that may be playing.
    player_.Stop();
    view_->Show(voice::SlotPcm(bank_.Slots[slot_]),
                QStringLiteral("    Свободно: %1 Сек.").arg(Seconds(bank_.FreeSamples())));
    map_->SetBank(bank_, slot_);
    // An empty slot leaves nothing to trim, level or play.
    const bool phrase = !waveform_->Phrase().empty();
    trim_->setEnabled(phrase);
    level_->setEnabled(phrase);
    listen_->setEnabled(phrase);
}

void PhraseEditor::Change(const std::vector<int16_t>& pcm) {
    // An empty result would wipe the phrase and an identical one would store nothing new, so both
    // are dropped.
    if (pcm.empty() || pcm == waveform_->Phrase())
        return;
    // A refused store leaves the view as it was, still matching the bank.
    if (store_(slot_, pcm))
        Reload();
}

void PhraseEditor::Listen() {
    // The same button starts and stops playback.
    if (player_.Playing()) {
        player_.Stop();
        return;
    }
    const std::vector<int16_t>& pcm = waveform_->Phrase();
    // With no selection the whole phrase plays, from 0 to its size.
    const size_t from = waveform_->HasSelection() ? waveform_->SelectionFrom() : 0;
    const size_t to = waveform_->HasSelection() ? waveform_->SelectionTo() : pcm.size();
    QByteArray bytes;
    for (size_t i = from; i < to; ++i) {
        // Each sample goes out as two little-endian bytes: -2 becomes 0xFFFE, appended as 0xFE
        // then 0xFF.
        const auto v = uint16_t(pcm[i]);
        bytes.append(char(v & 0xFF));
        bytes.append(char(v >> 8));
    }
    if (player_.Play(bytes) == PhrasePlayer::Start::NoDevice)
        view_->SelectionText().setText(QStringLiteral("Нет устройства воспроизведения звука."));
}

} // namespace vokalo

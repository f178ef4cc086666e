/*
 * Builds the facts line shown under a phrase and the widget that shows it. PhraseFacts turns the
 * samples into a length and, for a non-empty phrase, a loudness. PhraseView stacks a WaveformView
 * over a row with the facts label on the left and the selection label on the right. Show writes
 * the facts and then hands the samples to the waveform. The selection text is rewritten each time
 * the waveform emits SelectionChanged.
 */
#include "voice/phraseview.h"

#include "voice/core/loudness.h"
#include "voice/mainform.h"
#include "voice/waveform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace vokalo {

QString PhraseFacts(const std::vector<int16_t>& pcm) {
    const auto count = uint32_t(pcm.size());
    QString text = QStringLiteral("Продолжительность: %1 Сек.").arg(Seconds(count));
    // An empty phrase gets the length alone; PhraseLoudness is only called when there are samples.
    if (count > 0) {
        const double lufs = voice::PhraseLoudness(pcm);
        // A non-finite loudness is shown as the silence word instead of a number; finite values
        // get one decimal in the system locale's notation.
        text +=
            QStringLiteral("    Громкость: %1")
                .arg(std::isfinite(lufs) ? QLocale::system().toString(lufs, 'f', 1) + QStringLiteral(" LUFS")
                                         : QStringLiteral("тишина"));
    }
    return text;
}

PhraseView::PhraseView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PhraseView"));
    waveform_ = new WaveformView(this);
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("PhraseInfo"));
    selection_ = new QLabel(this);
    selection_->setObjectName(QStringLiteral("SelectionInfo"));
    auto* facts = new QHBoxLayout;
    facts->addWidget(info_);
    // The stretch pushes the selection label to the right edge of the row.
    facts->addStretch();
    facts->addWidget(selection_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Stretch factor 1 gives the waveform all spare height; the facts row keeps its natural
    // height.
    layout->addWidget(waveform_, 1);
    layout->addLayout(facts);
    connect(waveform_, &WaveformView::SelectionChanged, this, &PhraseView::ShowSelection);
}

const std::vector<int16_t>& PhraseView::Phrase() const {
    return waveform_->Phrase();
}

void PhraseView::Show(std::vector<int16_t> pcm, const QString& tail) {
    // The facts are taken before the move on the next line; in the other order they would be read
    // from a moved-from vector.
    info_->setText(PhraseFacts(pcm) + tail);
    waveform_->SetPhrase(std::move(pcm));
}

void PhraseView::ShowSelection() {
    // With no selection the label is set to an empty string, so its text disappears; both bounds
    // are cast to uint32_t and passed to Seconds.
    selection_->setText(waveform_->HasSelection() ? QStringLiteral("Выделено: %1–%2 Сек.")
                                                        .arg(Seconds(uint32_t(waveform_->SelectionFrom())),
                                                             Seconds(uint32_t(waveform_->SelectionTo())))
                                                  : QString());
}

} // namespace vokalo

#pragma once
// One phrase as the window shows it: its waveform with the time in seconds
// and a selection made with the mouse, and below it the phrase's length and
// loudness (LUFS) with the selected stretch. The main window shows the
// selected event's phrase with it, and so does the phrase editor.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

class QLabel;

namespace vokalo {

class WaveformView;

// "Продолжительность: 1,5 Сек.    Громкость: -18,0 LUFS" ("тишина" for a
// silent phrase; the length alone for none).
QString PhraseFacts(const std::vector<int16_t>& pcm);

class PhraseView : public QWidget {
    Q_OBJECT
  public:
    explicit PhraseView(QWidget* parent = nullptr);

    WaveformView& Waveform() { return *waveform_; }
    const std::vector<int16_t>& Phrase() const;
    // The phrase afresh, the selection cleared; tail follows the facts.
    void Show(std::vector<int16_t> pcm, const QString& tail = QString());
    // The place of the selection's text, also for a short note.
    QLabel& SelectionText() { return *selection_; }

  private:
    void ShowSelection();

    WaveformView* waveform_ = nullptr;
    QLabel* info_ = nullptr;
    QLabel* selection_ = nullptr;
};

} // namespace vokalo

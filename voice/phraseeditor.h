#pragma once
// "Редактировать фрагмент...": the selected event's phrase as a waveform
// (decoded as the controller plays it), its length and loudness, the memory
// map; a selection made with the mouse can be kept ("Обрезать по
// выделению") or listened to; the silent edges can be cut and the loudness
// levelled. Each change is stored into the event's slot at once.

#include "voice/core/voicebank.h"

#include <QDialog>

#include <functional>
#include <vector>

class QPushButton;

namespace vokalo {

class MemoryMap;
class PhrasePlayer;
class PhraseView;
class WaveformView;

class PhraseEditor : public QDialog {
    Q_OBJECT
  public:
    // store replaces the slot's phrase (telling the user of a refusal) and
    // returns whether it did.
    using Store = std::function<bool(uint8_t slot, const std::vector<int16_t>& pcm)>;

    PhraseEditor(uint8_t slot, const voice::VoiceBank& bank, PhrasePlayer& player, Store store,
                 QWidget* parent = nullptr);

    WaveformView& Waveform();

  private:
    // The slot's phrase again, after a change.
    void Reload();
    void Change(const std::vector<int16_t>& pcm);
    void Listen();

    uint8_t slot_;
    const voice::VoiceBank& bank_;
    PhrasePlayer& player_;
    Store store_;
    PhraseView* view_ = nullptr;
    WaveformView* waveform_ = nullptr;
    MemoryMap* map_ = nullptr;
    QPushButton* cut_ = nullptr;
    QPushButton* trim_ = nullptr;
    QPushButton* level_ = nullptr;
    QPushButton* listen_ = nullptr;
};

} // namespace vokalo

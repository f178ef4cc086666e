#pragma once
// "Озвучить текст...": a text spoken in a Russian voice becomes the selected
// event's phrase. The text starts as the event's name; speed and pitch can
// be set; "Прослушать" plays the phrase as it will be stored, and the dialog
// shows its length against the free memory. The phrase is made by the
// core's speech synthesis.

#include "voice/core/speech.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vokalo {

class PhrasePlayer;

class SpeechDialog : public QDialog {
    Q_OBJECT
  public:
    // freeSamples: the memory the phrase may take (its slot's own counted free).
    SpeechDialog(const QString& text, PhrasePlayer& player, uint32_t freeSamples, QWidget* parent = nullptr);

    // The phrase spoken for the text, speed and pitch on screen (after
    // the dialog was accepted: the phrase to store).
    const std::vector<int16_t>& Phrase() const { return phrase_; }

  private:
    // Speaks what is on screen, unless it was spoken already; false (and
    // the reason shown) when no phrase came of it.
    bool Speak();
    void Listen();

    PhrasePlayer& player_;
    uint32_t free_;
    QLineEdit* text_ = nullptr;
    QSpinBox* speed_ = nullptr;
    QSpinBox* pitch_ = nullptr;
    QPushButton* listen_ = nullptr;
    QLabel* info_ = nullptr;
    std::vector<int16_t> phrase_;
    QString spokenText_;
    int spokenSpeed_ = -1;
    int spokenPitch_ = -1;
};

} // namespace vokalo

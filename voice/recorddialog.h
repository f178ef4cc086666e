#pragma once
// "Записать...": a phrase recorded from a sound input. The dialog lists the
// inputs, shows the level while recording, the length and the memory it
// will take; the recording can be heard before it is stored. It is recorded
// at a rate the input offers and converted as the converting import
// converts a file (mono, 8000 Hz, peak at 0.9 of full scale), as it comes.

#include "voice/audio/sound.h"
#include "voice/core/convert.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace vokalo {

class PhrasePlayer;

class RecordDialog : public QDialog {
    Q_OBJECT
  public:
    // inputs: the sound inputs to offer (the system's by default, none when
    // the sound module cannot be loaded).
    RecordDialog(PhrasePlayer& player, uint32_t freeSamples, QWidget* parent = nullptr,
                 std::function<QList<SoundInputInfo>()> inputs = {});
    ~RecordDialog() override;

    // The recorded phrase (after the dialog was accepted: the one to store).
    const std::vector<int16_t>& Phrase() const { return phrase_; }
    bool Recording() const { return recording_; }
    void StartRecording();
    void StopRecording();

  private:
    void Read();
    // Takes what the input has recorded since; false when nothing.
    bool Take();
    void ShowLength();

    PhrasePlayer& player_;
    uint32_t free_;
    std::unique_ptr<SoundInput> input_;
    QList<SoundInputInfo> devices_;
    QComboBox* deviceList_ = nullptr;
    QProgressBar* level_ = nullptr;
    QPushButton* record_ = nullptr;
    QPushButton* listen_ = nullptr;
    QPushButton* store_ = nullptr;
    QLabel* info_ = nullptr;
    QTimer* poll_ = nullptr;
    bool recording_ = false;
    SoundInputFormat format_;
    std::unique_ptr<voice::PhraseResampler> resampler_;
    uint64_t frames_ = 0;
    std::vector<float> block_;
    std::vector<int16_t> phrase_;
};

} // namespace vokalo

#pragma once
// "Записать...": a phrase recorded from a sound input. The dialog lists the
// inputs, shows the level while recording, the length and the memory it
// will take; the recording can be heard before it is stored. It is recorded
// at a rate the input offers and converted as the converting import
// converts a file (mono, 8000 Hz, peak at 0.9 of full scale), as it comes.

#include "voice/core/convert.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QDialog>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

class QAudioSource;
class QComboBox;
class QIODevice;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace vokalo {

class PhrasePlayer;

class RecordDialog : public QDialog {
    Q_OBJECT
  public:
    // inputs: the sound inputs to offer (the system's by default).
    RecordDialog(PhrasePlayer& player, uint32_t freeSamples, QWidget* parent = nullptr,
                 std::function<QList<QAudioDevice>()> inputs = {});
    ~RecordDialog() override;

    // The recorded phrase (after the dialog was accepted: the one to store).
    const std::vector<int16_t>& Phrase() const { return phrase_; }
    bool Recording() const { return source_ != nullptr; }
    void StartRecording();
    void StopRecording();

  private:
    void Read();
    void ShowLength();

    PhrasePlayer& player_;
    uint32_t free_;
    QList<QAudioDevice> devices_;
    QComboBox* deviceList_ = nullptr;
    QProgressBar* level_ = nullptr;
    QPushButton* record_ = nullptr;
    QPushButton* listen_ = nullptr;
    QPushButton* store_ = nullptr;
    QLabel* info_ = nullptr;
    QTimer* poll_ = nullptr;
    QAudioSource* source_ = nullptr;
    QIODevice* io_ = nullptr;
    QAudioFormat format_;
    std::unique_ptr<voice::PhraseResampler> resampler_;
    uint64_t frames_ = 0;
    std::vector<float> block_;
    std::vector<int16_t> phrase_;
};

} // namespace vokalo

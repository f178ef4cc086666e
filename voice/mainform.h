#pragma once
// The main window of the voice message programmer: the event list with its
// phrase, the memory indicator, the voice files, the COM port, and the three
// controller actions (program, read, compare) with their progress dialog.
// Start-up reads "vkl.cfg" and "default.vce" from the working folder;
// closing, by any means, writes both back.

#include "gui/programwindow.h"
#include "gui/userdialogs.h"
#include "link/port.h"
#include "link/portlease.h"
#include "voice/core/convert.h"
#include "voice/core/voicebank.h"
#include "voice/core/voicedocument.h"
#include "voice/core/voicetransfer.h"

#include <functional>

#include <chrono>
#include <string>

class QAction;
class QMenu;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace gui {
class TransferRunner;
} // namespace gui

namespace vokalo {

class MemoryMap;
class PhrasePlayer;
class PhraseView;
class TFormReadWriteAtion;
class TReadData;

inline const QString kTitle = QStringLiteral("Программатор голосовых сообщений");

// Seconds of n samples with the decimal separator of the user's regional
// settings.
QString Seconds(uint32_t samples);

class TForm1 : public gui::ProgramWindow {
    Q_OBJECT
  public:
    // Client area below the menu bar.
    static constexpr int kClientWidth = 561;
    static constexpr int kClientHeight = 236;
    // Below the specified controls, the selected event's phrase: the window
    // is this much taller.
    static constexpr int kPhraseAreaHeight = 196;

    // The user's answers come through dialogs; the port is the window's
    // ComPort1 (a serial port, or the simulator in the tests). Both outlive
    // the window.
    TForm1(gui::UserDialogs& dialogs, gktlink::Port& port, QWidget* parent = nullptr);
    ~TForm1() override;

    // The working set of phrases; every change goes through the document.
    const voice::VoiceBank& Working() const { return document_.Bank(); }
    voice::VoiceDocument& Document() { return document_; }
    int SelectedEvent() const;
    void SelectEvent(int event);

    // Voice files and the settings file, in the working folder for the
    // working ones. 0 success, 1 failure, 2 checksum mismatch.
    int LoadVoiceFile(const QString& path);
    int SaveVoiceFile(const QString& path);
    int ReadSettingsFile();
    int WriteSettingsFile();

    void UpdateMemoryInfo();

    // The progress dialog of the running transfer, null otherwise.
    TFormReadWriteAtion* FormReadWriteAtion = nullptr;
    // How long a transfer's last message stays before its dialog closes
    // (the tests make it short).
    void SetTransferHold(std::chrono::milliseconds hold) { transferHold_ = hold; }

    // Listening to, saving and converting phrases (phrasetools.cpp).
    PhrasePlayer& Player() { return *player_; }

  signals:
    // The phrase editor is about to be shown.
    void PhraseEditorOpened(QDialog* editor);
    // The record dialog is about to be shown.
    void RecordDialogOpened(QDialog* dialog);

  public slots:
    void ComboBoxEventsChange();
    void BitBtn1Click();
    void BitBtn2Click();
    void FileNew1Execute();
    void N7Click();
    void AbautExecute();
    void ComPortConfigExecute();
    void ProgrammExecute();
    void ReadConfExecute();
    void CompareConfExecute();
    void PlayPhraseExecute();
    void SavePhraseExecute();
    void ImportConvertedExecute();

  protected:
    // Closing during a run stops it first; the one close writes the
    // working files.
    bool ReadyToClose() override;
    void SaveWorkingFiles() override;

  private:
    void BuildClientArea();
    void FormCreate();
    void FormClose();
    // Opens ComPort1 under portName_; the port's error goes to the user when
    // tell is set. True when the port is open afterwards.
    bool OpenComPort(bool tell);
    void ShowPortPanel() { ShowPortState(); }
    void RunTransfer(gktlink::TransferMode mode, QAction* action);
    // The history: after a successful run a copy of what was written or
    // read (mainformhistory.cpp).
    void RecordHistory(gktlink::TransferMode mode, gktlink::TransferOutcome outcome,
                       const std::vector<uint8_t>& received);
    // What a transfer that has ended hands back, applied here.
    void TransferEnded(const TReadData& run);
    // Closing during a run: stop it between two chunks and wait for it.
    void StopTransfer();
    // The phrase menu and the listen button (phrasetools.cpp).
    QPushButton* MakePlayButton(QWidget* parent);
    // "Прослушать" with its picture, or "Стоп" while a phrase plays.
    void ShowPlaying(bool playing);
    void BuildPhraseTools();
    void UpdatePhraseTools();
    // Speech, trimming and loudness in the phrase menu (phrasetools.cpp).
    void BuildEditTools(QMenu* menu);
    // The selected event's phrase below the memory indicator, with the
    // trimming buttons; the memory map beside the indicator (phrasetools.cpp).
    QWidget* BuildPhraseArea(QWidget* parent);
    QWidget* BuildMemoryMap(QWidget* parent);
    // Both follow the selected event and its phrase.
    void ShowPhrase();
    void CutToSelection();
    // An edited phrase into a slot, stored as the converting import stores.
    voice::WavResult StoreEdited(uint8_t slot, const std::vector<int16_t>& pcm);
    // Stores a phrase into the working set through the document, as one
    // import: store puts it into the bank and calls its argument when the
    // phrase had to be cut to the free memory; a refusal is told.
    voice::WavResult StorePhrase(
        const std::function<voice::WavImport(voice::VoiceBank&, const std::function<void()>&)>& store);
    // The converting import's reading, off the window's thread, with its
    // progress dialog; Cancelled when the user or the window's close stopped it.
    voice::ConvertedPhrase ConvertWithProgress(const std::string& path, const QString& caption);

    voice::VoiceDocument document_;
    gktlink::OpenError lastOpenError_ = gktlink::OpenError::None;

    // The running transfer, for closing during a run.
    gui::TransferRunner* transfer_ = nullptr;
    const TReadData* transferRun_ = nullptr;
    std::chrono::milliseconds transferHold_{1500};

    QComboBox* ComboBoxEvents = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QLineEdit* EditFragmentTime = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label3 = nullptr;

    QAction* FileNew1 = nullptr;
    QAction* FileOpen1 = nullptr;
    QAction* FileSave1 = nullptr;
    QAction* N7 = nullptr;
    QAction* ComPortConfig = nullptr;
    QAction* Programm = nullptr;
    QAction* ReadConf = nullptr;
    QAction* CompareConf = nullptr;
    QAction* Abaut = nullptr;

    PhrasePlayer* player_ = nullptr;
    QPushButton* PlayButton = nullptr;
    QAction* PlayPhrase = nullptr;
    QAction* SavePhrase = nullptr;
    QAction* ImportConverted = nullptr;
    QAction* History1 = nullptr;
    MemoryMap* MemoryMap1 = nullptr;
    PhraseView* PhraseView1 = nullptr;
    QPushButton* ButtonCutSelection = nullptr;
    QPushButton* ButtonTrimSilence = nullptr;
    // The phrase the view shows, so that it is decoded and measured again
    // only when it or the selected event changed.
    // While the window is being made the phrase view waits (see the end of
    // the constructor).
    bool phraseLater_ = true;
    int shownEvent_ = -1;
    uint32_t shownCount_ = 0;
    std::vector<uint8_t> shownCodes_;
};

} // namespace vokalo

// The phrase tools of the main window: listening to the selected event's
// phrase, saving it as a WAV file, and the converting import of any common
// sound file. They sit beside the window's own controls and change none of
// them.

#include "gui/lastfolders.h"
#include "gui/programicon.h"
#include "voice/core/convert.h"
#include "voice/core/loudness.h"
#include "voice/core/phraseedit.h"
#include "voice/core/speech.h"
#include "voice/core/texts.h"
#include "voice/mainform.h"
#include "voice/memorymap.h"
#include "voice/phraseeditor.h"
#include "voice/phraseview.h"
#include "voice/player.h"
#include "voice/recorddialog.h"
#include "voice/speechdialog.h"
#include "voice/waveform.h"

#include <QAction>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

namespace vokalo {
namespace {

// Shared by the play button and the menu action, which switch between this and kStop.
const QString kListen = QStringLiteral("Прослушать");
const QString kStop = QStringLiteral("Стоп");
const QString kPlayCaption = QStringLiteral("Прослушивание звукового фрагмента");
const QString kNoDevice = QStringLiteral("Нет устройства воспроизведения звука.");
const QString kPlayFailed = QStringLiteral("Ошибка устройства воспроизведения звука.");
const QString kSaveCaption = QStringLiteral("Сохранение звукового фрагмента");
const QString kWavFilter = QStringLiteral("Звуковые файлы (*.wav)");
// The first filter lists every extension the converting import is offered for; the second shows
// any file.
const QString kSoundFilter =
    QStringLiteral("Звуковые файлы (*.wav *.flac *.ogg *.oga *.mp3 *.aif *.aiff *.au);;Все файлы (*)");

// Russian texts from voice::text are UTF-8 byte strings.
QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

QPushButton* TForm1::MakePlayButton(QWidget* parent) {
    // PlayButton is assigned before ShowPlaying, which only touches it when it is not null.
    PlayButton = new QPushButton(parent);
    ShowPlaying(false);
    PlayButton->setObjectName(QStringLiteral("PlayButton"));
    PlayButton->setToolTip(QStringLiteral("Прослушать звуковой фрагмент"));
    PlayButton->setFixedWidth(104);
    // No taller than the event list beside it, so the rows below stay where they were.
    PlayButton->setMaximumHeight(ComboBoxEvents->sizeHint().height());
    connect(PlayButton, &QPushButton::clicked, this, &TForm1::PlayPhraseExecute);
    return PlayButton;
}

// Updates the play button and the menu action together; either may not exist yet, hence the null
// checks. The menu action always keeps the play picture and only changes its text.
void TForm1::ShowPlaying(bool playing) {
    // The program's own pictures: the desktop theme's would be looked up
    // among all its folders, a cost at every start.
    const QIcon play = gui::ProgramIcon(QStringLiteral(":/vokalo/icons/play.svg"));
    const QString& text = playing ? kStop : kListen;
    if (PlayButton != nullptr) {
        PlayButton->setText(text);
        PlayButton->setIcon(playing ? gui::ProgramIcon(QStringLiteral(":/vokalo/icons/stop.svg")) : play);
    }
    if (PlayPhrase != nullptr) {
        PlayPhrase->setText(text);
        PlayPhrase->setIcon(play);
    }
}

void TForm1::BuildPhraseTools() {
    player_ = new PhrasePlayer(this);
    auto restore = [this] { ShowPlaying(false); };
    // When playback ends on its own or fails, both controls go back to "listen".
    connect(player_, &PhrasePlayer::Finished, this, restore);
    connect(player_, &PhrasePlayer::Failed, this, [this, restore] {
        restore();
        dialogs_.Warning(this, kPlayCaption, kPlayFailed);
    });

    // Creates an action into the given member pointer, names it so it can be found by name later,
    // and connects it to a member slot.
    auto make = [this](QAction*& action, const char* name, const QString& text, const QString& hint,
                       void (TForm1::*slot)()) {
        action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, slot);
    };
    make(ImportConverted, "ImportConverted", QStringLiteral("Импорт с преобразованием..."),
         QStringLiteral("Загрузить звуковой фрагмент из файла WAV, FLAC, Ogg или MP3 с преобразованием"),
         &TForm1::ImportConvertedExecute);
    make(PlayPhrase, "PlayPhrase", kListen, QStringLiteral("Прослушать звуковой фрагмент"),
         &TForm1::PlayPhraseExecute);
    make(SavePhrase, "SavePhrase", QStringLiteral("Сохранить фрагмент..."),
         QStringLiteral("Сохранить звуковой фрагмент в файл WAV"), &TForm1::SavePhraseExecute);
    // The actions exist only now, so their text and icon are set here as well.
    ShowPlaying(false);

    // A menu of its own, before "Настройка".
    auto* menu = new QMenu(QStringLiteral("Фрагмент"), this);
    menu->setObjectName(QStringLiteral("MenuPhrase"));
    menu->setToolTipsVisible(false);
    menu->addAction(ImportConverted);
    menu->addSeparator();
    menu->addAction(PlayPhrase);
    menu->addAction(SavePhrase);
    BuildEditTools(menu);
    // When no settings menu is found, before stays null and insertMenu puts the new menu last.
    QAction* before = nullptr;
    if (auto* settings = menuBar()->findChild<QMenu*>(QStringLiteral("MenuSettings")))
        before = settings->menuAction();
    menuBar()->insertMenu(before, menu);
}

void TForm1::BuildEditTools(QMenu* menu) {
    // After the phrase tools, behind a separator: speech, trimming, loudness.
    auto add = [this, menu](const char* name, const QString& text, const QString& hint, auto run) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, run);
        menu->addAction(action);
    };
    // Returns the WavResult of StoreEdited; each action decides what to do with it.
    auto store = [this](uint8_t slot, const std::vector<int16_t>& pcm) { return StoreEdited(slot, pcm); };
    menu->addSeparator();
    add("RecordPhrase", QStringLiteral("Записать..."), QStringLiteral("Записать фразу события с микрофона"),
        [this, store] {
            const int event = SelectedEvent();
            // The dialog stores into the selected event's slot, so no selection means no dialog.
            if (event < 0 || event >= voice::kEventCount)
                return;
            // FreeForSlot limits the recording to the memory this slot could take.
            RecordDialog dialog(*player_, voice::FreeForSlot(Working(), uint8_t(event)), this);
            emit RecordDialogOpened(&dialog);
            // closed_ covers the main window being closed while the modal dialog ran; an empty
            // recording stores nothing.
            if (dialog.exec() != QDialog::Accepted || closed_ || dialog.Phrase().empty())
                return;
            store(uint8_t(event), dialog.Phrase());
            UpdateMemoryInfo();
        });
    add("SpeakText", QStringLiteral("Озвучить текст..."),
        QStringLiteral("Записать в событие фразу, произнесённую синтезатором речи"), [this, store] {
            const int event = SelectedEvent();
            if (event < 0 || event >= voice::kEventCount)
                return;
            SpeechDialog dialog(Text(voice::text::kEvents[event]), *player_,
                                voice::FreeForSlot(Working(), uint8_t(event)), this);
            if (dialog.exec() != QDialog::Accepted || closed_)
                return;
            store(uint8_t(event), dialog.Phrase());
            UpdateMemoryInfo();
        });
    add("SpeakAllEmpty", QStringLiteral("Озвучить все пустые события"),
        QStringLiteral("Записать в каждое событие без фразы его название, произнесённое синтезатором речи"),
        [this, store] {
            const uint32_t usedBefore = Working().UsedSamples();
            int spoken = 0;
            for (int k = 0; k < voice::kEventCount; ++k) {
                // Slots that already hold a phrase are left as they are.
                if (Working().Slots[size_t(k)].Count > 0)
                    continue;
                const voice::SpokenPhrase phrase = voice::SynthesizeSpeech(voice::text::kEvents[k]);
                // The first synthesis failure is reported once and ends the loop, rather than
                // repeating the warning for each event.
                if (phrase.result != voice::SpeechResult::Spoken) {
                    dialogs_.Warning(this, Text(voice::text::kSpeechCaption),
                                     Text(voice::SpeechMessage(phrase.result)));
                    break;
                }
                // A store that does not load ends the run; slots already spoken stay stored.
                if (store(uint8_t(k), phrase.pcm) != voice::WavResult::Loaded)
                    break;
                ++spoken;
            }
            UpdateMemoryInfo();
            // The time used is the difference of UsedSamples before and after: 1000 used before
            // and 5000 after reports the seconds of 4000 samples.
            dialogs_.Message(
                this, QMessageBox::Information, Text(voice::text::kSpeechCaption),
                QStringLiteral("Озвучено событий: %1, заняли %2 Сек.\nСвободно: %3 Сек.")
                    .arg(spoken)
                    .arg(Seconds(Working().UsedSamples() - usedBefore), Seconds(Working().FreeSamples())),
                QMessageBox::Ok);
        });
    menu->addSeparator();
    add("EditPhrase", QStringLiteral("Редактировать фрагмент..."),
        QStringLiteral("Волновая форма фразы: обрезка по выделению, тишина по краям, громкость"),
        [this, store] {
            const int event = SelectedEvent();
            // An empty slot has no waveform to edit.
            if (event < 0 || Working().Slots[size_t(event)].Count == 0)
                return;
            PhraseEditor editor(
                uint8_t(event), Working(), *player_,
                [this, store](uint8_t slot, const std::vector<int16_t>& pcm) {
                    // The editor's callback turns the result into a yes or no and refreshes the
                    // main window's memory display after every change the editor makes.
                    const bool stored = store(slot, pcm) == voice::WavResult::Loaded;
                    UpdateMemoryInfo();
                    return stored;
                },
                this);
            // Lets a connected receiver reach the dialog before exec blocks.
            emit PhraseEditorOpened(&editor);
            editor.exec();
        });
    add("TrimSilence", QStringLiteral("Удалить тишину по краям"),
        QStringLiteral("Удалить тишину и шум в начале и в конце фразы"), [this, store] {
            const int event = SelectedEvent();
            if (event < 0 || Working().Slots[size_t(event)].Count == 0)
                return;
            const std::vector<int16_t> pcm = voice::SlotPcm(Working().Slots[size_t(event)]);
            const voice::PhraseSpan span = voice::SoundSpan(pcm);
            // Nothing to cut; a phrase that is all silence is not deleted by trimming.
            if (span.Length() == pcm.size() || span.Length() == 0)
                return;
            store(uint8_t(event), voice::KeepSpan(pcm, span));
            UpdateMemoryInfo();
        });
    add("LevelPhrase", QStringLiteral("Выровнять громкость"),
        QStringLiteral("Привести громкость фразы к единому уровню"), [this, store] {
            const int event = SelectedEvent();
            if (event < 0 || Working().Slots[size_t(event)].Count == 0)
                return;
            store(uint8_t(event), voice::LevelPhrase(voice::SlotPcm(Working().Slots[size_t(event)])));
            UpdateMemoryInfo();
        });
    add("LevelAll", QStringLiteral("Выровнять все фразы"),
        QStringLiteral("Привести громкость всех фраз к единому уровню"), [this, store] {
            // Every slot is walked and empty ones skipped; the memory display is refreshed once at
            // the end.
            for (int k = 0; k < voice::kSlotCount; ++k)
                if (Working().Slots[size_t(k)].Count > 0)
                    store(uint8_t(k), voice::LevelPhrase(voice::SlotPcm(Working().Slots[size_t(k)])));
            UpdateMemoryInfo();
        });
}

voice::WavResult TForm1::StoreEdited(uint8_t slot, const std::vector<int16_t>& pcm) {
    // StorePhrase is given the bank change to make; ReplacePhrase receives the callback it calls
    // if the phrase has to be cut to fit.
    return StorePhrase([&](voice::VoiceBank& bank, const std::function<void()>& truncated) {
        return voice::ReplacePhrase(bank, slot, pcm, truncated);
    });
}

QWidget* TForm1::BuildMemoryMap(QWidget* parent) {
    MemoryMap1 = new MemoryMap(parent);
    MemoryMap1->setObjectName(QStringLiteral("MemoryMap1"));
    // Fixed to the map's own minimum height so it takes one thin row.
    MemoryMap1->setFixedHeight(8);
    return MemoryMap1;
}

QWidget* TForm1::BuildPhraseArea(QWidget* parent) {
    auto* box = new QGroupBox(QStringLiteral(" Звуковой фрагмент "), parent);
    box->setObjectName(QStringLiteral("GroupBox3"));
    // The window grows by this area alone; the column's spacing sits above it.
    box->setFixedHeight(kPhraseAreaHeight - 2);
    PhraseView1 = new PhraseView(box);
    PhraseView1->setObjectName(QStringLiteral("PhraseView1"));
    PhraseView1->Waveform().setMinimumHeight(80);
    ButtonCutSelection = new QPushButton(QStringLiteral("Обрезать по выделению"), box);
    ButtonCutSelection->setObjectName(QStringLiteral("ButtonCutSelection"));
    ButtonCutSelection->setToolTip(QStringLiteral("Оставить от фразы только выделенную часть"));
    ButtonTrimSilence = new QPushButton(QStringLiteral("Удалить тишину по краям"), box);
    ButtonTrimSilence->setObjectName(QStringLiteral("ButtonTrimSilence"));
    ButtonTrimSilence->setToolTip(QStringLiteral("Удалить тишину и шум в начале и в конце фразы"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(ButtonCutSelection);
    buttons->addWidget(ButtonTrimSilence);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(PhraseView1, 1);
    layout->addLayout(buttons);

    ButtonCutSelection->setEnabled(false);
    connect(&PhraseView1->Waveform(), &WaveformView::SelectionChanged, this,
            [this] { ButtonCutSelection->setEnabled(PhraseView1->Waveform().HasSelection()); });
    connect(ButtonCutSelection, &QPushButton::clicked, this, &TForm1::CutToSelection);
    // The same trimming as the menu's.
    connect(ButtonTrimSilence, &QPushButton::clicked, this, [this] {
        // Triggering the menu action by name runs the same checks and store as the menu; if the
        // action is not found the button does nothing.
        if (auto* trim = findChild<QAction*>(QStringLiteral("TrimSilence")))
            trim->trigger();
    });
    return box;
}

void TForm1::ShowPhrase() {
    if (PhraseView1 == nullptr || MemoryMap1 == nullptr)
        return;
    const int event = SelectedEvent();
    // The map is updated on every call, even while the waveform is deferred.
    MemoryMap1->SetBank(Working(), event);
    // While phraseLater_ is set the waveform is left as it is.
    if (phraseLater_)
        return;
    const voice::VoiceSlot* slot =
        event >= 0 && event < voice::kSlotCount ? &Working().Slots[size_t(event)] : nullptr;
    const uint32_t count = slot != nullptr ? slot->Count : 0;
    // The same phrase of the same event keeps its drawing and selection.
    if (event == shownEvent_ && count == shownCount_ && (slot == nullptr || slot->Data == shownCodes_))
        return;
    shownEvent_ = event;
    shownCount_ = count;
    shownCodes_ = slot != nullptr ? slot->Data : std::vector<uint8_t>();
    PhraseView1->Show(slot != nullptr ? voice::SlotPcm(*slot) : std::vector<int16_t>());
}

void TForm1::CutToSelection() {
    const int event = SelectedEvent();
    const WaveformView& wave = PhraseView1->Waveform();
    if (event < 0 || event >= voice::kEventCount || !wave.HasSelection())
        return;
    const std::vector<int16_t> kept =
        voice::KeepSpan(wave.Phrase(), {wave.SelectionFrom(), wave.SelectionTo()});
    // An empty or unchanged result is not stored, as in the editor's Change.
    if (kept.empty() || kept == wave.Phrase())
        return;
    StoreEdited(uint8_t(event), kept);
    UpdateMemoryInfo();
}

void TForm1::UpdatePhraseTools() {
    // Called before the player or the button exist, it does nothing.
    if (player_ == nullptr || PlayButton == nullptr)
        return;
    // Whatever changed the slot or the selection, what plays is no longer
    // the phrase on screen.
    if (player_->Playing()) {
        player_->Stop();
        ShowPlaying(false);
    }
    const int event = SelectedEvent();
    const bool phrase = event >= 0 && Working().Slots[size_t(event)].Count > 0;
    PlayButton->setEnabled(phrase);
    PlayPhrase->setEnabled(phrase);
    SavePhrase->setEnabled(phrase);
    // These actions are found by the names given in BuildEditTools; "LevelAll" is not among them
    // and stays enabled.
    for (const char* name : {"EditPhrase", "TrimSilence", "LevelPhrase"})
        if (auto* action = findChild<QAction*>(QString::fromLatin1(name)))
            action->setEnabled(phrase);
    if (ButtonTrimSilence != nullptr)
        ButtonTrimSilence->setEnabled(phrase);
    ShowPhrase();
}

void TForm1::PlayPhraseExecute() {
    // The same command starts and stops playback.
    if (player_->Playing()) {
        player_->Stop();
        ShowPlaying(false);
        return;
    }
    const int event = SelectedEvent();
    if (event < 0 || Working().Slots[size_t(event)].Count == 0)
        return;
    // Each start result either updates the controls or warns; only Playing changes the button.
    switch (player_->Play(PhrasePcm(Working().Slots[size_t(event)]))) {
    case PhrasePlayer::Start::Playing:
        ShowPlaying(true);
        break;
    case PhrasePlayer::Start::NoDevice:
        dialogs_.Warning(this, kPlayCaption, kNoDevice);
        break;
    case PhrasePlayer::Start::Failed:
        dialogs_.Warning(this, kPlayCaption, kPlayFailed);
        break;
    }
}

void TForm1::SavePhraseExecute() {
    const int event = SelectedEvent();
    if (event < 0 || Working().Slots[size_t(event)].Count == 0)
        return;
    QString path = dialogs_.SaveFileName(this, kSaveCaption, gui::LastFolder(QStringLiteral("wav")),
                                         QStringLiteral("Фрагмент %1.wav").arg(event), kWavFilter);
    if (path.isEmpty())
        return;
    // The folder is remembered from the chosen path before any suffix is added.
    gui::RememberFolder(QStringLiteral("wav"), path);
    // Only a name without any suffix gets ".wav": "a" becomes "a.wav", "a.txt" is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".wav");
    path = QFileInfo(path).absoluteFilePath();
    // The name may have changed after the dialog, so the replace question is asked here for the
    // final path.
    if (QFileInfo::exists(path) &&
        dialogs_.Message(this, QMessageBox::Warning, kSaveCaption, Text(voice::text::kReplaceQuestion),
                         QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    if (!voice::ExportPhraseWav(Working().Slots[size_t(event)], QFile::encodeName(path).toStdString()))
        dialogs_.Warning(this, kSaveCaption, Text(voice::text::kCannotSave));
}

voice::ConvertedPhrase TForm1::ConvertWithProgress(const std::string& path, const QString& caption) {
    // The file is converted on a thread of its own: the window keeps
    // painting, the progress shows, "Отмена" stops it, and closing the
    // window (by any means, a termination signal too) stops it at once.
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::atomic<int> permille{0};
    voice::ConvertedPhrase phrase;
    // The worker captures these locals by reference, so it must be joined before this function
    // returns.
    std::thread worker([&] {
        phrase = voice::ConvertSoundFile(path, [&](double share) {
            // The share from 0 to 1 is kept in thousandths for the progress bar: 0.25 becomes 250.
            permille = int(share * 1000);
            return !stop.load();
        });
        done = true;
    });

    QProgressDialog progress(QStringLiteral("Преобразование звукового фрагмента..."),
                             QStringLiteral("Отмена"), 0, 1000, this);
    progress.setObjectName(QStringLiteral("ConvertProgress"));
    progress.setWindowTitle(caption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoReset(false);
    // Without these the dialog would reset or close on reaching 1000 while the result is still
    // being collected.
    progress.setAutoClose(false);
    // A conversion that ends within 400 ms never shows the dialog.
    progress.setMinimumDuration(400);
    progress.setMinimumWidth(380);
    connect(&progress, &QProgressDialog::canceled, &progress, [&stop] { stop = true; });
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(40);
    // Every 40 ms the GUI thread copies the worker's progress into the dialog and ends the loop
    // once the worker is done or a stop was asked for.
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (closed_ || progress.wasCanceled())
            stop = true;
        if (done || stop) {
            loop.quit();
            return;
        }
        progress.setValue(permille);
    });
    poll.start();
    loop.exec();
    // Also when the loop ended because the program is quitting.
    if (!done)
        stop = true;
    // After the loop ends the worker is waited for, so phrase is read only once the thread has
    // finished.
    worker.join();
    // A stop that came too late to interrupt the conversion still discards its result.
    if (stop && phrase.result == voice::ConvertResult::Converted) {
        phrase = voice::ConvertedPhrase();
        phrase.result = voice::ConvertResult::Cancelled;
    }
    return phrase;
}

void TForm1::ImportConvertedExecute() {
    const QString caption = Text(voice::text::kConvertCaption);
    const QString path =
        dialogs_.OpenFileName(this, caption, gui::LastFolder(QStringLiteral("sound")), kSoundFilter);
    if (path.isEmpty())
        return;
    gui::RememberFolder(QStringLiteral("sound"), path);
    // The target slot is fixed before the conversion starts.
    const auto slot = uint8_t(SelectedEvent());
    const voice::ConvertedPhrase phrase = ConvertWithProgress(QFile::encodeName(path).toStdString(), caption);
    // A cancel or a closed window ends the import without a message.
    if (closed_ || phrase.result == voice::ConvertResult::Cancelled)
        return;
    if (phrase.result != voice::ConvertResult::Converted) {
        dialogs_.Warning(this, caption, Text(voice::ConvertMessage(phrase.result)));
        return;
    }
    // The length and the memory it takes, before anything is stored.
    const uint32_t free = voice::FreeForSlot(Working(), slot);
    // With no free memory the question is skipped, which also avoids dividing by zero, and the
    // store below handles the slot.
    if (free > 0) {
        // The file's whole length, as gkt tells it, beside the share it would
        // take: what does not fit is cut after the question.
        const uint32_t shown = uint32_t(std::min<uint64_t>(phrase.fullLength, UINT32_MAX));
        QString question =
            QStringLiteral("Продолжительность звукового фрагмента: %1 Сек.\n"
                           "Фрагмент займёт %2% свободной памяти (свободно %3 Сек.).")
                .arg(Seconds(shown))
                .arg(QLocale::system().toString(100.0 * double(phrase.fullLength) / free, 'f', 1))
                .arg(Seconds(free));
        question += QStringLiteral("\n\nЗагрузить фрагмент?");
        if (dialogs_.Message(this, QMessageBox::Question, caption, question,
                             QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    // StoreConverted gets the truncation callback for the part that does not fit.
    StorePhrase([&](voice::VoiceBank& bank, const std::function<void()>& truncated) {
        return voice::StoreConverted(bank, slot, phrase.pcm, truncated);
    });
    UpdateMemoryInfo();
}

} // namespace vokalo

// Pictures of the voice programmer for review (README, docs/screenshots):
// the window empty and with phrases, the progress dialog, the COM port
// dialog and the About box. Not a test.
//   vokalo_screenshots FOLDER

#include "gui/picturepanel.h"
#include "gui/translations.h"
#include "simulator/controller.h"
#include "simulator/simulatedport.h"
#include "tests/support/scripteddialogs.h"
#include "voice/abaut.h"
#include "voice/comportsetup.h"
#include "voice/core/phraseedit.h"
#include "voice/core/speech.h"
#include "voice/core/texts.h"
#include "voice/core/voicetransfer.h"
#include "voice/mainform.h"
#include "voice/phraseeditor.h"
#include "voice/phraseview.h"
#include "voice/player.h"
#include "voice/readwriteaction.h"
#include "voice/recorddialog.h"
#include "voice/speechdialog.h"
#include "voice/waveform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTranslator>

#include <sndfile.h>
#include <vector>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

void Save(QWidget& w, const QString& path) {
    w.show();
    // What the window puts off until it has painted itself follows at once.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 100)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    // The pictures are drawn on threads of their own.
    gui::TPicture::WaitForPictures(&w);
    if (!w.grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

void Fill(voice::VoiceBank& bank, int slot, uint32_t samples) {
    bank.ClearSlot(uint8_t(slot));
    for (uint32_t i = 0; i < samples; ++i)
        bank.AddSample(uint8_t(slot), int16_t(8000 * std::sin(i * 0.05)));
}

// The same through the window's document, as the window's own edits go.
void Fill(voice::VoiceDocument& document, int slot, uint32_t samples) {
    document.Edit(voice::VoiceChangeKind::Import, [&](voice::VoiceBank& bank) { Fill(bank, slot, samples); });
}

// The event's name spoken into its slot, as "Озвучить текст..." does, with
// a quarter of a second of room noise on each side to trim.
void Speak(voice::VoiceDocument& document, int slot) {
    const voice::SpokenPhrase spoken = voice::SynthesizeSpeech(voice::text::kEvents[slot]);
    std::vector<int16_t> pcm(2000);
    pcm.insert(pcm.end(), spoken.pcm.begin(), spoken.pcm.end());
    pcm.resize(pcm.size() + 2000);
    uint32_t noise = 12345;
    for (int16_t& v : pcm) {
        noise = noise * 1103515245 + 12345;
        v = int16_t(std::clamp(int(v) + int((noise >> 16) % 201) - 100, -32768, 32767));
    }
    document.Edit(voice::VoiceChangeKind::Import,
                  [&](voice::VoiceBank& bank) { voice::ReplacePhrase(bank, uint8_t(slot), pcm); });
}

// A part of a window as it shows.
void SavePart(QWidget& w, const QString& path) {
    QApplication::processEvents();
    if (!w.grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

// The selected event's phrase in the window and in the editor, each with a
// selection; the memory map beside the indicator; the speech and record
// dialogs.
void SaveVoiceEditing(vokalo::TForm1& form, const QString& folder) {
    form.SelectEvent(3);
    form.UpdateMemoryInfo();
    if (auto* view = form.findChild<vokalo::PhraseView*>(QStringLiteral("PhraseView1"))) {
        const size_t n = view->Phrase().size();
        view->Waveform().Select(n * 3 / 10, n * 7 / 10);
    }
    Save(form, folder + QStringLiteral("/vokalo-main.png"));
    if (auto* memory = form.findChild<QWidget*>(QStringLiteral("GroupBox2")))
        SavePart(*memory, folder + QStringLiteral("/vokalo-memory-map.png"));

    vokalo::PhraseEditor editor(
        3, form.Working(), form.Player(), [](uint8_t, const std::vector<int16_t>&) { return false; }, &form);
    const size_t n = editor.Waveform().Phrase().size();
    editor.Waveform().Select(n / 4, n * 3 / 5);
    Save(editor, folder + QStringLiteral("/vokalo-phrase-editor.png"));
    editor.reject();

    vokalo::SpeechDialog speech(QString::fromUtf8(voice::text::kEvents[5]), form.Player(),
                                form.Working().FreeSamples(), &form);
    Save(speech, folder + QStringLiteral("/vokalo-speech.png"));
    speech.reject();

    // While recording from a microphone (no sound server here: the input's
    // name, the level and the length are set as a recording shows them).
    vokalo::RecordDialog record(form.Player(), form.Working().FreeSamples(), &form,
                                [] { return QList<vokalo::SoundInputInfo>{{}}; });
    if (auto* list = record.findChild<QComboBox*>(QStringLiteral("RecordDevice"))) {
        list->setItemText(0, QStringLiteral("Встроенный микрофон"));
        list->setEnabled(false);
    }
    if (auto* level = record.findChild<QProgressBar*>(QStringLiteral("RecordLevel")))
        level->setValue(64);
    if (auto* button = record.findChild<QPushButton*>(QStringLiteral("RecordButton")))
        button->setText(QStringLiteral("Стоп"));
    const uint32_t recorded = 8000 * 23 / 10;
    if (auto* info = record.findChild<QLabel*>(QStringLiteral("RecordInfo")))
        info->setText(
            QStringLiteral("Продолжительность: %1 Сек.    Свободно: %2 Сек.\n"
                           "Фрагмент займёт %3% свободной памяти.")
                .arg(vokalo::Seconds(recorded), vokalo::Seconds(form.Working().FreeSamples()),
                     QLocale::system().toString(100.0 * recorded / form.Working().FreeSamples(), 'f', 1)));
    Save(record, folder + QStringLiteral("/vokalo-record.png"));
    record.reject();
}

// The phrase tools: the phrase menu, the listen button while a phrase plays,
// and the boxes of the converting import and of a missing sound device, each
// with the text the window gave the scripted dialogs.
void SavePhraseTools(vokalo::TForm1& form, testsupport::ScriptedDialogs& dialogs, const QString& folder,
                     const QString& work) {
    auto box = [&](const QString& name) {
        const auto& m = dialogs.messages.last();
        QMessageBox shown(m.icon, m.caption, m.text, m.buttons, &form);
        Save(shown, folder + name);
        shown.reject();
    };
    form.SelectEvent(3);
    form.UpdateMemoryInfo();
    if (auto* menu = form.findChild<QMenu*>(QStringLiteral("MenuPhrase"))) {
        form.show();
        QApplication::processEvents();
        menu->popup(form.mapToGlobal(QPoint(0, 0)));
        QApplication::processEvents();
        Save(*menu, folder + QStringLiteral("/vokalo-phrase-menu.png"));
        menu->hide();
    }
    if (auto* menu = form.findChild<QMenu*>(QStringLiteral("MenuEdit"))) {
        menu->popup(form.mapToGlobal(QPoint(0, 0)));
        QApplication::processEvents();
        Save(*menu, folder + QStringLiteral("/vokalo-edit-menu.png"));
        menu->hide();
    }
    // The button as it reads while the phrase plays.
    if (auto* play = form.findChild<QPushButton*>(QStringLiteral("PlayButton"))) {
        play->setText(QStringLiteral("Стоп"));
        play->setIcon(QIcon(QStringLiteral(":/vokalo/icons/stop.svg")));
        Save(form, folder + QStringLiteral("/vokalo-playing.png"));
        play->setText(QStringLiteral("Прослушать"));
        play->setIcon(QIcon(QStringLiteral(":/vokalo/icons/play.svg")));
    }
    form.Player().hasDevice = [] { return false; };
    form.PlayPhraseExecute();
    box(QStringLiteral("/vokalo-no-device.png"));

    const QString sound = work + QStringLiteral("/song.wav");
    {
        // Three seconds of a 44.1 kHz stereo chord.
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        if (SNDFILE* f = sf_open(QFile::encodeName(sound).constData(), SFM_WRITE, &info)) {
            std::vector<float> frames(size_t(44100) * 3 * 2);
            for (size_t i = 0; i < frames.size(); ++i)
                frames[i] =
                    float(0.3 * std::sin(double(i / 2) * 0.0627) + 0.2 * std::sin(double(i / 2) * 0.094));
            sf_writef_float(f, frames.data(), 44100 * 3);
            sf_close(f);
        }
    }
    form.SelectEvent(5);
    dialogs.fileAnswers << sound;
    dialogs.buttonAnswers << QMessageBox::No;
    form.ImportConvertedExecute();
    box(QStringLiteral("/vokalo-convert-question.png"));
    const QString words = work + QStringLiteral("/words.mp3");
    QFile text(words);
    if (text.open(QIODevice::WriteOnly))
        text.write("no sound\n");
    text.close();
    dialogs.fileAnswers << words;
    form.ImportConvertedExecute();
    box(QStringLiteral("/vokalo-convert-refused.png"));
}

} // namespace

int main(int argc, char** argv) {
    // Numbers as an installer's Russian desktop writes them ("1,5 Сек.").
    qputenv("LC_ALL", "ru_RU.UTF-8");
    qputenv("LANG", "ru_RU.UTF-8");
    QApplication app(argc, argv);
    vokalo::UseSoundModule(QStringLiteral(VOKALO_SOUND_MODULE));
    const QString folder =
        QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".")).absolutePath();
    QDir().mkpath(folder);
    gui::InstallRussianTranslations();
    // The working files of this run go to a scratch folder.
    const QString work = QDir::temp().filePath(QStringLiteral("vokalo-screenshots"));
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    QDir::setCurrent(work);

    testsupport::ScriptedDialogs dialogs;
    gktsim::Controller controller;
    gktsim::SimulatedPort port(controller);
    vokalo::TForm1 form(dialogs, port);
    Save(form, folder + QStringLiteral("/vokalo-empty.png"));

    Fill(form.Document(), 0, 8000 * 12);
    Fill(form.Document(), 1, 8000 * 20);
    Speak(form.Document(), 3);
    Speak(form.Document(), 4);
    Fill(form.Document(), 16, 8000 * 30);
    SaveVoiceEditing(form, folder);

    voice::TransferControls controls;
    vokalo::TFormReadWriteAtion progress(controls, &form);
    progress.ShowCompareChoice();
    progress.ShowStatus(QStringLiteral("Программирование голосовых сообщений..."),
                        gktlink::StatusColour::Normal);
    progress.SetProgressMax(int(voice::kVoiceImageSize));
    progress.SetProgress(int(voice::kVoiceImageSize) * 2 / 5);
    Save(progress, folder + QStringLiteral("/vokalo-progress.png"));
    progress.FreezeCompareChoice();
    progress.SetProgress(int(voice::kVoiceImageSize));
    progress.ShowStatus(QStringLiteral("Программирование завершено успешно"), gktlink::StatusColour::Blue);
    Save(progress, folder + QStringLiteral("/vokalo-progress-done.png"));
    progress.Finish();

    std::string portName = form.PortName();
    vokalo::TFormCOMPortSetup comPort(
        port, portName, [] { return true; }, [] {}, &form);
    Save(comPort, folder + QStringLiteral("/vokalo-comport.png"));
    comPort.reject();

    // Qt's own texts are Russian too: the file dialog and the question box.
    QFileDialog files(&form, QStringLiteral("Открытие файла"), work,
                      QStringLiteral("Звуковые файлы (*.wav)"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    Save(files, folder + QStringLiteral("/vokalo-file-dialog.png"));
    files.reject();
    QMessageBox question(QMessageBox::Warning, QStringLiteral("Сохранение файла голосовых сообщений"),
                         QStringLiteral("Файл уже существует, заменить?"), QMessageBox::Yes | QMessageBox::No,
                         &form);
    Save(question, folder + QStringLiteral("/vokalo-replace-question.png"));
    question.reject();

    vokalo::TAboutBox about(&form);
    Save(about, folder + QStringLiteral("/vokalo-about.png"));
    SavePhraseTools(form, dialogs, folder, work);
    form.close();
    return 0;
}

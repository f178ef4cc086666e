// The window's phrase tools: listening (the PCM played is the core decoder's
// output; no sound device is told), saving a phrase as WAV, and the
// converting import with its confirmation and refusals.

#include "simulator/controller.h"
#include "simulator/simulatedport.h"
#include "soundfixture.h"
#include "tests/support/scripteddialogs.h"
#include "voice/audio/sound.h"
#include "voice/core/convert.h"
#include "voice/core/loudness.h"
#include "voice/core/phraseedit.h"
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
#include <QApplication>
#include <QAudioDevice>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMediaDevices>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <memory>

using testsupport::ScriptedDialogs;
using vokalo::TForm1;

namespace {

// Clears the slot, then appends one sample per index from two sines whose amplitudes add to at
// most 12000, so the int16_t cast never wraps. The values depend only on the index, so the same
// count always feeds the bank the same input.
void Fill(voice::VoiceBank& bank, int slot, uint32_t samples) {
    bank.ClearSlot(uint8_t(slot));
    for (uint32_t i = 0; i < samples; ++i)
        bank.AddSample(uint8_t(slot), int16_t(9000 * std::sin(i * 0.07) + 3000 * std::sin(i * 0.9)));
}

// The same through the window's document, as the window's own edits go.
void Fill(voice::VoiceDocument& document, int slot, uint32_t samples) {
    // The fill goes through Edit rather than into the bank directly, as the window's own edits do;
    // the tests then read the result back through Working().
    document.Edit(voice::VoiceChangeKind::Import, [&](voice::VoiceBank& bank) { Fill(bank, slot, samples); });
}

// A file that cannot be opened gives an empty array, so a missing file fails the byte comparison
// instead of stopping the run.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The voice::text constants are UTF-8 char pointers; this turns them into QString so they can be
// compared with the recorded dialog texts.
QString U(const char* s) {
    return QString::fromUtf8(s);
}

} // namespace

// Each test builds its own window with NewForm() over the dialogs, controller and port that init()
// has just reset, so no state carries from one test to the next.
class PhraseToolsTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir work_;
    // Scripted answers are queued here before an action runs; the file requests and message boxes
    // the window makes are recorded here for the checks that follow.
    ScriptedDialogs dialogs_;
    gktsim::Controller controller_;
    // init() makes a new port after the controller is reset, so each test's port is built over the
    // fresh controller.
    std::unique_ptr<gktsim::SimulatedPort> port_;

    // Only valid after init() has set port_; every test calls it after that point.
    std::unique_ptr<TForm1> NewForm() { return std::make_unique<TForm1>(dialogs_, *port_); }
    QString Work(const QString& name) const { return work_.filePath(name); }
    // Looked up by object name; it is null when no child has that name, which the first listening
    // test checks.
    static QPushButton* PlayButton(TForm1& form) {
        return form.findChild<QPushButton*>(QStringLiteral("PlayButton"));
    }
    static QAction* Action(TForm1& form, const char* name) {
        return form.findChild<QAction*>(QString::fromLatin1(name));
    }

  private slots:
    // The window's working file default.vce is looked for in this folder (see the close case of
    // the conversion test), which is why the temporary folder becomes the current one.
    void initTestCase() { QVERIFY(work_.isValid() && QDir::setCurrent(work_.path())); }
    // Runs before each test: it removes the working file, so the check of whether closing writes
    // it starts from none, and it resets the dialog script, the controller and the port.
    void init() {
        QFile::remove(Work(QStringLiteral("default.vce")));
        dialogs_ = ScriptedDialogs();
        controller_ = gktsim::Controller();
        port_ = std::make_unique<gktsim::SimulatedPort>(controller_);
    }

    void playedPcmIsTheDecodersOutput();
    void listenFollowsTheSlotAndTellsOfNoDevice();
    void listenPlaysAndStopsWithADevice();
    void withoutTheSoundModuleThereIsNoDevice();
    void savePhraseWritesTheExportedWav();
    void convertingImportAsksThenStores();
    void convertingImportRefusesAndKeepsTheBank();
    void convertingImportCutsToFreeMemory();
    void convertingImportShowsProgressAndCancels();
    void speechFillsTheEventAndTheEmptyOnes();
    void trimmingAndLevellingChangeThePhrase();
    void phraseEditorCutsToTheSelection();
    void mainWindowShowsTheSelectedPhrase();
    void memoryMapSharesMatchTheBank();
};

// Compares the bytes handed to the player with the core decoder's samples, and with the WAV
// export's data, for several phrase lengths.
void PhraseToolsTest::playedPcmIsTheDecodersOutput() {
    voice::VoiceBank bank;
    // Counts 0, 1, 2 and 7 cover the empty, one-sample and odd-length phrases; 8001 is a longer
    // odd one.
    for (uint32_t n : {0u, 1u, 2u, 7u, 8001u}) {
        Fill(bank, 2, n);
        const std::vector<int16_t> decoded = voice::DecodePhrase(bank.Slots[2].Data.data(), n);
        const QByteArray pcm = vokalo::PhrasePcm(bank.Slots[2]);
        // Two bytes per decoded sample, so 8001 samples give 16002 bytes.
        QCOMPARE(pcm.size(), qsizetype(2 * n));
        // The bytes are read as little-endian 16-bit samples, low byte first: bytes 0x34, 0x12
        // give 0x1234.
        for (uint32_t i = 0; i < n; ++i)
            QCOMPARE(int16_t(uint8_t(pcm[2 * i]) | uint8_t(pcm[2 * i + 1]) << 8), decoded[i]);
        // The same samples as the WAV export, past its 44-byte header.
        const QString wav = Work(QStringLiteral("export.wav"));
        // encodeName gives the path in the local file-name encoding the std::string API expects.
        QVERIFY(voice::ExportPhraseWav(bank.Slots[2], QFile::encodeName(wav).toStdString()));
        QCOMPARE(ReadAll(wav).mid(44), pcm);
    }
}

void PhraseToolsTest::listenFollowsTheSlotAndTellsOfNoDevice() {
    auto form = NewForm();
    form->show();
    QPushButton* play = PlayButton(*form);
    QVERIFY(play);
    QCOMPARE(play->text(), QStringLiteral("Прослушать"));
    // The button sits beside the event list, inside the group and the window.
    QVERIFY(play->isVisible());
    // Maps the button's top-left corner into window coordinates so its whole rectangle can be
    // checked against the window's.
    const QRect r(play->mapTo(form.get(), QPoint(0, 0)), play->size());
    QVERIFY(form->rect().contains(r));
    // A width at least the size hint means the label "Прослушать" is not clipped.
    QVERIFY(play->sizeHint().width() <= play->width());
    QVERIFY(!play->geometry().intersects(
        form->findChild<QWidget*>(QStringLiteral("ComboBoxEvents"))->geometry()));

    // An empty slot: nothing to listen to or save.
    QVERIFY(!play->isEnabled());
    QVERIFY(!Action(*form, "PlayPhrase")->isEnabled());
    QVERIFY(!Action(*form, "SavePhrase")->isEnabled());
    QVERIFY(Action(*form, "ImportConverted")->isEnabled());
    // The enabled state is checked after UpdateMemoryInfo, which follows the fill in every test
    // here.
    Fill(form->Document(), 0, 4000);
    form->UpdateMemoryInfo();
    QVERIFY(play->isEnabled());
    QVERIFY(Action(*form, "SavePhrase")->isEnabled());
    // Event 1 has no phrase, so selecting it turns the button off again.
    form->SelectEvent(1);
    QVERIFY(!play->isEnabled());
    form->SelectEvent(0);

    // No sound output: told, not silently ignored; the button stays as it was.
    form->Player().hasDevice = [] { return false; };
    play->click();
    QCOMPARE(dialogs_.messages.size(), 1);
    QCOMPARE(dialogs_.messages[0].icon, QMessageBox::Warning);
    QCOMPARE(dialogs_.messages[0].caption, QStringLiteral("Прослушивание звукового фрагмента"));
    QCOMPARE(dialogs_.messages[0].text, QStringLiteral("Нет устройства воспроизведения звука."));
    QCOMPARE(play->text(), QStringLiteral("Прослушать"));
    QVERIFY(!form->Player().Playing());
    // The menu action gives the same warning as the button, as a second message.
    Action(*form, "PlayPhrase")->trigger();
    QCOMPARE(dialogs_.messages.size(), 2);

    // A sound output that fails while playing: told, and the button reads as before.
    play->setText(QStringLiteral("Стоп"));
    emit form->Player().Failed();
    QCOMPARE(dialogs_.messages.size(), 3);
    QCOMPARE(dialogs_.messages[2].text, QStringLiteral("Ошибка устройства воспроизведения звука."));
    QCOMPARE(play->text(), QStringLiteral("Прослушать"));
}

// Needs a real sound output, so it skips without one.
void PhraseToolsTest::listenPlaysAndStopsWithADevice() {
    if (QMediaDevices::audioOutputs().isEmpty())
        QSKIP("no sound output on this machine (the no-device path is tested above)");
    auto form = NewForm();
    form->show();
    Fill(form->Document(), 0, 16000);
    form->UpdateMemoryInfo();
    QPushButton* play = PlayButton(*form);
    play->click();
    // Some outputs exist but refuse to start; the window's warning then shows, and the rest of
    // this test cannot run.
    if (!dialogs_.messages.isEmpty())
        QSKIP("the sound output refused to start here; its warning was shown");
    QCOMPARE(play->text(), QStringLiteral("Стоп"));
    QCOMPARE(Action(*form, "PlayPhrase")->text(), QStringLiteral("Стоп"));
    play->click();
    QCOMPARE(play->text(), QStringLiteral("Прослушать"));
    QVERIFY(!form->Player().Playing());
    // Choosing another event stops what plays.
    play->click();
    form->SelectEvent(3);
    QVERIFY(!form->Player().Playing());
    QCOMPARE(play->text(), QStringLiteral("Прослушать"));

    // A short phrase plays to its end and the button reads as before.
    Fill(form->Document(), 3, 800);
    form->UpdateMemoryInfo();
    play->click();
    QCOMPARE(play->text(), QStringLiteral("Стоп"));
    QTRY_COMPARE_WITH_TIMEOUT(play->text(), QStringLiteral("Прослушать"), 5000);
    QVERIFY(!form->Player().Playing());
    QVERIFY(dialogs_.messages.isEmpty());

    // The window goes while a phrase plays: the output is let go first.
    Fill(form->Document(), 3, 80000);
    form->UpdateMemoryInfo();
    play->click();
    QVERIFY(form->Player().Playing());
    form.reset();
}

// Three bad module paths: a missing file, 4096 bytes of junk, and a real shared library that is
// not the sound module.
void PhraseToolsTest::withoutTheSoundModuleThereIsNoDevice() {
    // The sound module missing, damaged, or a library that is not it:
    // listening and recording say there is no device, as without sound.
    const QString junk = Work(QStringLiteral("junk.so"));
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray(4096, '\x7f')) == 4096);
    f.close();
    const QString notTheModule =
        QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
    for (const QString& path : {Work(QStringLiteral("missing/vokalo-audio.so")), junk, notTheModule}) {
        // Set before the window is built, so both listening and recording in this round see the
        // bad module.
        vokalo::UseSoundModule(path);
        dialogs_ = ScriptedDialogs();
        auto form = NewForm();
        form->show();
        Fill(form->Document(), 0, 4000);
        form->SelectEvent(0);
        form->UpdateMemoryInfo();
        QPushButton* play = PlayButton(*form);
        play->click();
        QCOMPARE(dialogs_.messages.size(), 1);
        QCOMPARE(dialogs_.messages[0].text, QStringLiteral("Нет устройства воспроизведения звука."));
        QCOMPARE(play->text(), QStringLiteral("Прослушать"));
        QVERIFY(!form->Player().Playing());
        // The path is printed if the module error is empty, to show which of the three cases
        // failed.
        QVERIFY2(!vokalo::SoundModuleError().isEmpty(), qPrintable(path));

        bool opened = false;
        // The record dialog is modal, so its checks run from this signal, and the reject is queued
        // for the next turn of the event loop, after the dialog has started; trigger() returns
        // only once it has closed.
        connect(form.get(), &TForm1::RecordDialogOpened, this, [&](QDialog* dialog) {
            opened = true;
            QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("RecordInfo"))->text(),
                     QStringLiteral("Нет устройства записи звука."));
            QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("RecordButton"))->isEnabled());
            QTimer::singleShot(0, dialog, &QDialog::reject);
        });
        Action(*form, "RecordPhrase")->trigger();
        QVERIFY(opened);
        // Cancelling the record dialog leaves slot 0's 4000 samples as they were.
        QCOMPARE(form->Working().Slots[0].Count, 4000u);
    }
    // Restores the path main() set, so later tests use the working module.
    vokalo::UseSoundModule(QStringLiteral(GKT_BINARY_DIR "/voice/vokalo-audio.so"));
}

// Saving a phrase: the name answered has no extension, and the file is checked at that name plus
// ".wav".
void PhraseToolsTest::savePhraseWritesTheExportedWav() {
    auto form = NewForm();
    Fill(form->Document(), 5, 12345);
    form->SelectEvent(5);
    const QString path = Work(QStringLiteral("phrase5"));
    dialogs_.fileAnswers << path;
    Action(*form, "SavePhrase")->trigger();
    QCOMPARE(dialogs_.SaveRequests(), 1);
    QCOMPARE(dialogs_.fileRequests[0].caption, QStringLiteral("Сохранение звукового фрагмента"));
    QCOMPARE(dialogs_.fileRequests[0].filter, QStringLiteral("Звуковые файлы (*.wav)"));
    const auto& slot = form->Working().Slots[5];
    // The expected bytes come from decoding the slot and writing them as WAV, the same steps the
    // export takes.
    const std::string expected = voice::WavFileBytes(voice::DecodePhrase(slot.Data.data(), slot.Count));
    QCOMPARE(ReadAll(path + QStringLiteral(".wav")), QByteArray::fromStdString(expected));
    QVERIFY(dialogs_.messages.isEmpty());

    // An existing file is replaced only when the user says so.
    QFile::remove(path + QStringLiteral(".wav"));
    QFile f(path + QStringLiteral(".wav"));
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("old") == 3);
    f.close();
    dialogs_.fileAnswers << path + QStringLiteral(".wav");
    // "No" to the replace question keeps the old three bytes.
    dialogs_.buttonAnswers << QMessageBox::No;
    Action(*form, "SavePhrase")->trigger();
    QCOMPARE(dialogs_.messages.last().text, U(voice::text::kReplaceQuestion));
    QCOMPARE(ReadAll(path + QStringLiteral(".wav")), QByteArray("old"));
    dialogs_.fileAnswers << path + QStringLiteral(".wav");
    // "Yes" replaces them with the phrase.
    dialogs_.buttonAnswers << QMessageBox::Yes;
    Action(*form, "SavePhrase")->trigger();
    QCOMPARE(ReadAll(path + QStringLiteral(".wav")), QByteArray::fromStdString(expected));

    // A folder that does not exist: told, nothing written.
    dialogs_.fileAnswers << Work(QStringLiteral("no/such/folder/x.wav"));
    Action(*form, "SavePhrase")->trigger();
    QCOMPARE(dialogs_.messages.last().text, U(voice::text::kCannotSave));
}

// 66150 stereo frames at 44100 Hz are 1.5 s of a 440 Hz tone, stored as FLAC.
void PhraseToolsTest::convertingImportAsksThenStores() {
    const QString flac = Work(QStringLiteral("stereo.flac"));
    QVERIFY(soundfixture::Write(QFile::encodeName(flac).toStdString(),
                                {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 66150, 440, 0.4}));
    auto form = NewForm();
    form->SelectEvent(4);
    Fill(form->Document(), 4, 100);
    form->UpdateMemoryInfo();
    // Kept to show that answering No changes neither the count nor the bytes.
    const std::vector<uint8_t> before = form->Working().Slots[4].Data;

    // Answered No: the bank is as it was.
    dialogs_.fileAnswers << flac;
    dialogs_.buttonAnswers << QMessageBox::No;
    Action(*form, "ImportConverted")->trigger();
    QCOMPARE(dialogs_.OpenRequests(), 1);
    QCOMPARE(dialogs_.fileRequests[0].caption, QStringLiteral("Импорт с преобразованием"));
    QVERIFY(dialogs_.fileRequests[0].filter.contains(QStringLiteral("*.mp3")));
    // The question's figures: 1.5 s at 8000 Hz is 12000 samples, 12000 / 1,078,816 ≈ 1.11%, shown
    // as 1,1%; 1,078,816 / 8000 ≈ 134.85 s, shown as 134,9, with the decimal comma of the ru_RU
    // locale main() sets.
    QCOMPARE(dialogs_.messages.size(), 1);
    QCOMPARE(dialogs_.messages[0].icon, QMessageBox::Question);
    QCOMPARE(dialogs_.messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
    // 1.5 s; 12000 of the 1,078,816 free samples (the slot's own 100 count as free).
    QCOMPARE(dialogs_.messages[0].text,
             QStringLiteral("Продолжительность звукового фрагмента: 1,5 Сек.\n"
                            "Фрагмент займёт 1,1% свободной памяти (свободно 134,9 Сек.).\n\n"
                            "Загрузить фрагмент?"));
    QCOMPARE(form->Working().Slots[4].Count, 100u);
    QCOMPARE(form->Working().Slots[4].Data, before);

    // Answered Yes: 8000 Hz mono, as long as the file, stored and shown.
    dialogs_.fileAnswers << flac;
    dialogs_.buttonAnswers << QMessageBox::Yes;
    Action(*form, "ImportConverted")->trigger();
    QCOMPARE(dialogs_.messages.size(), 2);
    // Mono at 8000 Hz: 1.5 s × 8000 = 12000 samples, replacing the slot's 100.
    QCOMPARE(form->Working().Slots[4].Count, 12000u);
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("EditFragmentTime"))->text(),
             QStringLiteral("1,5 Сек."));
    QVERIFY(PlayButton(*form)->isEnabled());
    const auto& slot = form->Working().Slots[4];
    const std::vector<int16_t> played = voice::DecodePhrase(slot.Data.data(), slot.Count);
    // The stored tone's frequency must be within 1% of 440 Hz, so the resampling kept the pitch.
    QVERIFY(std::abs(soundfixture::Frequency(played) - 440) < 4.4);

    // Longer than the free memory: the question tells the file's whole
    // length beside the share it would take, not the part that would be kept.
    const QString longer = Work(QStringLiteral("long.wav"));
    // 1,120,000 samples at 8000 Hz are 140 s; with the bank cleared all 1,078,816 samples are
    // free, and 1,120,000 / 1,078,816 ≈ 1.038, shown as 103,8%.
    QVERIFY(soundfixture::Write(QFile::encodeName(longer).toStdString(),
                                {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 1120000, 440, 0.4}));
    form->Document().Clear();
    dialogs_.fileAnswers << longer;
    dialogs_.buttonAnswers << QMessageBox::No;
    Action(*form, "ImportConverted")->trigger();
    QCOMPARE(dialogs_.messages.size(), 3);
    QCOMPARE(dialogs_.messages[2].text,
             QStringLiteral("Продолжительность звукового фрагмента: 140 Сек.\n"
                            "Фрагмент займёт 103,8% свободной памяти (свободно 134,9 Сек.).\n\n"
                            "Загрузить фрагмент?"));
}

// Three inputs that cannot be imported: a text file with an .mp3 name, a missing file, and a
// folder.
void PhraseToolsTest::convertingImportRefusesAndKeepsTheBank() {
    const QString text = Work(QStringLiteral("song.mp3"));
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("this is no sound at all\n") > 0);
    f.close();
    auto form = NewForm();
    Fill(form->Document(), 0, 777);
    form->UpdateMemoryInfo();
    const std::vector<uint8_t> before = form->Working().Slots[0].Data;
    const struct {
        QString path;
        const char* message;
    } cases[] = {
        {text, voice::text::kConvertUnreadable},
        {Work(QStringLiteral("missing.ogg")), voice::text::kCannotOpen},
        {work_.path(), voice::text::kCannotOpen},
    };
    for (const auto& c : cases) {
        // A fresh script each round, so messages[0] is this round's warning.
        dialogs_ = ScriptedDialogs();
        dialogs_.fileAnswers << c.path;
        Action(*form, "ImportConverted")->trigger();
        QCOMPARE(dialogs_.messages.size(), 1);
        QCOMPARE(dialogs_.messages[0].icon, QMessageBox::Warning);
        QCOMPARE(dialogs_.messages[0].caption, QStringLiteral("Импорт с преобразованием"));
        QCOMPARE(dialogs_.messages[0].text, U(c.message));
        QCOMPARE(form->Working().Slots[0].Count, 777u);
        QCOMPARE(form->Working().Slots[0].Data, before);
    }
}

// 32000 samples at 16000 Hz are 2 s, 16000 samples at 8000 Hz; with 10000 free that is 160%, and
// answering Yes keeps only the first 10000 samples.
void PhraseToolsTest::convertingImportCutsToFreeMemory() {
    const QString wav = Work(QStringLiteral("two-seconds.wav"));
    QVERIFY(soundfixture::Write(QFile::encodeName(wav).toStdString(),
                                {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, 32000, 300, 0.5}));
    auto form = NewForm();
    // Filling slot 0 to 10000 short of the capacity leaves exactly 10000 samples free for slot 1.
    Fill(form->Document(), 0, voice::kSampleCapacity - 10000);
    form->SelectEvent(1);
    dialogs_.fileAnswers << wav;
    dialogs_.buttonAnswers << QMessageBox::Yes;
    Action(*form, "ImportConverted")->trigger();
    QCOMPARE(dialogs_.messages.size(), 2);
    QVERIFY(dialogs_.messages[0].text.contains(QStringLiteral("Фрагмент займёт 160,0% свободной памяти")));
    QCOMPARE(dialogs_.messages[1].caption, U(voice::text::kLoadCaption));
    QCOMPARE(dialogs_.messages[1].text, U(voice::text::kTruncated));
    QCOMPARE(form->Working().Slots[1].Count, 10000u);
}

// A WAV header at the highest rate taken, 8 channels, and about 2 GB of
// sparse silence: a conversion that takes seconds.
bool WriteSlowSound(const QString& path) {
    // Writes a 44-byte header for a PCM WAV just under 2 GiB, then lengthens the file to that size
    // without writing the silent data.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // 2 GiB less 64 bytes: 2,147,483,584 bytes in all.
    const quint32 size = 2u * 1024 * 1024 * 1024 - 64;
    // "----" holds the place of the RIFF size, zeroed below and then filled in once the header is
    // done.
    QByteArray h("RIFF----WAVEfmt ");
    // Appends v as n little-endian bytes, the byte order of WAV header fields.
    auto put = [&h](quint32 v, int n) {
        for (int i = 0; i < n; ++i)
            h.append(char(v >> (8 * i)));
    };
    h.replace(4, 4, QByteArray(4, 0));
    // The fmt chunk: its size 16, format 1 (PCM), 8 channels, the highest rate the import takes,
    // bytes per second at 16 per frame, a 16-byte block and 16 bits.
    put(16, 4);
    put(1, 2);
    put(8, 2);
    put(uint32_t(voice::kMaxSourceRate), 4);
    put(uint32_t(voice::kMaxSourceRate) * 16, 4);
    put(16, 2);
    put(16, 2);
    h.append("data");
    // The data chunk holds everything after the 44 header bytes: 12 for RIFF, 24 for fmt, 8 for
    // the data chunk's own header.
    put(size - 44, 4);
    // RIFF's size counts all bytes after its first 8.
    for (int i = 0; i < 4; ++i)
        h[4 + i] = char((size - 8) >> (8 * i));
    // resize() extends the file to its full length after the header, so the conversion sees the
    // whole data chunk.
    return f.write(h) == h.size() && f.resize(size);
}

// The conversion runs beside the window with its progress shown: "Отмена"
// stops it with nothing stored and nothing asked, and so does closing the
// window (a termination signal closes it), which then writes its working
// file as usual.
void PhraseToolsTest::convertingImportShowsProgressAndCancels() {
    const QString slow = Work(QStringLiteral("slow.wav"));
    QVERIFY(WriteSlowSound(slow));
    // false runs first: init() removes default.vce only once per test, so with true first the file
    // would already exist in the second round.
    for (const bool close : {false, true}) {
        auto form = NewForm();
        form->show();
        Fill(form->Document(), 2, 500);
        form->SelectEvent(2);
        form->UpdateMemoryInfo();
        const std::vector<uint8_t> before = form->Working().Slots[2].Data;
        dialogs_ = ScriptedDialogs();
        dialogs_.fileAnswers << slow;
        // -1 stays if no progress dialog was found at the one-second mark.
        int shownValue = -1;
        bool closed = false;
        connect(form.get(), &TForm1::Closed, this, [&closed] { closed = true; });
        QString title;
        bool visible = false;
        // trigger() below does not return until the conversion stops, so this timer fires during
        // it; it records the progress dialog, then either closes the window or clicks the dialog's
        // button.
        QTimer::singleShot(1000, form.get(), [&, close] {
            auto* progress = form->findChild<QProgressDialog*>(QStringLiteral("ConvertProgress"));
            if (progress != nullptr) {
                visible = progress->isVisible();
                title = progress->windowTitle();
                shownValue = progress->value();
            }
            if (close)
                form->close();
            else if (auto* button = progress != nullptr ? progress->findChild<QPushButton*>() : nullptr)
                button->click();
        });
        QElapsedTimer clock;
        clock.start();
        Action(*form, "ImportConverted")->trigger();
        // One second of waiting plus the stop must take under three seconds in all.
        QVERIFY2(clock.elapsed() < 3000, "the conversion went on after it was stopped");
        QVERIFY(visible);
        QCOMPARE(title, QStringLiteral("Импорт с преобразованием"));
        // A value above 0 and below 1000 shows progress had been made but the conversion had not
        // ended.
        QVERIFY2(shownValue > 0 && shownValue < 1000, qPrintable(QString::number(shownValue)));
        QVERIFY(dialogs_.messages.isEmpty());
        QCOMPARE(form->Working().Slots[2].Data, before);
        QCOMPARE(closed, close);
        // Only the round that closes the window writes its working file.
        QCOMPARE(QFile::exists(Work(QStringLiteral("default.vce"))), close);
        // Once the action ends, no progress dialog is left under the window.
        QVERIFY(form->findChild<QProgressDialog*>(QStringLiteral("ConvertProgress")) == nullptr);
    }
}

// "Озвучить текст..." starts with the event's name and stores what it
// speaks; "Озвучить все пустые события" fills every other event and says
// how much memory that took.
void PhraseToolsTest::speechFillsTheEventAndTheEmptyOnes() {
    auto form = NewForm();
    form->SelectEvent(3);
    Fill(form->Document(), 7, 4000);
    QString prefilled;
    bool cancelled = false;
    // The speech dialog is modal, so the answer is queued on a zero timer before the action runs;
    // it reads the prefilled text, then presses OK or rejects.
    auto answer = [&](bool accept) {
        QTimer::singleShot(0, form.get(), [&, accept] {
            auto* dialog = qobject_cast<vokalo::SpeechDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            prefilled = dialog->findChild<QLineEdit*>(QStringLiteral("SpeechText"))->text();
            if (accept) {
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            } else {
                dialog->reject();
                cancelled = true;
            }
        });
    };
    answer(false);
    Action(*form, "SpeakText")->trigger();
    QVERIFY(cancelled);
    // Cancelling stores nothing in slot 3.
    QCOMPARE(form->Working().Slots[3].Count, 0u);
    answer(true);
    Action(*form, "SpeakText")->trigger();
    // Event 3's name is the text the dialog starts with.
    QCOMPARE(prefilled, U("Тревога по входу 1"));
    const uint32_t spoken = form->Working().Slots[3].Count;
    // 4000 to 32000 samples are 0.5 s to 4 s at 8000 Hz.
    QVERIFY2(spoken >= 4000 && spoken <= 32000, qPrintable(QString::number(spoken)));
    // The spoken phrase is levelled to within 1.5 of the loudness target.
    QVERIFY(std::abs(voice::PhraseLoudness(voice::SlotPcm(form->Working().Slots[3])) -
                     voice::kLoudnessTarget) < 1.5);
    QVERIFY(dialogs_.messages.isEmpty());

    const uint32_t usedBefore = form->Working().UsedSamples();
    Action(*form, "SpeakAllEmpty")->trigger();
    // Every event ends with a phrase, while slot 7 keeps its own 4000 samples: filling passes over
    // events that already hold one.
    for (int k = 0; k < voice::kEventCount; ++k)
        QVERIFY2(form->Working().Slots[size_t(k)].Count > 0, qPrintable(QString::number(k)));
    QCOMPARE(form->Working().Slots[7].Count, 4000u);
    QCOMPARE(dialogs_.messages.size(), 1);
    QCOMPARE(dialogs_.messages[0].icon, QMessageBox::Information);
    // Both figures in the message are derived here from the bank itself: the samples the filling
    // added and the ones left free.
    QCOMPARE(dialogs_.messages[0].text,
             QStringLiteral("Озвучено событий: 33, заняли %1 Сек.\nСвободно: %2 Сек.")
                 .arg(vokalo::Seconds(form->Working().UsedSamples() - usedBefore),
                      vokalo::Seconds(form->Working().FreeSamples())));
}

// "Удалить тишину по краям" keeps the tone and the margins; "Выровнять
// громкость" and "Выровнять все фразы" bring phrases 20 dB apart to the same
// loudness.
void PhraseToolsTest::trimmingAndLevellingChangeThePhrase() {
    auto form = NewForm();
    // Stores PCM through Edit with ReplacePhrase and checks that it was loaded.
    auto put = [&form](int slot, std::vector<int16_t> pcm) {
        voice::WavImport import;
        form->Document().Edit(voice::VoiceChangeKind::Import, [&](voice::VoiceBank& bank) {
            import = voice::ReplacePhrase(bank, uint8_t(slot), pcm);
        });
        QCOMPARE(import.result, voice::WavResult::Loaded);
    };
    // Silence, a 500 Hz tone at 8000 Hz, then the same silence: tone(8000, 8000, 0.5) is 1 s, 1 s,
    // 1 s.
    auto tone = [](size_t silence, size_t length, double amplitude) {
        std::vector<int16_t> v(silence * 2 + length);
        for (size_t i = 0; i < length; ++i)
            v[silence + i] = int16_t(32767 * amplitude * std::sin(2 * 3.14159265 * 500 * double(i) / 8000));
        return v;
    };
    put(2, tone(8000, 8000, 0.5));
    // Amplitudes 0.05 and 0.5 differ tenfold, 20 × log10(10) = 20 dB.
    put(4, tone(0, 16000, 0.05));
    put(5, tone(0, 16000, 0.5));
    form->SelectEvent(2);
    form->UpdateMemoryInfo();
    Action(*form, "TrimSilence")->trigger();
    const uint32_t trimmed = form->Working().Slots[2].Count;
    // The bounds allow the 8000 tone samples plus 640 ± 160 samples of kept silence, 80 ± 20 ms at
    // 8000 Hz.
    QVERIFY2(trimmed >= 8000 + 640 - 160 && trimmed <= 8000 + 640 + 160,
             qPrintable(QString::number(trimmed)));
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("EditFragmentTime"))->text(),
             vokalo::Seconds(trimmed) + U(" Сек."));

    form->SelectEvent(4);
    Action(*form, "LevelPhrase")->trigger();
    const double quiet = voice::PhraseLoudness(voice::SlotPcm(form->Working().Slots[4]));
    QVERIFY2(std::abs(quiet - voice::kLoudnessTarget) < 1, qPrintable(QString::number(quiet)));
    // Levelling all phrases brings the loud slot 5 to within 1 of the already levelled slot 4.
    Action(*form, "LevelAll")->trigger();
    const double loud = voice::PhraseLoudness(voice::SlotPcm(form->Working().Slots[5]));
    QVERIFY2(std::abs(loud - quiet) < 1, qPrintable(QString::number(loud)));
    // Levelling changes the samples, not their number.
    QCOMPARE(form->Working().Slots[4].Count, 16000u);
    QVERIFY(dialogs_.messages.isEmpty());

    // With no phrase selected they are off.
    form->SelectEvent(9);
    form->UpdateMemoryInfo();
    QVERIFY(!Action(*form, "TrimSilence")->isEnabled());
    QVERIFY(!Action(*form, "LevelPhrase")->isEnabled());
}

// The phrase editor draws the slot's phrase; a selection made with the mouse
// or set is kept by "Обрезать по выделению", and every change reaches the
// slot at once.
void PhraseToolsTest::phraseEditorCutsToTheSelection() {
    auto form = NewForm();
    // 3 s at 8000 Hz: a tone only in the middle second, samples 8000 to 16000.
    std::vector<int16_t> pcm(24000);
    for (size_t i = 8000; i < 16000; ++i)
        pcm[i] = int16_t(3000 * std::sin(double(i) * 0.3));
    voice::WavImport import;
    form->Document().Edit(voice::VoiceChangeKind::Import,
                          [&](voice::VoiceBank& bank) { import = voice::ReplacePhrase(bank, 2, pcm); });
    QCOMPARE(import.result, voice::WavResult::Loaded);
    form->SelectEvent(2);
    form->UpdateMemoryInfo();
    QStringList infos;
    size_t mouseFrom = 0, mouseTo = 0;
    // The editor runs modally after this signal, so its steps are queued to run once it is open.
    connect(form.get(), &TForm1::PhraseEditorOpened, this, [&](QDialog* dialog) {
        QTimer::singleShot(0, dialog, [&, dialog] {
            auto* editor = qobject_cast<vokalo::PhraseEditor*>(dialog);
            vokalo::WaveformView& wave = editor->Waveform();
            auto* info = dialog->findChild<QLabel*>(QStringLiteral("PhraseInfo"));
            auto* cut = dialog->findChild<QPushButton*>(QStringLiteral("CutToSelection"));
            infos << info->text();
            QCOMPARE(wave.Phrase().size(), size_t(24000));
            QVERIFY(!cut->isEnabled());
            // A drag over the middle third of the plot selects about the middle third.
            const int y = wave.height() / 2;
            // The plot is taken as starting 4 pixels in and being 8 pixels narrower than the view;
            // pressing at one third and moving to two thirds of it covers about samples 8000 to
            // 16000 of 24000.
            QTest::mousePress(&wave, Qt::LeftButton, {}, QPoint(4 + (wave.width() - 8) / 3, y));
            QMouseEvent move(QEvent::MouseMove, QPointF(4 + 2 * (wave.width() - 8) / 3, y), QPointF(),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&wave, &move);
            mouseFrom = wave.SelectionFrom();
            mouseTo = wave.SelectionTo();
            // The set selection replaces the mouse one; cutting to 8000–12000 leaves 4000 samples,
            // 0.5 s.
            wave.Select(8000, 12000);
            QVERIFY(cut->isEnabled());
            cut->click();
            infos << info->text();
            // After levelling, the loudness shown must read -18 or -17 with a decimal part.
            dialog->findChild<QPushButton*>(QStringLiteral("LevelLoudness"))->click();
            infos << info->text();
            // Rejecting closes the editor, yet the cut and the levelling are already in the slot,
            // as the checks after trigger() show.
            dialog->reject();
        });
    });
    Action(*form, "EditPhrase")->trigger();
    // The drag selection must lie within 200 samples of 8000 and of 16000.
    QVERIFY2(std::abs(int(mouseFrom) - 8000) < 200 && std::abs(int(mouseTo) - 16000) < 200,
             qPrintable(QStringLiteral("%1-%2").arg(mouseFrom).arg(mouseTo)));
    QCOMPARE(infos.size(), 3);
    QVERIFY(infos[0].startsWith(QStringLiteral("Продолжительность: 3 Сек.    Громкость: ")));
    QVERIFY(infos[1].startsWith(QStringLiteral("Продолжительность: 0,5 Сек.")));
    QVERIFY2(infos[2].contains(QStringLiteral("Громкость: -18,")) ||
                 infos[2].contains(QStringLiteral("Громкость: -17,")),
             qPrintable(infos[2]));
    QCOMPARE(form->Working().Slots[2].Count, 4000u);
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("EditFragmentTime"))->text(),
             QStringLiteral("0,5 Сек."));
    QVERIFY(dialogs_.messages.isEmpty());
}

// Below the memory indicator the window shows the selected event's phrase as
// the controller plays it; the waveform follows the selected event and every
// change of the phrases: a cut to a mouse selection and the trimming from the
// window's own buttons, undo and redo, delete, clear.
void PhraseToolsTest::mainWindowShowsTheSelectedPhrase() {
    auto form = NewForm();
    form->show();
    // 1.5 s: a tone between half a second of silence on each side.
    std::vector<int16_t> tone(12000);
    for (size_t i = 4000; i < 8000; ++i)
        tone[i] = int16_t(8000 * std::sin(double(i) * 0.2));
    form->Document().Edit(voice::VoiceChangeKind::Import,
                          [&](voice::VoiceBank& bank) { voice::ReplacePhrase(bank, 2, tone); });
    Fill(form->Document(), 7, 4000);
    auto* view = form->findChild<vokalo::PhraseView*>(QStringLiteral("PhraseView1"));
    QVERIFY(view);
    vokalo::WaveformView& wave = view->Waveform();
    auto* info = view->findChild<QLabel*>(QStringLiteral("PhraseInfo"));
    auto* cut = form->findChild<QPushButton*>(QStringLiteral("ButtonCutSelection"));
    auto* trim = form->findChild<QPushButton*>(QStringLiteral("ButtonTrimSilence"));
    auto* duration = form->findChild<QLineEdit*>(QStringLiteral("EditFragmentTime"));
    QVERIFY(info && cut && trim && duration);
    auto decoded = [&](int slot) { return voice::SlotPcm(form->Working().Slots[size_t(slot)]); };

    // Event 7's 4000 samples are 0.5 s; event 9 is empty, so it shows no LUFS reading and trimming
    // is off.
    const struct {
        int event;
        const char* facts;
        bool phrase;
    } events[] = {
        {2, "Продолжительность: 1,5 Сек.    Громкость: ", true},
        {7, "Продолжительность: 0,5 Сек.    Громкость: ", true},
        {9, "Продолжительность: 0 Сек.", false},
    };
    for (const auto& e : events) {
        form->SelectEvent(e.event);
        // The view shows the slot's decoded PCM, not the samples first given to it.
        QCOMPARE(wave.Phrase(), decoded(e.event));
        QVERIFY2(info->text().startsWith(U(e.facts)) &&
                     info->text().contains(QStringLiteral("LUFS")) == e.phrase,
                 qPrintable(info->text()));
        QCOMPARE(trim->isEnabled(), e.phrase);
        QVERIFY(!cut->isEnabled());
    }

    // A drag over the middle half of the plot, then "Обрезать по выделению".
    form->SelectEvent(2);
    const std::vector<int16_t> whole = wave.Phrase();
    const int y = wave.height() / 2;
    const int plot = wave.width() - 8;
    QTest::mousePress(&wave, Qt::LeftButton, {}, QPoint(4 + plot / 4, y));
    QMouseEvent move(QEvent::MouseMove, QPointF(4 + 3 * plot / 4, y), QPointF(), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&wave, &move);
    const size_t from = wave.SelectionFrom();
    const size_t to = wave.SelectionTo();
    QVERIFY2(std::abs(int(from) - 3000) < 100 && std::abs(int(to) - 9000) < 100,
             qPrintable(QStringLiteral("%1-%2").arg(from).arg(to)));
    QVERIFY(view->findChild<QLabel*>(QStringLiteral("SelectionInfo"))->text().startsWith(U("Выделено: ")));
    QVERIFY(cut->isEnabled());
    cut->click();
    // The slot keeps exactly the selected samples, to minus from.
    QCOMPARE(form->Working().Slots[2].Count, uint32_t(to - from));
    QCOMPARE(wave.Phrase(), decoded(2));
    QVERIFY(!wave.HasSelection() && !cut->isEnabled());
    QCOMPARE(duration->text(), vokalo::Seconds(uint32_t(to - from)) + QStringLiteral(" Сек."));
    const std::vector<int16_t> cutPhrase = wave.Phrase();

    // Undo brings the whole phrase back on screen, redo the cut one.
    QVERIFY(form->Document().Undo());
    QCOMPARE(wave.Phrase(), whole);
    QVERIFY(form->Document().Redo());
    QCOMPARE(wave.Phrase(), cutPhrase);

    // "Удалить тишину по краям" keeps the tone and a little of the silence.
    trim->click();
    const uint32_t trimmed = form->Working().Slots[2].Count;
    QVERIFY2(trimmed >= 4000 && trimmed <= 5000, qPrintable(QString::number(trimmed)));
    QCOMPARE(wave.Phrase(), decoded(2));
    QVERIFY(form->Document().Undo());
    QCOMPARE(wave.Phrase(), cutPhrase);

    // Delete, clear and their undo.
    form->BitBtn2Click();
    QVERIFY(wave.Phrase().empty());
    QVERIFY(form->Document().Undo());
    QCOMPARE(wave.Phrase(), cutPhrase);
    // FileNew1Execute clears the bank and selects event 0; after the undo, event 2 is selected
    // again to see it.
    form->FileNew1Execute();
    QCOMPARE(form->SelectedEvent(), 0);
    QVERIFY(wave.Phrase().empty());
    QVERIFY(form->Document().Undo());
    form->SelectEvent(2);
    QCOMPARE(wave.Phrase(), cutPhrase);

    // A phrase that is all silence has no edges to cut: trimming keeps it
    // rather than emptying the event.
    form->Document().Edit(voice::VoiceChangeKind::Import, [&](voice::VoiceBank& bank) {
        // 4000 zero samples make a phrase that is silence throughout.
        voice::ReplacePhrase(bank, 9, std::vector<int16_t>(4000));
    });
    form->SelectEvent(9);
    QVERIFY(trim->isEnabled());
    trim->click();
    // Trimming all silence leaves its 4000 samples in place.
    QCOMPARE(form->Working().Slots[9].Count, 4000u);
    QVERIFY(dialogs_.messages.isEmpty());
}

// The memory map beside the indicator: each event's share of the whole
// memory on the indicator's own scale, in slot order, the selected one
// marked, following the phrases.
void PhraseToolsTest::memoryMapSharesMatchTheBank() {
    auto form = NewForm();
    form->show();
    // 10 s, 20 s plus one sample, and 5 s at 8000 Hz; slot 34 is the last one.
    Fill(form->Document(), 0, 8000 * 10);
    Fill(form->Document(), 3, 8000 * 20 + 1);
    Fill(form->Document(), 34, 8000 * 5);
    form->SelectEvent(3);
    auto* map = form->findChild<vokalo::MemoryMap*>(QStringLiteral("MemoryMap1"));
    auto* bar = form->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    QVERIFY(map && bar);
    // The map lines up with the bar's left edge and width and starts below the bar.
    QCOMPARE(map->mapTo(form.get(), QPoint()).x(), bar->mapTo(form.get(), QPoint()).x());
    QCOMPARE(map->width(), bar->width());
    QVERIFY(map->mapTo(form.get(), QPoint()).y() > bar->mapTo(form.get(), QPoint()).y() + bar->height() - 1);

    auto check = [&](int selected) {
        QCOMPARE(map->Selected(), selected);
        QCOMPARE(map->Counts().size(), size_t(voice::kSlotCount));
        // Pixels per sample over the whole memory: with a width of 401, 400 / 1,078,816 ≈
        // 0.000371, so slot 0's 80000 samples span about 29.7 pixels.
        const double scale = double(map->width() - 1) / voice::kSampleCapacity;
        // Pieces are laid end to end in slot order, each starting where the one before it ended.
        double at = 0;
        for (int k = 0; k < voice::kSlotCount; ++k) {
            const uint32_t count = form->Working().Slots[size_t(k)].Count;
            QCOMPARE(map->Counts()[size_t(k)], count);
            const QRectF piece = map->Piece(k);
            // A piece is empty exactly when its slot is; empty slots add no width.
            QCOMPARE(piece.isEmpty(), count == 0);
            if (count == 0)
                continue;
            QVERIFY2(std::abs(piece.left() - at) < 1e-6 && std::abs(piece.width() - count * scale) < 1e-6,
                     qPrintable(QStringLiteral("%1: %2 %3").arg(k).arg(piece.left()).arg(piece.width())));
            at += count * scale;
        }
        // The pieces end where the indicator's used part ends.
        QVERIFY(std::abs(at - form->Working().UsedSamples() * scale) < 1e-6);
    };
    check(3);
    // Emptying event 3 keeps it selected, with an empty piece.
    form->BitBtn2Click();
    check(3);
    QVERIFY(map->Piece(3).isEmpty());
    form->SelectEvent(34);
    check(34);
    // Undo brings slot 3's piece back while the selection stays at 34.
    QVERIFY(form->Document().Undo());
    check(34);
    QVERIFY(!map->Piece(3).isEmpty());
}

int main(int argc, char** argv) {
    // Set before the QApplication is made; the expected texts use the decimal comma, as in "1,5
    // Сек.".
    qputenv("LC_ALL", "ru_RU.UTF-8");
    qputenv("LANG", "ru_RU.UTF-8");
    QApplication app(argc, argv);
    // The sound module as the program finds it beside itself.
    vokalo::UseSoundModule(QStringLiteral(GKT_BINARY_DIR "/voice/vokalo-audio.so"));
    PhraseToolsTest test;
    // Runs the slots in order, each after init().
    return QTest::qExec(&test, argc, argv);
}

#include "phrasetools_test.moc"

// The window's phrase tools: listening (the PCM played is the core decoder's
// output; no sound device is told), saving a phrase as WAV, and the
// converting import with its confirmation and refusals.

#include "simulator/controller.h"
#include "simulator/simulatedport.h"
#include "soundfixture.h"
#include "tests/support/scripteddialogs.h"
#include "voice/core/convert.h"
#include "voice/core/texts.h"
#include "voice/mainform.h"
#include "voice/player.h"

#include <QAction>
#include <QApplication>
#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMediaDevices>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

using testsupport::ScriptedDialogs;
using vokalo::TForm1;

namespace {

void Fill(voice::VoiceBank& bank, int slot, uint32_t samples) {
    bank.ClearSlot(uint8_t(slot));
    for (uint32_t i = 0; i < samples; ++i)
        bank.AddSample(uint8_t(slot), int16_t(9000 * std::sin(i * 0.07) + 3000 * std::sin(i * 0.9)));
}

// The same through the window's document, as the window's own edits go.
void Fill(voice::VoiceDocument& document, int slot, uint32_t samples) {
    document.Edit(voice::VoiceChangeKind::Import, [&](voice::VoiceBank& bank) { Fill(bank, slot, samples); });
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString U(const char* s) {
    return QString::fromUtf8(s);
}

} // namespace

class PhraseToolsTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir work_;
    ScriptedDialogs dialogs_;
    gktsim::Controller controller_;
    std::unique_ptr<gktsim::SimulatedPort> port_;

    std::unique_ptr<TForm1> NewForm() { return std::make_unique<TForm1>(dialogs_, *port_); }
    QString Work(const QString& name) const { return work_.filePath(name); }
    static QPushButton* PlayButton(TForm1& form) {
        return form.findChild<QPushButton*>(QStringLiteral("PlayButton"));
    }
    static QAction* Action(TForm1& form, const char* name) {
        return form.findChild<QAction*>(QString::fromLatin1(name));
    }

  private slots:
    void initTestCase() { QVERIFY(work_.isValid() && QDir::setCurrent(work_.path())); }
    void init() {
        QFile::remove(Work(QStringLiteral("default.vce")));
        dialogs_ = ScriptedDialogs();
        controller_ = gktsim::Controller();
        port_ = std::make_unique<gktsim::SimulatedPort>(controller_);
    }

    void playedPcmIsTheDecodersOutput();
    void listenFollowsTheSlotAndTellsOfNoDevice();
    void listenPlaysAndStopsWithADevice();
    void savePhraseWritesTheExportedWav();
    void convertingImportAsksThenStores();
    void convertingImportRefusesAndKeepsTheBank();
    void convertingImportCutsToFreeMemory();
};

void PhraseToolsTest::playedPcmIsTheDecodersOutput() {
    voice::VoiceBank bank;
    for (uint32_t n : {0u, 1u, 2u, 7u, 8001u}) {
        Fill(bank, 2, n);
        const std::vector<int16_t> decoded = voice::DecodePhrase(bank.Slots[2].Data.data(), n);
        const QByteArray pcm = vokalo::PhrasePcm(bank.Slots[2]);
        QCOMPARE(pcm.size(), qsizetype(2 * n));
        for (uint32_t i = 0; i < n; ++i)
            QCOMPARE(int16_t(uint8_t(pcm[2 * i]) | uint8_t(pcm[2 * i + 1]) << 8), decoded[i]);
        // The same samples as the WAV export, past its 44-byte header.
        const QString wav = Work(QStringLiteral("export.wav"));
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
    const QRect r(play->mapTo(form.get(), QPoint(0, 0)), play->size());
    QVERIFY(form->rect().contains(r));
    QVERIFY(play->sizeHint().width() <= play->width());
    QVERIFY(!play->geometry().intersects(
        form->findChild<QWidget*>(QStringLiteral("ComboBoxEvents"))->geometry()));

    // An empty slot: nothing to listen to or save.
    QVERIFY(!play->isEnabled());
    QVERIFY(!Action(*form, "PlayPhrase")->isEnabled());
    QVERIFY(!Action(*form, "SavePhrase")->isEnabled());
    QVERIFY(Action(*form, "ImportConverted")->isEnabled());
    Fill(form->Document(), 0, 4000);
    form->UpdateMemoryInfo();
    QVERIFY(play->isEnabled());
    QVERIFY(Action(*form, "SavePhrase")->isEnabled());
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
    Action(*form, "PlayPhrase")->trigger();
    QCOMPARE(dialogs_.messages.size(), 2);

    // A sound output that fails while playing: told, and the button reads as before.
    play->setText(QStringLiteral("Стоп"));
    emit form->Player().Failed();
    QCOMPARE(dialogs_.messages.size(), 3);
    QCOMPARE(dialogs_.messages[2].text, QStringLiteral("Ошибка устройства воспроизведения звука."));
    QCOMPARE(play->text(), QStringLiteral("Прослушать"));
}

void PhraseToolsTest::listenPlaysAndStopsWithADevice() {
    if (QMediaDevices::audioOutputs().isEmpty())
        QSKIP("no sound output on this machine (the no-device path is tested above)");
    auto form = NewForm();
    form->show();
    Fill(form->Document(), 0, 16000);
    form->UpdateMemoryInfo();
    QPushButton* play = PlayButton(*form);
    play->click();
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
    const std::string expected = voice::WavFileBytes(voice::DecodePhrase(slot.Data.data(), slot.Count));
    QCOMPARE(ReadAll(path + QStringLiteral(".wav")), QByteArray::fromStdString(expected));
    QVERIFY(dialogs_.messages.isEmpty());

    // An existing file is replaced only when the user says so.
    QFile::remove(path + QStringLiteral(".wav"));
    QFile f(path + QStringLiteral(".wav"));
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("old") == 3);
    f.close();
    dialogs_.fileAnswers << path + QStringLiteral(".wav");
    dialogs_.buttonAnswers << QMessageBox::No;
    Action(*form, "SavePhrase")->trigger();
    QCOMPARE(dialogs_.messages.last().text, U(voice::text::kReplaceQuestion));
    QCOMPARE(ReadAll(path + QStringLiteral(".wav")), QByteArray("old"));
    dialogs_.fileAnswers << path + QStringLiteral(".wav");
    dialogs_.buttonAnswers << QMessageBox::Yes;
    Action(*form, "SavePhrase")->trigger();
    QCOMPARE(ReadAll(path + QStringLiteral(".wav")), QByteArray::fromStdString(expected));

    // A folder that does not exist: told, nothing written.
    dialogs_.fileAnswers << Work(QStringLiteral("no/such/folder/x.wav"));
    Action(*form, "SavePhrase")->trigger();
    QCOMPARE(dialogs_.messages.last().text, U(voice::text::kCannotSave));
}

void PhraseToolsTest::convertingImportAsksThenStores() {
    const QString flac = Work(QStringLiteral("stereo.flac"));
    QVERIFY(soundfixture::Write(QFile::encodeName(flac).toStdString(),
                                {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 66150, 440, 0.4}));
    auto form = NewForm();
    form->SelectEvent(4);
    Fill(form->Document(), 4, 100);
    form->UpdateMemoryInfo();
    const std::vector<uint8_t> before = form->Working().Slots[4].Data;

    // Answered No: the bank is as it was.
    dialogs_.fileAnswers << flac;
    dialogs_.buttonAnswers << QMessageBox::No;
    Action(*form, "ImportConverted")->trigger();
    QCOMPARE(dialogs_.OpenRequests(), 1);
    QCOMPARE(dialogs_.fileRequests[0].caption, QStringLiteral("Импорт с преобразованием"));
    QVERIFY(dialogs_.fileRequests[0].filter.contains(QStringLiteral("*.mp3")));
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
    QCOMPARE(form->Working().Slots[4].Count, 12000u);
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("EditFragmentTime"))->text(),
             QStringLiteral("1,5 Сек."));
    QVERIFY(PlayButton(*form)->isEnabled());
    const auto& slot = form->Working().Slots[4];
    const std::vector<int16_t> played = voice::DecodePhrase(slot.Data.data(), slot.Count);
    QVERIFY(std::abs(soundfixture::Frequency(played) - 440) < 4.4);
}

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

void PhraseToolsTest::convertingImportCutsToFreeMemory() {
    const QString wav = Work(QStringLiteral("two-seconds.wav"));
    QVERIFY(soundfixture::Write(QFile::encodeName(wav).toStdString(),
                                {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, 32000, 300, 0.5}));
    auto form = NewForm();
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

int main(int argc, char** argv) {
    qputenv("LC_ALL", "ru_RU.UTF-8");
    qputenv("LANG", "ru_RU.UTF-8");
    QApplication app(argc, argv);
    PhraseToolsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "phrasetools_test.moc"

// The player and the record dialog over a sound module of the test's own
// (fakesound.cpp), loaded by path as the program loads its own: how playing
// ends reaches the player's signals, and a recording that fills the voice
// memory stops once, whichever read brings the last block.

#include "voice/audio/sound.h"
#include "voice/core/voicebank.h"
#include "voice/player.h"
#include "voice/recorddialog.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <dlfcn.h>

namespace {

// Finds a function exported by the fake module. RTLD_NOLOAD means it is never loaded here, so this
// gives null until UseSoundModule has loaded it, and null too for a name it does not export.
template <typename F> F Fake(const char* name) {
    void* handle = dlopen(FAKE_SOUND_MODULE, RTLD_NOW | RTLD_NOLOAD);
    return handle != nullptr ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
}

} // namespace

class SoundModuleTest : public QObject {
    Q_OBJECT
  private slots:
    // Must run first: every later test reaches the fake's controls through Fake, which needs the
    // module already loaded.
    void initTestCase() {
        vokalo::UseSoundModule(QStringLiteral(FAKE_SOUND_MODULE));
        QVERIFY2(vokalo::Sound() != nullptr, qPrintable(vokalo::SoundModuleError()));
        QVERIFY(Fake<void (*)(int)>("fake_sound_output_mode") != nullptr);
    }

    // Each mode is handed to fake_sound_output_mode, and the row names say how that mode makes
    // playing end.
    void playerTellsHowPlayingEnded_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("playingAfterStart");
        QTest::newRow("played to its end") << 0 << false << true;
        QTest::newRow("the output failed") << 1 << true << true;
        QTest::newRow("ended before Play returned") << 2 << false << false;
    }
    void playerTellsHowPlayingEnded() {
        QFETCH(int, mode);
        QFETCH(bool, failed);
        QFETCH(bool, playingAfterStart);
        Fake<void (*)(int)>("fake_sound_output_mode")(mode);
        vokalo::PhrasePlayer player;
        QSignalSpy finished(&player, &vokalo::PhrasePlayer::Finished);
        QSignalSpy failedSpy(&player, &vokalo::PhrasePlayer::Failed);
        // Play still reports Playing in mode 2, where the output has already ended before it
        // returns, and playingAfterStart tells the two cases apart.
        QCOMPARE(player.Play(QByteArray(1600, '\0')), vokalo::PhrasePlayer::Start::Playing);
        QCOMPARE(player.Playing(), playingAfterStart);
        // The end reaches the spies after Play returns, so the count is polled; exactly one of the
        // two signals is expected.
        QTRY_COMPARE(finished.size() + failedSpy.size(), 1);
        QCOMPARE(failedSpy.size(), failed ? 1 : 0);
        QVERIFY(!player.Playing());
        // Stopped before it ends: neither is told.
        Fake<void (*)(int)>("fake_sound_output_mode")(0);
        QCOMPARE(player.Play(QByteArray(1600, '\0')), vokalo::PhrasePlayer::Start::Playing);
        player.Stop();
        QTest::qWait(50);
        // Still one from the first play: Stop before the end adds neither Finished nor Failed.
        QCOMPARE(finished.size() + failedSpy.size(), 1);
        // An output that refuses to start.
        QCOMPARE(player.Play(QByteArray()), vokalo::PhrasePlayer::Start::Failed);
        QVERIFY(!player.Playing());
    }

    void recordingStopsOnceWhenTheMemoryFills_data() {
        QTest::addColumn<bool>("byTheUser");
        QTest::newRow("filled while recording, more waiting") << false;
        QTest::newRow("filled by the last block as the user stops") << true;
    }
    void recordingStopsOnceWhenTheMemoryFills() {
        QFETCH(bool, byTheUser);
        auto queue = Fake<void (*)(size_t)>("fake_sound_queue");
        auto ready = Fake<void (*)()>("fake_sound_ready");
        auto recording = Fake<bool (*)()>("fake_sound_recording");
        vokalo::PhrasePlayer player;
        // The limit is the whole voice memory, so a block of kSampleCapacity samples on top of
        // earlier ones is more than fits.
        vokalo::RecordDialog dialog(player, voice::kSampleCapacity);
        QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("RecordDevice"))->currentText(),
                 QStringLiteral("Тестовый вход"));
        auto* button = dialog.findChild<QPushButton*>(QStringLiteral("RecordButton"));
        button->click();
        QVERIFY(dialog.Recording() && recording());
        // 8000 samples are queued and delivered by ready; this is below the limit, so recording
        // goes on.
        queue(8000);
        ready();
        QVERIFY(dialog.Recording());
        // Either the user's stop click reads the block that fills the memory, or ready delivers it
        // with another 8000 samples waiting behind it.
        if (byTheUser) {
            queue(voice::kSampleCapacity);
            button->click();
        } else {
            queue(voice::kSampleCapacity);
            queue(8000);
            ready();
        }
        QVERIFY(!dialog.Recording());
        QVERIFY(!recording());
        QCOMPARE(button->text(), QStringLiteral("Запись"));
        // Both paths give the same length, so the memory filling stops the recording once,
        // whichever read brought the last block.
        QCOMPARE(dialog.Phrase().size(), size_t(voice::kSampleCapacity) + 1);
        QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("RecordListen"))->isEnabled());
        // Nothing is left queued for the next test.
        while (ready != nullptr && recording())
            ready();
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SoundModuleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "soundmodule_test.moc"

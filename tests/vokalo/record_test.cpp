// Recording a phrase against a real sound server: a PulseAudio server of
// the test's own (in a private runtime folder) with a null sink, whose
// monitor (remapped as a source of its own) is the input; a tone played into the sink is recorded, converted
// and measured. Run with the argument "no-server", no server is reachable
// and the dialog says there is no input.

#include "soundfixture.h"
#include "voice/audio/sound.h"
#include "voice/core/phraseedit.h"
#include "voice/mainform.h"
#include "voice/player.h"
#include "voice/recorddialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <memory>

namespace {

bool noServer = false;
QTemporaryDir* runtime = nullptr;
QProcess* server = nullptr;

// Starts the server before any sound device is looked up; false when
// PulseAudio is not installed.
bool StartServer() {
    const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (pulseaudio.isEmpty())
        return false;
    runtime = new QTemporaryDir;
    QFile::setPermissions(runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime->path());
    env.insert(QStringLiteral("HOME"), runtime->path());
    server = new QProcess;
    server->setProcessEnvironment(env);
    server->start(pulseaudio, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                               QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
                               QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=gkt"),
                               QStringLiteral("-L"),
                               QStringLiteral("module-remap-source master=gkt.monitor source_name=gktmic "
                                              "source_properties=device.description=GKT-Test-Input"),
                               QStringLiteral("-L"), QStringLiteral("module-native-protocol-unix")});
    if (!server->waitForStarted(5000))
        return false;
    const QString socket = runtime->filePath(QStringLiteral("pulse/native"));
    for (int i = 0; i < 100 && !QFile::exists(socket); ++i)
        QThread::msleep(50);
    qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
    return QFile::exists(socket);
}

} // namespace

class RecordTest : public QObject {
    Q_OBJECT
  private slots:
    void recordsATonePlayedIntoTheServer();
    void withoutAnInputItSaysSo();
    void cleanupTestCase() {
        if (server != nullptr) {
            server->terminate();
            server->waitForFinished(5000);
        }
    }
};

void RecordTest::recordsATonePlayedIntoTheServer() {
    if (noServer)
        QSKIP("run without a sound server");
    if (server == nullptr)
        QSKIP("PulseAudio is not installed (scripts/setup installs it)");
    vokalo::PhrasePlayer player;
    vokalo::RecordDialog dialog(player, 80000);
    auto* devices = dialog.findChild<QComboBox*>(QStringLiteral("RecordDevice"));
    // Qt lists no monitor source itself: the sink's monitor is remapped as an input.
    const int monitor = devices->findText(QStringLiteral("GKT-Test-Input"));
    QVERIFY2(monitor >= 0, qPrintable(QString::number(devices->count())));
    devices->setCurrentIndex(monitor);

    // A 1 kHz tone of 2 s at 48 kHz, played into the sink while recording.
    QTemporaryDir dir;
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(soundfixture::Write(QFile::encodeName(tone).toStdString(),
                                {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 96000, 1000, 0.5}));
    int loudest = 0;
    QTimer meter;
    connect(&meter, &QTimer::timeout, this, [&] {
        loudest = std::max(loudest, dialog.findChild<QProgressBar*>(QStringLiteral("RecordLevel"))->value());
    });
    meter.start(20);
    dialog.findChild<QPushButton*>(QStringLiteral("RecordButton"))->click();
    QVERIFY(dialog.Recording());
    QProcess play;
    play.start(QStandardPaths::findExecutable(QStringLiteral("paplay")),
               {QStringLiteral("--device=gkt"), tone});
    QVERIFY(play.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(play.state() == QProcess::NotRunning, 10000);
    QTest::qWait(200);
    dialog.findChild<QPushButton*>(QStringLiteral("RecordButton"))->click();
    QVERIFY(!dialog.Recording());
    const std::vector<int16_t>& phrase = dialog.Phrase();
    QVERIFY2(phrase.size() >= 16000, qPrintable(QString::number(phrase.size())));
    // The tone's part of the recording (silence may come before and after it).
    const std::vector<int16_t> tonePart = voice::KeepSpan(phrase, voice::SoundSpan(phrase));
    QVERIFY2(tonePart.size() >= 12000, qPrintable(QString::number(tonePart.size())));
    const double frequency = soundfixture::Frequency(tonePart);
    QVERIFY2(std::abs(frequency - 1000) < 10, qPrintable(QString::number(frequency)));
    QVERIFY2(loudest > 20, qPrintable(QString::number(loudest)));
    QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("RecordInfo"))
                ->text()
                .startsWith(QStringLiteral("Продолжительность: ")));
    QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("RecordListen"))->isEnabled());
}

void RecordTest::withoutAnInputItSaysSo() {
    vokalo::PhrasePlayer player;
    // Without a server the system lists no input; with one, an empty list is given.
    auto inputs = noServer ? std::function<QList<vokalo::SoundInputInfo>()>()
                           : [] { return QList<vokalo::SoundInputInfo>(); };
    vokalo::RecordDialog dialog(player, 80000, nullptr, inputs);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("RecordInfo"))->text(),
             QStringLiteral("Нет устройства записи звука."));
    QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("RecordButton"))->isEnabled());
    dialog.StartRecording();
    QVERIFY(!dialog.Recording());
    QVERIFY(dialog.Phrase().empty());
}

int main(int argc, char** argv) {
    qputenv("LC_ALL", "ru_RU.UTF-8");
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == QStringLiteral("no-server"))
            noServer = true;
        else
            args << QString::fromLocal8Bit(argv[i]);
    }
    if (noServer)
        qputenv("PULSE_SERVER", "unix:/nonexistent/gkt-no-server");
    else
        StartServer();
    QApplication app(argc, argv);
    vokalo::UseSoundModule(QStringLiteral(GKT_BINARY_DIR "/voice/vokalo-audio.so"));
    RecordTest test;
    const int result = QTest::qExec(&test, args);
    delete server;
    delete runtime;
    return result;
}

#include "record_test.moc"

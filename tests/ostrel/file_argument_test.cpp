// A configuration file given at start or handed over by a second start: it is
// opened as the Open action opens the file chosen in its dialog, with the
// same messages; started from the desktop the program keeps its working files
// in the user's data folder.

#include "configurator/core/cntfile.h"
#include "configurator/core/eeprom.h"
#include "configurator/mainform.h"
#include "gui/singleinstance.h"
#include "gui/startarguments.h"
#include "gui/translations.h"
#include "simulator/simulatedport.h"
#include "tests/support/configimages.h"
#include "tests/support/ostrelform.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/workfolder.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace {

// The port cannot be opened.
struct TestForm : testsupport::OstrelForm<> {
    TestForm() : OstrelForm(gktlink::OpenError::NoSuchPort) {}
};

using testsupport::FactoryImage;
using testsupport::OddImage;

QByteArray CntBytes(const config::ConfigImage& image) {
    const std::string s = config::CntFileBytes(image);
    return QByteArray(s.data(), qsizetype(s.size()));
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

class FileArgumentTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void argumentOpensAsTheOpenAction_data();
    void argumentOpensAsTheOpenAction();
    void programOpensItsArgument();
    void secondStartHandsItsFileToTheFirst();
    void handedFileWaitsForTheOpenDialog();
    void nameThatIsNotUtf8Opens();
    void desktopStartKeepsWorkingFilesInTheDataFolder();

  private:
    QString Path(const QString& name) const { return QDir(work->path()).filePath(name); }
    // Starts the program in folder with args; true once its socket is up.
    bool StartProgram(QProcess& p, const QString& folder, const QStringList& args,
                      const QString& program = QStringLiteral(OSTREL_BINARY));

    std::unique_ptr<QTemporaryDir> runtime;
    std::unique_ptr<testsupport::WorkFolder> work;
};

void FileArgumentTest::initTestCase() {
    runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(runtime->isValid());
    QFile::setPermissions(runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime->path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv(gui::kDesktopStartVariable);
    QVERIFY(gui::InstallRussianTranslations());
}

void FileArgumentTest::init() {
    work = std::make_unique<testsupport::WorkFolder>();
    QVERIFY(work->Entered());
}

void FileArgumentTest::cleanup() {
    work.reset();
}

bool FileArgumentTest::StartProgram(QProcess& p, const QString& folder, const QStringList& args,
                                    const QString& program) {
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForStarted())
        return false;
    const QString socket = gui::SingleInstance::ServerName(QStringLiteral("ostrel"));
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(socket) && t.elapsed() < 10000)
        QTest::qWait(50);
    // The file is opened on the first pass of the event loop after the socket.
    QTest::qWait(1000);
    return QFileInfo::exists(socket);
}

void FileArgumentTest::argumentOpensAsTheOpenAction_data() {
    QTest::addColumn<QByteArray>("contents"); // empty: no such file
    QTest::addColumn<QString>("message");     // empty: loaded

    QByteArray wrongHeader = CntBytes(OddImage());
    wrongHeader[1] = 'g';
    QByteArray badCheck = CntBytes(OddImage());
    badCheck[292 + 9] = char(badCheck[292 + 9] ^ 0x01);
    const QString cannot = QStringLiteral("Невозможно открыть файл");
    QTest::newRow("loaded") << CntBytes(OddImage()) << QString();
    QTest::newRow("missing file") << QByteArray() << cannot;
    QTest::newRow("wrong header") << wrongHeader << cannot;
    QTest::newRow("short file") << CntBytes(OddImage()).left(600) << cannot;
    QTest::newRow("check byte") << badCheck << QStringLiteral("Неизвестный формат файла");
}

void FileArgumentTest::argumentOpensAsTheOpenAction() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);
    const QString name = Path("настройки склада.cnt");
    if (!contents.isEmpty())
        QVERIFY(WriteAll(name, contents));
    TestForm form;
    form.show();
    form.OpenFileFromArgument(name);
    // No dialog: the file is the argument.
    QCOMPARE(form.dialogs.OpenRequests(), 0);
    if (message.isEmpty()) {
        QVERIFY(form.dialogs.messages.isEmpty());
        QVERIFY(form.Image() == OddImage());
        QCOMPARE(form.StatusPanelText(0), name);
        return;
    }
    QCOMPARE(form.dialogs.messages.size(), 1);
    QCOMPARE(form.dialogs.messages[0].icon, QMessageBox::Warning);
    QCOMPARE(form.dialogs.messages[0].caption, QStringLiteral("Открытие файла конфигурации"));
    QCOMPARE(form.dialogs.messages[0].text, message);
    QCOMPARE(form.dialogs.messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(form.Image() == FactoryImage());
    QCOMPARE(form.StatusPanelText(0), QStringLiteral("default.cnt"));
}

void FileArgumentTest::programOpensItsArgument() {
    // Named relative to the folder the program starts in.
    QVERIFY(QDir().mkpath(Path("configs")));
    QVERIFY(WriteAll(Path("configs/site.cnt"), CntBytes(OddImage())));
    QProcess ostrel;
    QVERIFY(StartProgram(ostrel, work->path(), {QStringLiteral("configs/site.cnt")}));
    ostrel.terminate();
    QVERIFY(ostrel.waitForFinished(10000));
    QCOMPARE(ostrel.exitCode(), 0);
    // What the window held at its close is the file's configuration.
    QCOMPARE(ReadAll(Path("default.cnt")), CntBytes(OddImage()));
    // The file itself is only read.
    QCOMPARE(ReadAll(Path("configs/site.cnt")), CntBytes(OddImage()));

    // A bad file shows its message (SIGTERM closes it) and starts on the
    // factory configuration; a second name or an option opens nothing.
    const QList<QStringList> unusable = {
        {QStringLiteral("missing.cnt")},
        {QStringLiteral("configs/site.cnt"), QStringLiteral("configs/site.cnt")},
        {QStringLiteral("--frobnicate")}};
    for (const QStringList& args : unusable) {
        QFile::remove(Path("default.cnt"));
        QProcess p;
        QVERIFY(StartProgram(p, work->path(), args));
        p.terminate();
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(ReadAll(Path("default.cnt")) == CntBytes(FactoryImage()), qPrintable(args.join(' ')));
    }
}

void FileArgumentTest::secondStartHandsItsFileToTheFirst() {
    // The real program twice: the second start names a file and ends; the
    // first opens it.
    QTemporaryDir firstDir;
    QVERIFY(WriteAll(Path("handed.cnt"), CntBytes(OddImage())));
    QProcess first;
    QVERIFY(StartProgram(first, firstDir.path(), {}));
    QProcess second;
    second.setWorkingDirectory(work->path());
    second.start(OSTREL_BINARY, {QStringLiteral("handed.cnt")});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    // The second copy wrote nothing where it started.
    QVERIFY(!QFileInfo::exists(Path("default.cnt")));
    QTest::qWait(1000);
    first.terminate();
    QVERIFY(first.waitForFinished(10000));
    QCOMPARE(ReadAll(QDir(firstDir.path()).filePath("default.cnt")), CntBytes(OddImage()));
}

void FileArgumentTest::handedFileWaitsForTheOpenDialog() {
    // This process is the first copy; the program started next hands its file.
    gui::SingleInstance first(QStringLiteral("ostrel"));
    QVERIFY(!first.AnotherIsRunning());
    TestForm form;
    connect(&first, &gui::SingleInstance::FileHandedOver, &form, [&form](const QString& path) {
        gui::RunWhenNoModalDialog(&form, [&form, path] { form.OpenFileFromArgument(path); });
    });
    form.show();
    // A dialog the user has open (as the Open action's own) holds the file back.
    QDialog dialog(&form);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QVERIFY(QApplication::activeModalWidget() == &dialog);

    QVERIFY(WriteAll(Path("later.cnt"), CntBytes(OddImage())));
    QProcess second;
    second.setWorkingDirectory(work->path());
    second.start(OSTREL_BINARY, {QStringLiteral("later.cnt")});
    QVERIFY(second.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
    QCOMPARE(second.exitCode(), 0);
    QTest::qWait(500);
    QVERIFY(form.Image() == FactoryImage());
    dialog.close();
    QTRY_VERIFY(form.Image() == OddImage());
    QCOMPARE(form.StatusPanelText(0), Path("later.cnt"));
    QVERIFY(form.dialogs.messages.isEmpty());
}

void FileArgumentTest::nameThatIsNotUtf8Opens() {
    // "Набор.cnt" in cp1251, as copied from an old disk: bytes that are not
    // UTF-8, passed to the program through a shell as they are.
    const QByteArray name = "\xcd\xe0\xe1\xee\xf0.cnt";
    const QString shell = QStringLiteral("/bin/sh");
    const QStringList withName = {QStringLiteral("-c"),
                                  QStringLiteral("exec \"$0\" \"$(printf '\\315\\340\\341\\356\\360.cnt')\""),
                                  QStringLiteral(OSTREL_BINARY)};
    {
        const QByteArray bytes = CntBytes(OddImage());
        std::FILE* f = std::fopen((QFile::encodeName(work->path()) + '/' + name).constData(), "wb");
        QVERIFY(f != nullptr);
        QCOMPARE(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f), size_t(bytes.size()));
        std::fclose(f);
    }

    // As the start argument.
    QProcess ostrel;
    QVERIFY(StartProgram(ostrel, work->path(), withName, shell));
    ostrel.terminate();
    QVERIFY(ostrel.waitForFinished(10000));
    QCOMPARE(ReadAll(Path("default.cnt")), CntBytes(OddImage()));

    // Handed over by a second start to the first.
    QTemporaryDir firstDir;
    QProcess first;
    QVERIFY(StartProgram(first, firstDir.path(), {}));
    QProcess second;
    second.setWorkingDirectory(work->path());
    second.start(shell, withName);
    QVERIFY(second.waitForFinished(10000));
    QTest::qWait(1000);
    first.terminate();
    QVERIFY(first.waitForFinished(10000));
    QCOMPARE(ReadAll(QDir(firstDir.path()).filePath("default.cnt")), CntBytes(OddImage()));
}

void FileArgumentTest::desktopStartKeepsWorkingFilesInTheDataFolder() {
    const QString data = Path("data");
    QVERIFY(WriteAll(Path("opened.cnt"), CntBytes(OddImage())));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QString::fromLatin1(gui::kDesktopStartVariable), QStringLiteral("1"));
    QProcess ostrel;
    ostrel.setProcessEnvironment(env);
    // The file named relative to where it started is still found.
    QVERIFY(StartProgram(ostrel, work->path(), {QStringLiteral("opened.cnt")}));
    ostrel.terminate();
    QVERIFY(ostrel.waitForFinished(10000));
    const QString folder = data + QStringLiteral("/gkt4100/ostrel");
    QCOMPARE(ReadAll(folder + QStringLiteral("/default.cnt")), CntBytes(OddImage()));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/DORIzuv.cfg")));
    QVERIFY(!QFileInfo::exists(Path("default.cnt")));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
}

QTEST_MAIN(FileArgumentTest)
#include "file_argument_test.moc"

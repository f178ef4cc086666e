// Tests of the shared window layer: Russian texts in any locale, the real
// file dialogs, the COM port list, the transfer status hand-over between
// threads, one copy per program, link labels and elided status panels.

#include "gui/comportcombobox.h"
#include "gui/linklabel.h"
#include "gui/queuedtransferstatus.h"
#include "gui/singleinstance.h"
#include "gui/startarguments.h"
#include "gui/statuspanels.h"
#include "gui/translations.h"
#include "gui/userdialogs.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QString Plain(QString text) {
    return text.remove(QLatin1Char('&'));
}

// Runs check on the modal dialog as soon as it is up (the caller then blocks
// in the dialog's own loop).
void OnModal(std::function<void(QWidget*)> check) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            check(modal);
        }
    });
    timer->start();
}

// The descriptors this process has open.
int OpenDescriptors() {
    return int(
        QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// A bound Unix-domain socket at path (listening when listen is true).
int BoundSocket(const QString& path, bool listen) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    if (std::size_t(bytes.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                    (listen && ::listen(fd, 4) != 0))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

ino_t Inode(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

class GuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void russianTextsInTheCLocale();
    void saveDialogWantsAnExistingFolder();
    void openDialogStartsInTheFolderGiven();
    void fileDialogDetailsAreRussian();
    void comPortList_data();
    void comPortList();
    void transferStatusArrivesInOrderOnTheWindowThread();
    void oneCopyPerProgramAndUser();
    void secondStartHandsItsFileOver();
    void socketFolderIsPrivate();
    void requestSplitOverWritesIsUnderstood();
    void misbehavingPeersAreDroppedWithoutBlockingOthers();
    void leftBehindSocketIsTakenOverLiveOneIsNot();
    void fileArgument_data();
    void fileArgument();
    void desktopStartOption_data();
    void desktopStartOption();
    void fileNamesAreBytes();
    void desktopStartEntersThePrivateWorkingFolder();
    void handedWorkWaitsForModalDialogs();
    void linkLabelsOpenTheirAddress();
    void filePanelKeepsTheFileName();
    void panelsShowShortPortNamesAndWholeTextsAsToolTips();

    void openUrl(const QUrl& url) { openedUrls.append(url); }

  private:
    QList<QUrl> openedUrls;

  private:
    // The socket that keeps one copy running lives here for the whole run:
    // a folder of this test's own, so that no other test running beside it
    // (or a copy of the programs) can answer in its place.
    QTemporaryDir runtime_;
};

void GuiTest::initTestCase() {
    QVERIFY(runtime_.isValid());
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    QVERIFY2(gui::InstallRussianTranslations(), "qtbase_ru missing: install qt6-translations-l10n");
    QCOMPARE(QLocale::system().name(), QStringLiteral("C"));
}

void GuiTest::russianTextsInTheCLocale() {
    QMessageBox box(QMessageBox::Warning, "x", "y", QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(Plain(box.button(QMessageBox::Yes)->text()), QStringLiteral("Да"));
    QCOMPARE(Plain(box.button(QMessageBox::No)->text()), QStringLiteral("Нет"));

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList texts;
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
        texts << Plain(dialog.findChild<QLabel*>(name)->text());
    auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    texts << Plain(buttons->button(QDialogButtonBox::Save)->text())
          << Plain(buttons->button(QDialogButtonBox::Cancel)->text());
    QCOMPARE(texts, QStringList({"Перейти к:", "Имя файла:", "Типы файлов:", "Сохранить", "Отмена"}));
}

void GuiTest::saveDialogWantsAnExistingFolder() {
    QTemporaryDir dir;
    const QString missing = QDir(dir.path()).filePath("нет такой папки/a.cnt");
    bool warned = false, stayedOpen = false, startedInFolder = false;
    QString proposed;
    OnModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        startedInFolder = QDir(dialog->directory()) == QDir(dir.path());
        proposed = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(missing);
        OnModal([&](QWidget* message) {
            auto* box = qobject_cast<QMessageBox*>(message);
            warned = box != nullptr && box->objectName() == "NoSuchFolderBox";
            message->close();
            QTimer::singleShot(50, dialog, [&, dialog] {
                stayedOpen = dialog->isVisible();
                // An existing folder is taken.
                dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QDir(dir.path()).filePath("b.cnt"));
                static_cast<QDialog*>(dialog)->accept();
            });
        });
        static_cast<QDialog*>(dialog)->accept();
    });
    const QString name =
        gui::SystemDialogs().SaveFileName(nullptr, "Сохранение конфигурации", dir.path(),
                                          "/elsewhere/default.cnt", "Файлы конфигурации (*.cnt)");
    QVERIFY(startedInFolder);
    QCOMPARE(proposed, QStringLiteral("default.cnt"));
    QVERIFY(warned);
    QVERIFY(stayedOpen);
    QCOMPARE(name, QDir(dir.path()).filePath("b.cnt"));
}

void GuiTest::openDialogStartsInTheFolderGiven() {
    QTemporaryDir dir;
    QFile f(QDir(dir.path()).filePath("c.cnt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    bool startedInFolder = false;
    OnModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        startedInFolder = QDir(dialog->directory()) == QDir(dir.path());
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText("c.cnt");
        static_cast<QDialog*>(dialog)->accept();
    });
    const QString name = gui::SystemDialogs().OpenFileName(nullptr, "Открытие файла конфигурации", dir.path(),
                                                           "Файлы конфигурации (*.cnt)");
    QVERIFY(startedInFolder);
    QCOMPARE(name, f.fileName());
}

void GuiTest::fileDialogDetailsAreRussian() {
    QTemporaryDir dir;
    QFile f(QDir(dir.path()).filePath("x.cnt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1063, 'x'));
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.setFileTime(QDateTime(QDate(2026, 12, 13), QTime(10, 5)), QFileDevice::FileModificationTime));
    f.close();
    QStringList details;
    OnModal([&](QWidget* modal) {
        auto* view = modal->findChild<QTreeView*>("treeView");
        QVERIFY(view);
        QDeadlineTimer deadline(10000);
        while (details.isEmpty() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            const QAbstractItemModel* model = view->model();
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                const QModelIndex name = model->index(row, 0, view->rootIndex());
                if (name.data().toString() == "x.cnt" && !name.siblingAtColumn(3).data().toString().isEmpty())
                    for (int column : {1, 2, 3})
                        details << name.siblingAtColumn(column).data().toString();
            }
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialog->setViewMode(QFileDialog::Detail);
            dialog->resize(640, 360);
            QTest::qWait(200);
            QDir().mkpath(GKT_BINARY_DIR "/screenshots");
            dialog->grab().save(GKT_BINARY_DIR "/screenshots/file-dialog-details.png");
        }
        static_cast<QDialog*>(modal)->reject();
    });
    gui::SystemDialogs().OpenFileName(nullptr, "Открытие файла конфигурации", dir.path(), "Все файлы (*)");
    QCOMPARE(details.size(), 3);
    QCOMPARE(details[0], QStringLiteral("1,0 кБ"));
    QVERIFY2(!details[1].contains(QRegularExpression("[A-Za-z]")), qPrintable(details[1]));
    QCOMPARE(details[2], QStringLiteral("13.12.2026 10:05"));
    // The programs' own formats follow the system's locale still.
    QCOMPARE(QLocale::system().name(), QStringLiteral("C"));
}

namespace {

// Ports as the system's list gives them: by path, and the adapters named.
std::vector<serialports::PortInfo> Ports(const QStringList& paths) {
    std::vector<serialports::PortInfo> ports;
    for (const QString& path : paths) {
        serialports::PortInfo port;
        port.devicePath = path.toStdString();
        port.kernelName = QFileInfo(path).fileName().toStdString();
        if (path == QStringLiteral("/dev/ttyUSB0")) {
            port.stablePath = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
            port.maker = "FTDI";
            port.model = "FT232R USB UART";
            port.serial = "A50285BI";
        }
        ports.push_back(port);
    }
    return ports;
}

const char kFtdiLine[] = "FT232R USB UART (FTDI, A50285BI) — /dev/ttyUSB0";
const char kFtdiById[] = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

} // namespace

void GuiTest::comPortList_data() {
    QTest::addColumn<QStringList>("available");
    QTest::addColumn<QString>("inUse");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("choose");     // an item the user then picks; -1 for none
    QTest::addColumn<QString>("chosen"); // the name kept for it

    const QStringList system = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0"};
    const QStringList lines = {"/dev/ttyS0", "/dev/ttyS1", kFtdiLine};
    QTest::newRow("COM2 is the listed ttyS1")
        << system << "COM2" << QStringList({"/dev/ttyS0", "COM2", kFtdiLine}) << "COM2" << 2 << kFtdiById;
    QTest::newRow("an adapter in use by its kernel name keeps it")
        << system << "/dev/ttyUSB0" << lines << "/dev/ttyUSB0" << 0 << "/dev/ttyS0";
    QTest::newRow("an adapter in use by its stable name")
        << system << kFtdiById << lines << kFtdiById << 1 << "/dev/ttyS1";
    QTest::newRow("a pseudo-terminal is added")
        << system << "/dev/pts/3" << QStringList({"/dev/ttyS0", "/dev/ttyS1", kFtdiLine, "/dev/pts/3"})
        << "/dev/pts/3" << 2 << kFtdiById;
    QTest::newRow("no ports, COM5 in use")
        << QStringList() << "COM5" << QStringList({"COM5"}) << "COM5" << -1 << "";
    QTest::newRow("nothing in use") << system << "" << lines << "" << 2 << kFtdiById;
}

void GuiTest::comPortList() {
    QFETCH(QStringList, available);
    QFETCH(QString, inUse);
    QFETCH(QStringList, items);
    QFETCH(QString, selected);
    QFETCH(int, choose);
    QFETCH(QString, chosen);
    gui::ComPortComboBox box;
    box.Fill(Ports(available), inUse);
    QStringList seen;
    for (int i = 0; i < box.count(); ++i)
        seen << box.itemText(i);
    QCOMPARE(seen, items);
    QCOMPARE(box.SelectedPort(), selected);
    if (choose >= 0) {
        box.setCurrentIndex(choose);
        QCOMPARE(box.SelectedPort(), chosen);
        QCOMPARE(box.toolTip(), items[choose]);
    }
    // A device path may be typed.
    QVERIFY(box.isEditable());
    box.setEditText(" /dev/pts/7 ");
    QCOMPARE(box.SelectedPort(), QStringLiteral("/dev/pts/7"));
    // The system's own list fills it without failing, whatever it holds.
    box.Refresh(inUse);
    QCOMPARE(box.SelectedPort(), inUse);
}

void GuiTest::transferStatusArrivesInOrderOnTheWindowThread() {
    gui::QueuedTransferStatus status;
    QStringList seen; // in the order received
    bool otherThread = false;
    auto record = [&](const QString& entry) {
        otherThread = otherThread || QThread::currentThread() != qApp->thread();
        seen << entry;
    };
    connect(&status, &gui::QueuedTransferStatus::StatusChanged, this,
            [&](const QString& text, gktlink::StatusColour colour) {
                record(QStringLiteral("text %1 %2").arg(text).arg(int(colour)));
            });
    connect(&status, &gui::QueuedTransferStatus::ProgressMaxChanged, this,
            [&](int max) { record(QStringLiteral("max %1").arg(max)); });
    connect(&status, &gui::QueuedTransferStatus::ProgressChanged, this,
            [&](int p) { record(QStringLiteral("pos %1").arg(p)); });
    connect(&status, &gui::QueuedTransferStatus::FirmwareIdChanged, this,
            [&](const QString& id) { record(QStringLiteral("id %1").arg(id)); });

    constexpr int kSteps = 20000;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        status.SetFirmwareId("QN.01.03");
        status.SetProgressMax(kSteps);
        for (int i = 1; i <= kSteps; ++i) {
            status.SetProgress(i);
            if (i % 5000 == 0)
                status.SetStatus("Запись блока " + std::to_string(i / 5000), gktlink::StatusColour::Normal);
        }
        status.SetStatus("Программирование завершено успешно", gktlink::StatusColour::Blue);
        done = true;
    });
    // The window's thread keeps serving its events meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 20000);
    worker.join();
    QTRY_VERIFY(!seen.isEmpty() && seen.last().startsWith("text Программирование"));
    QVERIFY(!otherThread);

    // Everything but positions arrives whole and in order; each position
    // shown is one that was set, rising, and the one set right before a text
    // is shown right before it.
    QStringList others;
    int last = 0;
    for (int k = 0; k < seen.size(); ++k) {
        const QString& e = seen[k];
        if (e.startsWith("pos ")) {
            const int p = e.mid(4).toInt();
            QVERIFY2(p > last, qPrintable(e));
            last = p;
            continue;
        }
        others << e;
        if (e.startsWith("text Запись блока ")) {
            const int block = e.section(' ', 3, 3).toInt();
            QCOMPARE(seen[k - 1], QStringLiteral("pos %1").arg(block * 5000));
        }
    }
    QCOMPARE(others, QStringList({"id QN.01.03", "max 20000", "text Запись блока 1 0",
                                  "text Запись блока 2 0", "text Запись блока 3 0", "text Запись блока 4 0",
                                  "text Программирование завершено успешно 2"}));
    QCOMPARE(last, kSteps);
    QVERIFY2(seen.size() < kSteps, "positions are merged while the window is busy");
}

void GuiTest::oneCopyPerProgramAndUser() {
    QVERIFY(gui::SingleInstance::ServerName("ostrel") != gui::SingleInstance::ServerName("vokalo"));
    QVERIFY(QFileInfo(gui::SingleInstance::ServerName("vokalo")).fileName().startsWith("vokalo-"));

    gui::SingleInstance ostrel("ostrel");
    QVERIFY(!ostrel.AnotherIsRunning());
    QVERIFY(QFileInfo::exists(ostrel.ServerName()));
    // The other program is not held back by it.
    gui::SingleInstance vokalo("vokalo");
    QVERIFY(!vokalo.AnotherIsRunning());
    // A second copy of the same program is.
    gui::SingleInstance again("ostrel");
    QVERIFY(again.AnotherIsRunning());
    // Once the first has stopped listening, a new start is the first copy.
    ostrel.Stop();
    QVERIFY(!QFileInfo::exists(ostrel.ServerName()));
    gui::SingleInstance later("ostrel");
    QVERIFY(!later.AnotherIsRunning());
}

void GuiTest::secondStartHandsItsFileOver() {
    gui::SingleInstance first("vokalo");
    QVERIFY(!first.AnotherIsRunning());
    QSignalSpy files(&first, &gui::SingleInstance::FileHandedOver);
    QSignalSpy shows(&first, &gui::SingleInstance::AnotherStartRequested);
    // Any byte a file name may hold but NUL and the separator, also a line end.
    const QString odd = QFile::decodeName("/tmp/Голос \n\xff;x.vce");
    for (const QString& path : {QStringLiteral("/home/монтажник/наборы/склад 1.vce"), odd}) {
        gui::SingleInstance second("vokalo");
        QVERIFY(second.AnotherIsRunning(path));
        QTRY_COMPARE(files.size(), 1);
        QCOMPARE(files.takeFirst().at(0).toString(), path);
    }
    QCOMPARE(shows.size(), 0);
    // Without a file the first copy is only asked to say that it runs.
    gui::SingleInstance plain("vokalo");
    QVERIFY(plain.AnotherIsRunning());
    QTRY_COMPARE(shows.size(), 1);
    QCOMPARE(files.size(), 0);

    // A line that is not a request of this program, or a path that would
    // mean another file here than there, opens nothing.
    for (const QByteArray& line :
         {QByteArray("open ***\n"), QByteArray("open ") + QByteArray("rel.vce").toBase64() + '\n',
          QByteArray("open \n"), QByteArray("shown\n")}) {
        QLocalSocket socket;
        socket.connectToServer(first.ServerName());
        QVERIFY(socket.waitForConnected(2000));
        socket.write(line);
        QVERIFY(socket.waitForBytesWritten(2000));
        QTRY_VERIFY(socket.state() == QLocalSocket::UnconnectedState);
    }
    QCOMPARE(files.size(), 0);
    QCOMPARE(shows.size(), 1);
    // Once stopped, nothing is handed over any more.
    first.Stop();
    gui::SingleInstance after("vokalo");
    QVERIFY(!after.AnotherIsRunning("/tmp/a.vce"));
}

void GuiTest::socketFolderIsPrivate() {
    QTemporaryDir tmp;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedTmp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const QByteArray own = QFile::encodeName(tmp.path()) + "/gkt4100-" + QByteArray::number(::getuid());
    auto mode = [&own] {
        struct stat st {};
        return ::lstat(own.constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };

    // Without a runtime folder: a folder of the programs' own, made private.
    QCOMPARE(QFileInfo(gui::SingleInstance::ServerName("ostrel")).path(), QFile::decodeName(own));
    QCOMPARE(mode(), 0700u);
    {
        gui::SingleInstance first("ostrel");
        QVERIFY(!first.AnotherIsRunning());
        gui::SingleInstance second("ostrel");
        QVERIFY(second.AnotherIsRunning());
    }

    // Made by someone else first, or open to others, or a link: refused, and
    // the program runs unguarded instead of asking whoever listens there.
    const QByteArray elsewhere = QFile::encodeName(tmp.path()) + "/elsewhere";
    QVERIFY(::mkdir(elsewhere.constData(), 0700) == 0);
    std::vector<std::function<void()>> spoilers = {
        [&] { ::chmod(own.constData(), 0777); },
        [&] {
            ::rmdir(own.constData());
            QVERIFY(::symlink(elsewhere.constData(), own.constData()) == 0);
        },
    };
    if (::getuid() == 0)
        spoilers.push_back([&] { QVERIFY(::chown(own.constData(), 65534, 65534) == 0); });
    for (const auto& spoil : spoilers) {
        ::unlink(own.constData());
        ::rmdir(own.constData());
        QVERIFY(::mkdir(own.constData(), 0700) == 0);
        spoil();
        QVERIFY(gui::SingleInstance::ServerName("ostrel").isEmpty());
        gui::SingleInstance start("ostrel");
        QVERIFY(!start.AnotherIsRunning("/home/u/a.cnt"));
    }
    ::unlink(own.constData());
    ::rmdir(own.constData());

    // A runtime folder others may enter is not used either.
    QVERIFY(::chmod(elsewhere.constData(), 0755) == 0);
    qputenv("XDG_RUNTIME_DIR", elsewhere);
    QCOMPARE(QFileInfo(gui::SingleInstance::ServerName("ostrel")).path(), QFile::decodeName(own));
    QVERIFY(::chmod(elsewhere.constData(), 0700) == 0);
    QCOMPARE(QFileInfo(gui::SingleInstance::ServerName("ostrel")).path(), QFile::decodeName(elsewhere));

    // A private folder whose socket name is too long for a socket's address
    // is no place for it either: never a shortened name, which would be
    // another file.
    const QByteArray deep = elsewhere + '/' + QByteArray(100, 'x');
    QVERIFY(::mkdir(deep.constData(), 0700) == 0);
    qputenv("XDG_RUNTIME_DIR", deep);
    QCOMPARE(gui::SingleInstance::ServerName("ostrel"), QString());
    {
        gui::SingleInstance first("ostrel");
        QVERIFY(!first.AnotherIsRunning());
        gui::SingleInstance second("ostrel");
        QVERIFY(!second.AnotherIsRunning());
    }
    QCOMPARE(QDir(QFile::decodeName(deep)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList());

    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("TMPDIR", savedTmp);
    if (savedTmp.isEmpty())
        qunsetenv("TMPDIR");
}

void GuiTest::requestSplitOverWritesIsUnderstood() {
    gui::SingleInstance first("vokalo");
    QVERIFY(!first.AnotherIsRunning());
    QSignalSpy files(&first, &gui::SingleInstance::FileHandedOver);
    QSignalSpy shows(&first, &gui::SingleInstance::AnotherStartRequested);
    const QByteArray open = "open " + QByteArray("/tmp/набор.vce").toBase64() + '\n';
    // Each piece reaches the first copy on its own before the next is sent.
    const std::vector<std::vector<QByteArray>> requests = {
        {"sh", "ow", "\n"},
        {open.left(3), open.mid(3, 7), open.mid(10).chopped(1), "\n"},
    };
    for (const auto& pieces : requests) {
        QLocalSocket socket;
        socket.connectToServer(first.ServerName());
        QVERIFY(socket.waitForConnected(2000));
        for (const QByteArray& piece : pieces) {
            socket.write(piece);
            QVERIFY(socket.waitForBytesWritten(2000));
            QTest::qWait(30);
        }
        QTRY_VERIFY(socket.state() == QLocalSocket::UnconnectedState);
    }
    QTRY_COMPARE(files.size(), 1);
    QCOMPARE(files.at(0).at(0).toString(), QStringLiteral("/tmp/набор.vce"));
    QCOMPARE(shows.size(), 1);
}

void GuiTest::misbehavingPeersAreDroppedWithoutBlockingOthers() {
    const int descriptorsBefore = OpenDescriptors();
    {
        gui::SingleInstance first("vokalo");
        QVERIFY(!first.AnotherIsRunning());
        QSignalSpy files(&first, &gui::SingleInstance::FileHandedOver);
        QSignalSpy shows(&first, &gui::SingleInstance::AnotherStartRequested);
        // One that says nothing, one that sends far more than any request
        // without ending its line, one that goes away in the middle of its
        // line.
        QLocalSocket silent, flooding, leaving;
        for (QLocalSocket* socket : {&silent, &flooding, &leaving}) {
            socket->connectToServer(first.ServerName());
            QVERIFY(socket->waitForConnected(2000));
        }
        qint64 flooded = 0;
        connect(&flooding, &QLocalSocket::bytesWritten, [&flooded](qint64 bytes) { flooded += bytes; });
        const qint64 flood = 4 << 20;
        flooding.write(QByteArray(flood, 'A'));
        leaving.write("open " + QByteArray("/tmp/a.vce").toBase64());
        QVERIFY(leaving.waitForBytesWritten(2000));
        leaving.disconnectFromServer();
        // The flood is cut off once it is longer than any request could be.
        QTRY_VERIFY_WITH_TIMEOUT(flooding.state() == QLocalSocket::UnconnectedState, 10000);
        QVERIFY2(flooded < flood, qPrintable(QString::number(flooded)));

        // A later start is answered all the same.
        gui::SingleInstance second("vokalo");
        QVERIFY(second.AnotherIsRunning("/tmp/b.vce"));
        QTRY_COMPARE(files.size(), 1);
        QCOMPARE(files.at(0).at(0).toString(), QStringLiteral("/tmp/b.vce"));

        // The silent one is given up after a while.
        QTRY_VERIFY_WITH_TIMEOUT(silent.state() == QLocalSocket::UnconnectedState, 10000);
        QCOMPARE(files.size(), 1);
        QCOMPARE(shows.size(), 0);
    }
    // Nothing is left open once the copy has stopped.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(OpenDescriptors(), descriptorsBefore);
}

void GuiTest::leftBehindSocketIsTakenOverLiveOneIsNot() {
    const QString name = gui::SingleInstance::ServerName("ostrel");
    const mode_t savedMask = ::umask(0);

    // A copy that ended abnormally left its socket file: nobody listens, the
    // next start takes the name over, and the file is this user's alone
    // whatever the umask.
    for (mode_t mask : {mode_t(0), mode_t(0277)}) {
        const int dead = BoundSocket(name, false);
        QVERIFY(dead >= 0);
        ::close(dead);
        QVERIFY(Inode(name) != 0);
        ::umask(mask);
        gui::SingleInstance first("ostrel");
        QVERIFY(!first.AnotherIsRunning());
        ::umask(0);
        struct stat st {};
        QVERIFY(::lstat(QFile::encodeName(name).constData(), &st) == 0);
        QCOMPARE(st.st_mode, mode_t(S_IFSOCK | 0700));
        gui::SingleInstance second("ostrel");
        QVERIFY(second.AnotherIsRunning());
    }
    ::umask(savedMask);
    QVERIFY(!QFileInfo::exists(name));

    // A copy that listens is asked, and its socket stays.
    const int live = BoundSocket(name, true);
    QVERIFY(live >= 0);
    const ino_t its = Inode(name);
    QByteArray asked;
    std::thread running([live, &asked] {
        pollfd waiting{live, POLLIN, 0};
        if (::poll(&waiting, 1, 5000) != 1)
            return;
        const int fd = ::accept4(live, nullptr, nullptr, SOCK_CLOEXEC);
        char bytes[64];
        ssize_t n = 0;
        while (!asked.endsWith('\n') && (n = ::read(fd, bytes, sizeof bytes)) > 0)
            asked.append(bytes, n);
        ::close(fd);
    });
    {
        gui::SingleInstance start("ostrel");
        QVERIFY(start.AnotherIsRunning());
    }
    running.join();
    QCOMPARE(asked, QByteArray("show\n"));
    QCOMPARE(Inode(name), its);

    // The first copy's socket was removed and another copy now listens under
    // the name: the first one's stop leaves that socket alone.
    ::close(live);
    ::unlink(QFile::encodeName(name).constData());
    gui::SingleInstance first("ostrel");
    QVERIFY(!first.AnotherIsRunning());
    ::unlink(QFile::encodeName(name).constData());
    gui::SingleInstance other("ostrel");
    QVERIFY(!other.AnotherIsRunning());
    first.Stop();
    gui::SingleInstance later("ostrel");
    QVERIFY(later.AnotherIsRunning());
}

void GuiTest::fileArgument_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("path"); // relative to the current folder
    QTest::addColumn<bool>("message");

    QTest::newRow("none") << QStringList{"vokalo"} << QString() << false;
    QTest::newRow("relative") << QStringList{"vokalo", "наборы/склад.vce"} << "наборы/склад.vce" << false;
    QTest::newRow("absolute") << QStringList{"vokalo", "/srv/a.vce"} << "/srv/a.vce" << false;
    QTest::newRow("dotted") << QStringList{"vokalo", "./x/../a b.vce"} << "a b.vce" << false;
    QTest::newRow("after --") << QStringList{"vokalo", "--", "-dash.vce"} << "-dash.vce" << false;
    QTest::newRow("bare dash is a name") << QStringList{"vokalo", "-"} << "-" << false;
    QTest::newRow("option") << QStringList{"vokalo", "--help"} << QString() << true;
    QTest::newRow("option and file") << QStringList{"vokalo", "a.vce", "-x"} << QString() << true;
    QTest::newRow("two files") << QStringList{"vokalo", "a.vce", "b.vce"} << QString() << true;
    QTest::newRow("empty name") << QStringList{"vokalo", ""} << QString() << true;
}

void GuiTest::fileArgument() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, path);
    QFETCH(bool, message);
    const gui::FileArgument file = gui::PickFileArgument(arguments);
    QCOMPARE(file.path, path.isEmpty() ? QString() : QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    QCOMPARE(!file.message.isEmpty(), message);
    if (message)
        QVERIFY2(file.message.startsWith("vokalo: "), qPrintable(file.message));
}

void GuiTest::desktopStartOption_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QString>("path"); // relative to the current folder
    QTest::addColumn<bool>("message");

    QTest::newRow("terminal") << QStringList{"ostrel", "a.cnt"} << false << "a.cnt" << false;
    QTest::newRow("menu") << QStringList{"ostrel", "--desktop-start"} << true << QString() << false;
    QTest::newRow("file manager") << QStringList{"ostrel", "--desktop-start", "a.cnt"} << true << "a.cnt"
                                  << false;
    QTest::newRow("after the file") << QStringList{"ostrel", "a.cnt", "--desktop-start"} << true << "a.cnt"
                                    << false;
    QTest::newRow("after -- a name") << QStringList{"ostrel", "--", "--desktop-start"} << false
                                     << "--desktop-start" << false;
    QTest::newRow("with a bad option")
        << QStringList{"ostrel", "--desktop-start", "-x"} << true << QString() << true;
}

// The option the menu entries give marks a desktop start and is never taken
// for a file; the working folder follows it as it follows the variable.
void GuiTest::desktopStartOption() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, desktop);
    QFETCH(QString, path);
    QFETCH(bool, message);
    const gui::FileArgument file = gui::PickFileArgument(arguments);
    QCOMPARE(file.desktopStart, desktop);
    QCOMPARE(file.path, path.isEmpty() ? QString() : QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    QCOMPARE(!file.message.isEmpty(), message);

    QTemporaryDir data, start;
    const QString startedIn = QDir::currentPath();
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    qunsetenv(gui::kDesktopStartVariable);
    QVERIFY(QDir::setCurrent(start.path()));
    QVERIFY(gui::EnterWorkingFolder("ostrel", file.desktopStart));
    const QString expected = desktop ? data.path() + "/gkt4100/ostrel" : start.path();
    QCOMPARE(QDir::currentPath(), QFileInfo(expected).canonicalFilePath());
    qunsetenv("XDG_DATA_HOME");
    QVERIFY(QDir::setCurrent(startedIn));
}

void GuiTest::fileNamesAreBytes() {
    // Every name comes back byte for byte, UTF-8 or not.
    const QByteArray names[] = {
        "plain.cnt",
        "набор склада.cnt",
        "\xcd\xe0\xe1\xee\xf0 1.cnt", // cp1251
        "\xff\xfe\x80",
        "\xed\xa0\x80.vce", // an encoded surrogate is no valid UTF-8
        "\xc0\xaf overlong",
        "\xf0\x9f\x98\x80 \xf0\x9f\x98",
        "\xc3",
    };
    for (const QByteArray& name : names)
        QCOMPARE(gui::FileNameBytes(gui::FileNameFromBytes(name)), name);
    QCOMPARE(gui::FileNameFromBytes("набор.cnt"), QStringLiteral("набор.cnt"));

    // Through the start argument.
    const char* argv[] = {"ostrel", "\xcd\xe0\xe1\xee\xf0.cnt"};
    const gui::FileArgument file = gui::PickFileArgument(gui::ArgumentsFromBytes(2, argv));
    QVERIFY(file.message.isEmpty());
    QCOMPARE(gui::FileNameBytes(file.path),
             QFile::encodeName(QDir::currentPath()) + "/\xcd\xe0\xe1\xee\xf0.cnt");

    // And handed to a running copy.
    gui::SingleInstance first("vokalo");
    QVERIFY(!first.AnotherIsRunning());
    QSignalSpy files(&first, &gui::SingleInstance::FileHandedOver);
    gui::SingleInstance second("vokalo");
    QVERIFY(second.AnotherIsRunning(gui::FileNameFromBytes("/tmp/\xcd\xe0\xe1\xee\xf0.vce")));
    QTRY_COMPARE(files.size(), 1);
    QCOMPARE(gui::FileNameBytes(files.takeFirst().at(0).toString()),
             QByteArray("/tmp/\xcd\xe0\xe1\xee\xf0.vce"));
}

void GuiTest::desktopStartEntersThePrivateWorkingFolder() {
    QTemporaryDir data, start;
    const QString startedIn = QDir::currentPath();
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QVERIFY(QDir::setCurrent(start.path()));
    const QString folder = data.path() + "/gkt4100/vokalo";
    QCOMPARE(gui::WorkingFolder("vokalo"), folder);

    // From a terminal: the current folder stays, nothing is made.
    qunsetenv(gui::kDesktopStartVariable);
    QVERIFY(gui::EnterWorkingFolder("vokalo"));
    QCOMPARE(QDir::currentPath(), QFileInfo(start.path()).canonicalFilePath());
    QVERIFY(!QFileInfo::exists(folder));

    // From the desktop: made private, entered, and the mark not passed on.
    qputenv(gui::kDesktopStartVariable, "1");
    QVERIFY(gui::EnterWorkingFolder("vokalo"));
    QCOMPARE(QDir::currentPath(), QFileInfo(folder).canonicalFilePath());
    QVERIFY(qgetenv(gui::kDesktopStartVariable).isEmpty());
    for (const QString& f : {data.path() + "/gkt4100", folder}) {
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(f).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
    }
    // A second start finds the folder and its files as they were.
    QFile kept(folder + "/vkl.cfg");
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.close();
    QVERIFY(QDir::setCurrent(start.path()));
    qputenv(gui::kDesktopStartVariable, "1");
    QVERIFY(gui::EnterWorkingFolder("vokalo"));
    QVERIFY(QFileInfo::exists("vkl.cfg"));

    // A folder that cannot be made: told, and the current folder kept.
    QVERIFY(QDir::setCurrent(start.path()));
    QFile blocker(start.path() + "/file");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker.fileName()));
    qputenv(gui::kDesktopStartVariable, "1");
    QVERIFY(!gui::EnterWorkingFolder("vokalo"));
    QCOMPARE(QDir::currentPath(), QFileInfo(start.path()).canonicalFilePath());

    qunsetenv("XDG_DATA_HOME");
    QVERIFY(QDir::setCurrent(startedIn));
}

void GuiTest::handedWorkWaitsForModalDialogs() {
    QMainWindow window;
    window.show();
    int runs = 0;
    gui::RunWhenNoModalDialog(&window, [&runs] { ++runs; });
    QCOMPARE(runs, 1);
    QDialog dialog(&window);
    dialog.setModal(true);
    dialog.show();
    gui::RunWhenNoModalDialog(&window, [&runs] { ++runs; });
    QTest::qWait(500);
    QCOMPARE(runs, 1);
    dialog.hide();
    QTRY_COMPARE(runs, 2);
    // Nothing runs for a context that is gone.
    auto* context = new QObject;
    dialog.show();
    gui::RunWhenNoModalDialog(context, [&runs] { ++runs; });
    delete context;
    dialog.hide();
    QTest::qWait(500);
    QCOMPARE(runs, 2);
}

void GuiTest::linkLabelsOpenTheirAddress() {
    QDesktopServices::setUrlHandler("http", this, "openUrl");
    openedUrls.clear();
    const QUrl url("http://www.gsm-kontrol.example.com");
    gui::LinkLabel link(url.toString(), url);
    link.resize(200, 20);
    link.show();
    QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(link.font().underline());
    QCOMPARE(link.palette().color(QPalette::WindowText), QColor(Qt::blue));
    QSignalSpy clicks(&link, &gui::ClickLabel::clicked);
    QTest::mouseClick(&link, Qt::RightButton);
    QCOMPARE(clicks.size(), 0);
    // Released outside the label: no click.
    QTest::mousePress(&link, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&link, Qt::LeftButton, {}, QPoint(500, 5));
    QCOMPARE(clicks.size(), 0);
    QTest::mouseClick(&link, Qt::LeftButton);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(openedUrls, QList<QUrl>({url}));
    QDesktopServices::unsetUrlHandler("http");
}

void GuiTest::filePanelKeepsTheFileName() {
    QMainWindow window;
    gui::StatusPanels panels(&window, {{220, Qt::AlignLeft, true}, {0, Qt::AlignLeft}});
    window.resize(400, 200);
    window.show();
    const QString path = "/home/installer/Конфигурации/Северный район/склад 12/ворота-7.cnt";
    panels.SetText(0, path);
    panels.SetText(1, "x");
    QCOMPARE(panels.Text(0), path);
    const QString shown = panels.Panel(0)->ShownText();
    QVERIFY2(shown.endsWith("ворота-7.cnt") && shown.startsWith("/ho") && shown.contains(QChar(0x2026)),
             qPrintable(shown));
    QCOMPARE(panels.Panel(0)->toolTip(), path);
    QCOMPARE(panels.Panel(1)->toolTip(), QStringLiteral("x"));
    // A status message leaves the panels on display.
    window.statusBar()->showMessage("hint");
    QVERIFY(panels.Panel(0)->isVisible() && panels.Panel(1)->isVisible());
}

// The panels keep their widths: the port panel names the port by its device
// (a stable link by the terminal behind it), a long state text is cut at its
// end, and each panel's whole text is its tool tip.
void GuiTest::panelsShowShortPortNamesAndWholeTextsAsToolTips() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    QTemporaryDir dir;
    const QString link = dir.filePath("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    QVERIFY(QFile::link(slave, link));

    QMainWindow window;
    gui::StatusPanels panels(
        &window,
        {{220, Qt::AlignLeft, true}, {60, Qt::AlignHCenter}, {70, Qt::AlignHCenter}, {0, Qt::AlignLeft}});
    window.resize(500, 200);
    window.show();
    panels.SetPort(1, link.toStdString(), true);
    QCOMPARE(panels.Text(1), slave.mid(5)); // "pts/N"
    QCOMPARE(panels.Panel(1)->ShownText(), slave.mid(5));
    QCOMPARE(panels.Panel(1)->toolTip(), link);
    panels.SetPort(1, link.toStdString(), false);
    QCOMPARE(panels.Text(1), QStringLiteral("NC"));
    QCOMPARE(panels.Panel(1)->toolTip(), link);
    panels.SetPort(1, "COM2", true);
    QCOMPARE(panels.Text(1), QStringLiteral("COM2"));

    const QString state = QStringLiteral("Неверный PIN, осталось 2 попытки. ") + QString(40, QChar('x'));
    panels.SetText(3, state);
    const QString shown = panels.Panel(3)->ShownText();
    QVERIFY2(shown.startsWith(QStringLiteral("Неверный PIN")) && shown.endsWith(QChar(0x2026)),
             qPrintable(shown));
    QCOMPARE(panels.Panel(3)->toolTip(), state);
    QCOMPARE(panels.Panel(1)->width(), 60);
    ::close(master);
}

int main(int argc, char** argv) {
    // The C locale, where Qt alone would speak English.
    ::setenv("LC_ALL", "C", 1);
    ::setenv("LANG", "C", 1);
    ::unsetenv("LANGUAGE");
    QApplication app(argc, argv);
    GuiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "gui_test.moc"

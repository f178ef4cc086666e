// Window tests of the configuration programmer: the frame, start-up and
// shutdown with the working files, the file actions with their messages, the
// About dialog, one running copy per user and closing on a termination signal.

#include "configurator/abaut.h"
#include "configurator/core/captions.h"
#include "configurator/core/cntfile.h"
#include "configurator/core/eeprom.h"
#include "configurator/core/layout.h"
#include "configurator/core/modemeeprom.h"
#include "configurator/core/settingsfile.h"
#include "configurator/mainform.h"
#include "gui/picturepanel.h"
#include "gui/singleinstance.h"
#include "gui/statuspanels.h"
#include "gui/termsignals.h"
#include "gui/translations.h"
#include "simulator/simulatedport.h"
#include "tests/support/alreadyrunning.h"
#include "tests/support/configimages.h"
#include "tests/support/ostrelform.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/workfolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <signal.h>
#include <unistd.h>

namespace {

// Each window test builds a TestForm after init has made a fresh WorkFolder the current directory,
// drives it through its actions, tree selection, keys and mouse, and then checks the image, the
// status panels and the working files left in that folder. The form's dialogs are answered from
// the queues fileAnswers and buttonAnswers, and what was asked is recorded in fileRequests and
// messages; a file dialog with no queued answer counts as cancelled. The process tests instead
// start OSTREL_BINARY in temporary folders and signal it. They rely on initTestCase having pointed
// XDG_RUNTIME_DIR at a private folder, so the single-copy socket named by
// SingleInstance::ServerName lies there. kTitle is the expected window title and is also handed to
// the already-running check.
const QString kTitle = QStringLiteral("Программатор GSM контроллера GKT4100");

// The window with the user's answers standing in for the dialogs. The port
// cannot be opened unless a test lets it.
struct TestForm : testsupport::OstrelForm<> {
    TestForm() : OstrelForm(gktlink::OpenError::NoSuchPort) {}
};

using testsupport::FactoryImage;
using testsupport::OddImage;

// An unreadable or missing file gives an empty array, so a comparison against the non-empty bytes
// of an image fails rather than crashing.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate matters when a test writes shorter contents over an older file. A failed QVERIFY or
// QCOMPARE here returns only from this helper, while the calling test goes on.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Building from data and size keeps any zero bytes inside the string; building from a C string
// would stop at the first one.
QByteArray Bytes(const std::string& s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

// The exact bytes a saved .cnt file must hold for the image, so that written files are compared
// byte for byte.
QByteArray CntBytes(const config::ConfigImage& image) {
    return Bytes(config::CntFileBytes(image));
}

// The digits and signs of a masked edit, without its blanks.
QString Digits(const QLineEdit* edit) {
    return edit->text().remove(QLatin1Char(' '));
}

// The warning names the control that was not found, so a later failing QVERIFY on the null pointer
// can be traced to its object name.
template <typename W> W* Find(QObject* form, const char* name) {
    W* w = form->findChild<W*>(QString::fromLatin1(name));
    if (w == nullptr)
        qWarning("no control %s", name);
    return w;
}

} // namespace

// QtTest calls initTestCase once, then init, one test slot and cleanup in turn for each slot, so
// each test gets its own empty working folder.
class OstrelWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void frameHasTitleSizeTreeMenusToolBarAndStatusBar();
    void startInEmptyFolderWritesFactoryImageAndCom2();
    void startUsesWorkingFiles_data();
    void startUsesWorkingFiles();
    void picturePagesComeForward();
    void timer2StartsServicesOnce();
    void fileOpen_data();
    void fileOpen();
    void fileSave();
    void fileSaveReportsFailure();
    void fileNewRestoresFactoryImage();
    void undoTakesBackFactoryConfigurationAndShowsIt();
    void aboutBoxLinksKeepItOpen();
    void navigationStoresPageLeftAndShowsNew();
    void picturePagesStoreNothing();
    void pageTextsFitInTheWindow();
    void barrierUnitsFollowTheInput();
    void keyTablePreparedOnFirstVisit();
    void closingStoresPageShown();
    void fileActionsStoreOrRefillPageShown();
    void terminationSignalDismissesDialogAndCloses();
    void secondStartShowsMessageThroughFirst();
    void programEndsOnSignalsAndGuardsOneCopy();
    void treeStaysExpandedOnDoubleClick();
    void statusPanelsStayUnderHints();
    void longFileNameKeepsItsName();
    void fileDialogsStartInFolderOfFileInUse();
    void closedWindowNeverComesBack();
    void signalRacingSecondStartEndsAndSaves();

    // Receives the links the About dialog hands to the desktop.
    void openUrl(const QUrl& url) { openedUrls.append(url); }

  private:
    // Call only after init: the form reads its start-up files from the current folder and writes
    // them there again when it closes.
    std::unique_ptr<TestForm> NewForm() { return std::make_unique<TestForm>(); }
    // Absolute path inside this test's working folder; it is valid only while work is set, between
    // init and cleanup.
    QString Path(const QString& name) const { return QDir(work->path()).filePath(name); }

    // Kept for the whole run, because XDG_RUNTIME_DIR points at it for this process and for every
    // program the tests start.
    std::unique_ptr<QTemporaryDir> runtime;
    // Replaced by each init, so files written by one test are not seen by the next.
    std::unique_ptr<testsupport::WorkFolder> work;
    // Filled by openUrl while the About box test has it registered as the URL handler.
    QList<QUrl> openedUrls;
};

void OstrelWindowTest::initTestCase() {
    // A private runtime folder keeps the single-copy socket of these tests
    // apart from a copy of the program the user may be running.
    runtime = std::make_unique<QTemporaryDir>();
    // Qt's standard paths code expects the runtime folder to be owner-only (0700) and warns
    // otherwise, hence the permissions set next.
    QVERIFY(runtime->isValid());
    QFile::setPermissions(runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // QProcess children inherit this environment, so the programs started later use the same
    // private socket folder.
    qputenv("XDG_RUNTIME_DIR", runtime->path().toLocal8Bit());
    // The program started by the tests needs no display either.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before any form exists; the test case stops here if they cannot be loaded.
    QVERIFY(gui::InstallRussianTranslations());
}

void OstrelWindowTest::init() {
    work = std::make_unique<testsupport::WorkFolder>();
    // Entered must succeed, or the relative working file names used by the form would resolve
    // somewhere else.
    QVERIFY(work->Entered());
}

void OstrelWindowTest::cleanup() {
    work.reset();
}

void OstrelWindowTest::frameHasTitleSizeTreeMenusToolBarAndStatusBar() {
    auto form = NewForm();
    QCOMPARE(form->windowTitle(), kTitle);
    // Fixed size: the client area below the menu bar is 572 by 555.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QCOMPARE(form->width(), 572);
    QCOMPARE(form->height() - form->menuBar()->sizeHint().height(), 555);
    QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));

    // The tree: 30 nodes in depth-first order, all expanded.
    const QStringList captions = {"GSM контроллер GKT4100",
                                  "Общие параметры соединений",
                                  "Соединение 1",
                                  "Соединение 2",
                                  "Соединение 3",
                                  "Соединение 4",
                                  "Соединение 5",
                                  "Соединение 6",
                                  "Соединение 7",
                                  "Соединение 8",
                                  "Часы и тестовые сообщения",
                                  "Питание, индикация",
                                  "Вход [ОХРАНА]",
                                  "Входы",
                                  "Вход 1",
                                  "Вход 2",
                                  "Вход 3",
                                  "Вход 4",
                                  "Вход 5",
                                  "Вход 6",
                                  "Вход 7",
                                  "Вход 8",
                                  "Выходы",
                                  "Реле 1",
                                  "Реле 2",
                                  "Выход 1",
                                  "Выход 2",
                                  "Выход 3",
                                  "Выход 4",
                                  "Выход 5"};
    // Expected depth of each node in the same order: 0 for the root, 1 for its groups, 2 for their
    // children.
    const QList<int> levels = {0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 2,
                               2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2};
    auto* tree = form->findChild<QTreeWidget*>("TreeView1");
    QVERIFY(tree);
    QStringList seen;
    QList<int> seenLevels;
    // QTreeWidgetItemIterator walks depth-first in pre-order, the order of captions and levels
    // above. A node's level is the number of parents walked up to the root.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        seen << (*it)->text(0);
        int level = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++level;
        seenLevels << level;
        // Only nodes that have children can be expanded, so leaves are not checked.
        if ((*it)->childCount() > 0)
            QVERIFY2((*it)->isExpanded(), qPrintable((*it)->text(0)));
    }
    QCOMPARE(seen, captions);
    // The captions the differences list, the checks and the report name pages by.
    for (int i = 0; i < int(seen.size()); ++i)
        QCOMPARE(QString::fromStdString(config::PageCaption(i)), seen[i]);
    QCOMPARE(seenLevels, levels);
    // The tree is the page table's: each node has its table index and the
    // table's parent.
    int index = 0;
    // Qt::UserRole holds the page table index; the root has no parent item and is compared as -1
    // with its table entry.
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++index) {
        QCOMPARE((*it)->data(0, Qt::UserRole).toInt(), index);
        const int parent = (*it)->parent() ? (*it)->parent()->data(0, Qt::UserRole).toInt() : -1;
        QCOMPARE(parent, int(config::kPageTable[size_t(index)].parent));
    }
    // No node is selected and no page is shown when the window first appears.
    QCOMPARE(form->SelectedIndex(), -1);
    QCOMPARE(form->ShownPage(), -1);

    // Menus with their exact items.
    QStringList menuTexts;
    // Each top-level menu's title is followed by its items, with separators written as "-", giving
    // one flat list to compare.
    for (QAction* top : form->menuBar()->actions()) {
        menuTexts << top->text();
        for (QAction* item : top->menu()->actions())
            menuTexts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    QCOMPARE(menuTexts, QStringList({"Файл",
                                     "Установить стандартную конфигурацию",
                                     "Открыть файл конфигурации...",
                                     "Сохранить текущую конфигурацию в файл...",
                                     "История...",
                                     "-",
                                     "Печать...",
                                     "Сохранить отчёт...",
                                     "Экспорт номеров телефонов...",
                                     "Экспорт таблицы ключей...",
                                     "Импорт...",
                                     "-",
                                     "Закрыть          Alt+F4",
                                     "Правка",
                                     "Отменить",
                                     "Повторить",
                                     "-",
                                     "Найти...",
                                     "Настройка",
                                     "COM порт...",
                                     "Контроллер",
                                     "Программировать",
                                     "Считать конфигурацию",
                                     "Сравнить конфигурацию",
                                     "-",
                                     "Различия с контроллером...",
                                     "-",
                                     "Проверить конфигурацию",
                                     "Проверять конфигурацию перед программированием",
                                     "Сохранять конфигурацию контроллера перед программированием",
                                     "?",
                                     "О программе...",
                                     "-",
                                     "Сохранить журнал обмена..."}));
    // The Alt+F4 in the close item's text is only part of its caption; the key itself comes from
    // this separate shortcut object.
    auto* closeShortcut = form->findChild<QShortcut*>("CloseShortcut");
    QVERIFY(closeShortcut);
    QCOMPARE(closeShortcut->key(), QKeySequence(QStringLiteral("Alt+F4")));

    // Hints as tool tips only (a status tip would cover the status panels);
    // the tool bar order with its gap.
    const QList<QPair<QString, QString>> hints = {
        {"FileNew1", "Установить стандартную конфигурацию"},
        {"FileOpen1", "Открыть файл конфигурации"},
        {"FileSave1", "Сохранить текущую конфигурацию в файл"},
        {"ComPortConfig", "Настройка COM порта"},
        {"Programm", "Загрузить конфигурацию в контроллер"},
        {"ReadConf", "Считать конфигурацию контроллера"},
        {"CompareConf", "Сравнить текущую конфигурацию с конфигурацией контроллера"}};
    // The hint must be the tool tip and the status tip must stay empty. ComPortConfig is checked
    // here but is not among the tool bar buttons listed below.
    for (const auto& [name, hint] : hints) {
        auto* action = form->findChild<QAction*>(name);
        QVERIFY2(action, qPrintable(name));
        QCOMPARE(action->toolTip(), hint);
        QVERIFY(action->statusTip().isEmpty());
    }
    auto* toolBar = form->findChild<QToolBar*>("ToolBar1");
    QVERIFY(toolBar);
    QStringList buttons;
    // Every button is 25 by 25 pixels and has an icon that can be drawn at 19 by 19.
    for (QAction* a : toolBar->actions()) {
        buttons << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        if (!a->isSeparator()) {
            QCOMPARE(toolBar->widgetForAction(a)->size(), QSize(25, 25));
            QVERIFY(!a->icon().pixmap(19, 19).isNull());
        }
    }
    QCOMPARE(buttons,
             QStringList({"FileNew1", "FileOpen1", "FileSave1", "-", "Programm", "ReadConf", "CompareConf"}));

    // Four status panels.
    const int widths[] = {220, 60, 70};
    const Qt::Alignment align[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignLeft};
    for (int i = 0; i < 4; ++i) {
        auto* panel = form->statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i));
        QVERIFY(panel);
        if (i < 3)
            QCOMPARE(panel->width(), widths[i]);
        QCOMPARE(panel->alignment() & Qt::AlignHorizontal_Mask, align[i]);
    }
    // Panel 0 shows the name of the file in use; at start that is the bare working file name, not
    // a full path.
    QCOMPARE(form->StatusPanelText(0), QStringLiteral("default.cnt"));
    QCOMPARE(form->StatusPanelText(1), QStringLiteral("NC"));
    QCOMPARE(form->StatusPanelText(2), QString());
    QCOMPARE(form->StatusPanelText(3), QString());

    // The controller picture lies in front before anything is selected.
    QCOMPARE(form->FrontPanel(), form->findChild<QWidget*>("Panel10"));
}

void OstrelWindowTest::startInEmptyFolderWritesFactoryImageAndCom2() {
    {
        // The block scope ends the form before the files are read, since closing is what writes
        // them.
        auto form = NewForm();
        // In an empty folder the form starts with the factory image and port COM2.
        QVERIFY(form->Image() == FactoryImage());
        QCOMPARE(form->PortName(), std::string("COM2"));
        form->show();
        QVERIFY(form->close());
    }
    // The working configuration file holds exactly the factory image's file bytes.
    QCOMPARE(ReadAll(Path("default.cnt")), CntBytes(FactoryImage()));
    QCOMPARE(ReadAll(Path("DORIzuv.cfg")), Bytes(config::SettingsFileBytes("COM2")));
    // Nothing else is left in the folder.
    QCOMPARE(QDir(work->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void OstrelWindowTest::startUsesWorkingFiles_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("cnt");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("odd"); // the odd image was loaded, else factory defaults

    const QByteArray com5 = Bytes(config::SettingsFileBytes("COM5"));
    // The first 17 bytes of a valid COM5 file with the low bit of byte 16 flipped. The
    // configuration file still loads (odd is true), so the two working files are judged on their
    // own.
    QByteArray wrongMagic = com5.left(17);
    wrongMagic[16] = wrongMagic[16] ^ 1;
    QByteArray badPort = com5.left(17);
    // A 17-byte prefix whose byte 12 is set to 9; the row expects the form to fall back to COM2.
    badPort[12] = 9;
    QByteArray badCheck = CntBytes(OddImage());
    // Flips one bit of byte 45 of the odd image's file; together with empty settings, the row
    // expects factory defaults and COM2.
    badCheck[35 + 10] = badCheck[35 + 10] ^ 1;

    QTest::newRow("COM5 and a good file") << com5 << CntBytes(OddImage()) << "COM5" << true;
    QTest::newRow("wrong magic") << wrongMagic << CntBytes(OddImage()) << "COM2" << true;
    QTest::newRow("port byte 9") << badPort << CntBytes(OddImage()) << "COM2" << true;
    // A settings file cut to 13 bytes with no configuration file at all: both fall back, to COM2
    // and the factory image.
    QTest::newRow("13-byte settings") << com5.left(13) << QByteArray() << "COM2" << false;
    QTest::newRow("empty settings, bad check byte") << QByteArray("") << badCheck << "COM2" << false;
    // The settings are good and COM5 is kept, but a configuration file cut to 1000 bytes is
    // refused and the factory image is used.
    QTest::newRow("short configuration") << com5 << CntBytes(OddImage()).left(1000) << "COM5" << false;
    // A port name that is not of the COMn form is read back and kept as it is.
    QTest::newRow("USB adapter kept")
        << Bytes(config::SettingsFileBytes("/dev/ttyUSB0")) << QByteArray() << "/dev/ttyUSB0" << false;
}

void OstrelWindowTest::startUsesWorkingFiles() {
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, cnt);
    QFETCH(QString, port);
    QFETCH(bool, odd);
    WriteAll(Path("DORIzuv.cfg"), settings);
    // An empty cnt column means no configuration file is written, so the form finds none at start.
    if (!cnt.isEmpty())
        WriteAll(Path("default.cnt"), cnt);
    auto form = NewForm();
    QCOMPARE(QString::fromStdString(form->PortName()), port);
    QVERIFY(form->Image() == (odd ? OddImage() : FactoryImage()));
    QCOMPARE(form->StatusPanelText(0), QStringLiteral("default.cnt"));
    QVERIFY(form->close());
    // Closing writes back what is in use.
    QCOMPARE(ReadAll(Path("DORIzuv.cfg")), Bytes(config::SettingsFileBytes(port.toStdString())));
    QCOMPARE(ReadAll(Path("default.cnt")), CntBytes(odd ? OddImage() : FactoryImage()));
}

void OstrelWindowTest::picturePagesComeForward() {
    auto form = NewForm();
    form->show();
    // Nodes 13, 22 and 0 show pictures with captions instead of controls; index 0 is visited last,
    // after the other two.
    const QList<QPair<int, QString>> pictures = {{13, "Клеммы подключения датчиков"},
                                                 {22, "Клеммы подключения внешней нагрузки к реле"},
                                                 {0, "GSM контроллер GKT4100"}};
    for (const auto& [index, caption] : pictures) {
        form->SelectIndex(index);
        QCOMPARE(form->SelectedIndex(), index);
        QCOMPARE(form->ShownPage(), index);
        // The atomic mirror must follow the selection just as SelectedIndex and ShownPage do.
        QCOMPARE(form->selectedIndexMirror.load(), index);
        auto* panel = qobject_cast<gui::TPicturePanel*>(form->FrontPanel());
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->Caption(), caption);
        QVERIFY(panel->Picture()->IsValid());
        auto* label = panel->findChild<QLabel*>("Caption");
        QVERIFY(label && label->font().bold());
        // The picture panel fills the whole PageArea rectangle.
        QCOMPARE(panel->geometry(), form->findChild<QWidget*>("PageArea")->rect());
    }
    // Visiting picture pages leaves the image untouched.
    QVERIFY(form->Image() == FactoryImage());
}

void OstrelWindowTest::timer2StartsServicesOnce() {
    auto form = NewForm();
    // Still 0 right after construction, so the services start from a timer and not from the
    // constructor.
    QCOMPARE(form->servicesStarted, 0);
    // QTRY_COMPARE runs the event loop until the timer has fired, up to its default timeout.
    QTRY_COMPARE(form->servicesStarted, 1);
    // A further 250 ms of events shows the timer does not start the services a second time.
    QTest::qWait(250);
    QCOMPARE(form->servicesStarted, 1);
}

void OstrelWindowTest::fileOpen_data() {
    QTest::addColumn<QByteArray>("contents"); // empty: no such file
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("message"); // empty: none

    QByteArray wrongHeader = CntBytes(OddImage());
    // The row expects the form to refuse this header with the same message as a missing file.
    wrongHeader[33] = '1'; // another version number
    QByteArray badCheck = CntBytes(OddImage());
    badCheck[806 + 3] = badCheck[806 + 3] ^ 0x10; // names block
    const QString cannot = QStringLiteral("Невозможно открыть файл");

    // Each row gives the file's contents, whether the user cancels the dialog, and the message
    // expected.
    QTest::newRow("cancelled") << CntBytes(OddImage()) << true << QString();
    QTest::newRow("loaded") << CntBytes(OddImage()) << false << QString();
    // Trailing bytes after a complete configuration do not stop it from loading.
    QTest::newRow("longer file loads") << CntBytes(OddImage()) + "tail" << false << QString();
    QTest::newRow("missing file") << QByteArray() << false << cannot;
    QTest::newRow("wrong header") << wrongHeader << false << cannot;
    // A file cut to its first 1062 bytes is refused with the same message as a missing file.
    QTest::newRow("short file") << CntBytes(OddImage()).left(1062) << false << cannot;
    // A bad check byte gives its own message, not the one for a file that cannot be opened.
    QTest::newRow("check byte") << badCheck << false << QStringLiteral("Неизвестный формат файла");
}

void OstrelWindowTest::fileOpen() {
    QFETCH(QByteArray, contents);
    QFETCH(bool, cancel);
    QFETCH(QString, message);
    const QString name = Path("saved/one.cnt");
    // The file lives in a subfolder so that its full path, as shown in panel 0, differs from the
    // bare working file name.
    QDir().mkpath(Path("saved"));
    if (!contents.isEmpty())
        WriteAll(name, contents);
    auto form = NewForm();
    // An empty string answers the file dialog as cancelled.
    form->dialogs.fileAnswers << (cancel ? QString() : name);
    form->findChild<QAction*>("FileOpen1")->trigger();
    // The open dialog is asked for exactly once, whether the user then picks a file or cancels.
    QCOMPARE(form->dialogs.OpenRequests(), 1);
    // The image changes only when the user chose a file and no error message was shown.
    const bool loaded = !cancel && message.isEmpty();
    if (message.isEmpty()) {
        QVERIFY(form->dialogs.messages.isEmpty());
    } else {
        QCOMPARE(form->dialogs.messages.size(), 1);
        QCOMPARE(form->dialogs.messages[0].caption, QStringLiteral("Открытие файла конфигурации"));
        QCOMPARE(form->dialogs.messages[0].text, message);
        QCOMPARE(form->dialogs.messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    // A failed or cancelled open changes neither the image nor the file name.
    QVERIFY(form->Image() == (loaded ? OddImage() : FactoryImage()));
    // After a successful open, panel 0 shows the full path that was chosen.
    QCOMPARE(form->StatusPanelText(0), loaded ? name : QStringLiteral("default.cnt"));
}

void OstrelWindowTest::fileSave() {
    auto form = NewForm();
    // Puts the odd image in place as if it had been opened, without going through the file dialog.
    form->Document().Replace(OddImage(), config::ChangeKind::Open);
    const QString name = Path("out.cnt");

    // Cancelled: nothing written; the dialog was offered the file in use.
    form->findChild<QAction*>("FileSave1")->trigger();
    // With no queued answer the dialog counts as cancelled; it was offered the bare working file
    // name.
    QCOMPARE(form->dialogs.fileRequests.last().proposedName, QStringLiteral("default.cnt"));
    QVERIFY(!QFileInfo::exists(name));

    // A new file is written without a question and becomes the file in use.
    form->dialogs.fileAnswers << name;
    form->findChild<QAction*>("FileSave1")->trigger();
    QVERIFY(form->dialogs.messages.isEmpty());
    // A new file gets no replace question, and its bytes are those of the image in use.
    QCOMPARE(ReadAll(name), CntBytes(OddImage()));
    QCOMPARE(form->StatusPanelText(0), name);

    // Over an existing file: the question; No leaves the file as it was.
    form->Document().Replace(FactoryImage(), config::ChangeKind::Open);
    form->dialogs.fileAnswers << name;
    // The queued button answers the replace question that follows the file dialog.
    form->dialogs.buttonAnswers << QMessageBox::No;
    form->findChild<QAction*>("FileSave1")->trigger();
    QCOMPARE(form->dialogs.fileRequests.last().proposedName, name);
    QCOMPARE(form->dialogs.messages.size(), 1);
    QCOMPARE(form->dialogs.messages[0].caption, QStringLiteral("Сохранение конфигурации"));
    QCOMPARE(form->dialogs.messages[0].text, QStringLiteral("Файл уже существует, заменить?"));
    QCOMPARE(form->dialogs.messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(ReadAll(name), CntBytes(OddImage()));

    // Yes replaces it.
    form->dialogs.fileAnswers << name;
    form->dialogs.buttonAnswers << QMessageBox::Yes;
    form->findChild<QAction*>("FileSave1")->trigger();
    // Messages add up over the whole test: the count is 2 because both replace questions are still
    // on the list.
    QCOMPARE(form->dialogs.messages.size(), 2);
    QCOMPARE(ReadAll(name), CntBytes(FactoryImage()));
    QCOMPARE(form->StatusPanelText(0), name);
}

void OstrelWindowTest::fileSaveReportsFailure() {
    auto form = NewForm();
    // The folder does not exist, so the write fails and an error message is expected.
    form->dialogs.fileAnswers << Path("no such folder/x.cnt");
    form->findChild<QAction*>("FileSave1")->trigger();
    QCOMPARE(form->dialogs.messages.size(), 1);
    QCOMPARE(form->dialogs.messages[0].caption, QStringLiteral("Сохранение конфигурации"));
    QCOMPARE(form->dialogs.messages[0].text, QStringLiteral("Невозможно сохранить файл"));
    QCOMPARE(form->dialogs.messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // After a failed save, the file in use is still the working file.
    QCOMPARE(form->StatusPanelText(0), QStringLiteral("default.cnt"));

    // A write-protected file is not replaced and keeps its contents.
    if (::geteuid() == 0)
        return; // permissions do not bind the superuser
    const QString locked = Path("locked.cnt");
    WriteAll(locked, "keep");
    // Read-only for the owner, so the replace below must fail even though the user answers Yes.
    QFile::setPermissions(locked, QFile::ReadOwner);
    form->dialogs.fileAnswers << locked;
    form->dialogs.buttonAnswers << QMessageBox::Yes;
    form->findChild<QAction*>("FileSave1")->trigger();
    // Three messages in all: the earlier failure, the replace question, and the new failure.
    QCOMPARE(form->dialogs.messages.size(), 3);
    QCOMPARE(form->dialogs.messages[1].text, QStringLiteral("Файл уже существует, заменить?"));
    QCOMPARE(form->dialogs.messages[2].text, QStringLiteral("Невозможно сохранить файл"));
    QCOMPARE(ReadAll(locked), QByteArray("keep"));
    QCOMPARE(form->StatusPanelText(0), QStringLiteral("default.cnt"));
}

void OstrelWindowTest::fileNewRestoresFactoryImage() {
    const QString name = Path("odd.cnt");
    WriteAll(name, CntBytes(OddImage()));
    auto form = NewForm();
    form->dialogs.fileAnswers << name;
    form->findChild<QAction*>("FileOpen1")->trigger();
    QCOMPARE(form->StatusPanelText(0), name);
    form->findChild<QAction*>("FileNew1")->trigger();
    // Setting the standard configuration asks no question and shows no message.
    QVERIFY(form->dialogs.messages.isEmpty());
    // The factory values over the loaded image; bytes no default covers stay.
    config::ConfigImage expected = OddImage();
    // The expected image is the loaded one with SetDefaultsAll written over it.
    config::SetDefaultsAll(expected);
    QVERIFY(form->Image() == expected);
    // The defaults must really change something, or the comparison above would prove nothing.
    QVERIFY(!(form->Image() == OddImage()));
    // After a new configuration, the file in use goes back to the working file name.
    QCOMPARE(form->StatusPanelText(0), QStringLiteral("default.cnt"));
}

void OstrelWindowTest::undoTakesBackFactoryConfigurationAndShowsIt() {
    const QString name = Path("odd.cnt");
    WriteAll(name, CntBytes(OddImage()));
    auto form = NewForm();
    form->dialogs.fileAnswers << name;
    form->findChild<QAction*>("FileOpen1")->trigger();
    QVERIFY(form->Image() == OddImage());
    auto* undo = form->findChild<QAction*>("EditUndo");
    auto* redo = form->findChild<QAction*>("EditRedo");
    QVERIFY(undo && redo);
    // After one open there is a step to undo and nothing to redo.
    QVERIFY(undo->isEnabled() && !redo->isEnabled());
    form->show();
    // The window must be shown and active for the Ctrl+Z key clicks to reach its shortcuts.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // The first connection's page: its telephone number is the file's.
    form->SelectIndex(2);
    auto* phone = Find<QLineEdit>(form.get(), "MaskEditPhone");
    QVERIFY(phone);
    const QString loaded = phone->text();

    form->findChild<QAction*>("FileNew1")->trigger();
    // The factory image's bytes, kept to check the redo below.
    const QByteArray factory = CntBytes(form->Image());
    QVERIFY(factory != CntBytes(OddImage()));
    const QString shownFactory = phone->text();
    QVERIFY(shownFactory != loaded);

    // Ctrl+Z undoes setting the standard configuration: the image is back to the odd one and the
    // page shown is refilled with it.
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(CntBytes(form->Image()), CntBytes(OddImage()));
    QCOMPARE(phone->text(), loaded);
    QVERIFY(redo->isEnabled());
    // Leaving the page stores nothing new: the step undone can be made again.
    form->SelectIndex(0);
    // Ctrl+Shift+Z redoes the step that was undone.
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(CntBytes(form->Image()), factory);
    // Back to the file opened, then to what the window started with.
    undo->trigger();
    undo->trigger();
    QVERIFY(!undo->isEnabled());
    QVERIFY(form->dialogs.messages.isEmpty());
}

void OstrelWindowTest::aboutBoxLinksKeepItOpen() {
    // The handlers send http and mailto links to openUrl, which is found by name and so has to be
    // declared as a slot.
    QDesktopServices::setUrlHandler("http", this, "openUrl");
    QDesktopServices::setUrlHandler("mailto", this, "openUrl");
    // Cleared so that only the links clicked in this test are counted.
    openedUrls.clear();
    {
        ostrel::TAboutBox box;
        QCOMPARE(box.windowTitle(), QStringLiteral("О программе"));
        QCOMPARE(box.size(), QSize(338, 205));
        QCOMPARE(box.findChild<QLabel*>("Label1")->text(),
                 QStringLiteral("Программатор GSM контроллера GKT4100 - Q/N/WT"));
        QCOMPARE(box.findChild<QLabel*>("Label3")->text(),
                 QStringLiteral("Версия 1.4.1   FW QN.01.03 / 02.03 / WT.01.00"));
        QVERIFY(box.findChild<QLabel*>("Label5")->text().startsWith("E-mail: "));
        QVERIFY(box.findChild<gui::TPicture*>("ProgramIcon"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // Clicking the two link labels hands one web page link and one mail link to the desktop,
        // and the box stays open.
        QTest::mouseClick(box.findChild<QLabel*>("Label4"), Qt::LeftButton);
        QTest::mouseClick(box.findChild<QLabel*>("Label5"), Qt::LeftButton);
        QVERIFY(box.isVisible());
        QCOMPARE(openedUrls.size(), 2);
        QCOMPARE(openedUrls[0], ostrel::TAboutBox::WebPage());
        QCOMPARE(openedUrls[1].scheme(), QStringLiteral("mailto"));
        // The mail link carries the subject as a query item, compared here after decoding.
        QCOMPARE(QUrlQuery(openedUrls[1]).queryItemValue("subject", QUrl::FullyDecoded),
                 QStringLiteral("GSM контроллер GKT4100"));
        auto* ok = box.findChild<QPushButton*>("OKButton");
        // OK is the default button, so Enter closes the box below.
        QVERIFY(ok->isDefault());
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), int(QDialog::Accepted));
    }
    // Removed again so that later tests do not call into this object through the desktop services.
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("mailto");

    // The action shows it modally; Enter closes it.
    auto form = NewForm();
    bool seen = false;
    // trigger() blocks in the modal box's event loop, and this zero-delay timer runs inside that
    // loop, finds the box and presses Return on it.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<ostrel::TAboutBox*>(QApplication::activeModalWidget());
        seen = box != nullptr;
        if (box)
            QTest::keyClick(box, Qt::Key_Return);
    });
    form->findChild<QAction*>("Abaut")->trigger();
    // seen shows the box was the active modal widget, and returning from trigger shows that Return
    // closed it.
    QVERIFY(seen);
}

void OstrelWindowTest::navigationStoresPageLeftAndShowsNew() {
    auto form = NewForm();
    form->show();
    // The page panels already exist once the window has been built and shown.
    QVERIFY(form->Pages().PanelFor(1) != nullptr);
    // Connection 3 is left for connection 4: stored from the shared panel
    // before the panel is filled again.
    form->SelectIndex(4);
    // Node 4 is "Соединение 3", whose phone number is connection index 2 (node minus 2).
    QCOMPARE(form->FrontPanel(), form->Pages().PanelFor(4));
    QVERIFY(form->FrontPanel()->isVisible());
    auto* phone = Find<QLineEdit>(form.get(), "MaskEditPhone");
    QVERIFY(phone);
    // The edit is shared by all connection pages, so this text belongs to node 4 only until the
    // page is left.
    phone->setText("+79161234567");
    form->SelectIndex(5);
    QCOMPARE(form->FrontPanel(), form->Pages().PanelFor(5));
    // Leaving node 4 stored "+79161234567" into connection 2 before node 5 refilled the panel from
    // connection 3, whose value is "+7".
    QCOMPARE(Modemeeprom::GetPhone(form->Image().connections, 2), std::string("+79161234567"));
    QCOMPARE(Digits(phone), QStringLiteral("+7"));
    QCOMPARE(Modemeeprom::GetPhone(form->Image().connections, 3), std::string("+7"));
    form->SelectIndex(4);
    // Coming back refills the shared panel with what was stored for connection 2.
    QCOMPARE(Digits(phone), QStringLiteral("+79161234567"));
    QCOMPARE(form->ShownPage(), 4);
    QCOMPARE(form->selectedIndexMirror.load(), 4);

    // Every node brings its own panel forward.
    for (int i = 0; i < ostrel::TForm1::kPageCount; ++i) {
        form->SelectIndex(i);
        QVERIFY2(form->FrontPanel() != nullptr && form->FrontPanel()->isVisible(),
                 qPrintable(QString::number(i)));
        QCOMPARE(form->FrontPanel()->geometry(), form->findChild<QWidget*>("PageArea")->rect());
    }
}

// In the window's own page area (its width is what the tree leaves), every
// caption, every list item and every control lies whole inside its page.
void OstrelWindowTest::pageTextsFitInTheWindow() {
    auto form = NewForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QStringList cut;
    for (int i = 0; i < ostrel::TForm1::kPageCount; ++i) {
        form->SelectIndex(i);
        QWidget* panel = form->FrontPanel();
        // Lets pending layout and show events run so that sizes are final before they are
        // measured.
        QCoreApplication::processEvents();
        for (QWidget* w : panel->findChildren<QWidget*>()) {
            // Controls hidden on the page, and the inner parts of combo boxes, are not measured.
            if (!w->isVisibleTo(panel) || w->parentWidget() == nullptr ||
                qobject_cast<QComboBox*>(w->parentWidget()) != nullptr)
                continue;
            const QString where =
                QStringLiteral("page %1 %2 (%3)").arg(i).arg(w->objectName(), w->metaObject()->className());
            // The control's rectangle in panel coordinates; anything that reaches past the panel
            // is reported.
            const QRect inPanel(w->mapTo(panel, QPoint(0, 0)), w->size());
            if (!panel->rect().contains(inPanel))
                cut << where + QStringLiteral(" outside the page");
            // For a non-editable list, the edit field rectangle is the room an item's text has.
            if (auto* list = qobject_cast<QComboBox*>(w); list != nullptr && !list->isEditable()) {
                QStyleOptionComboBox option;
                option.initFrom(list);
                const int room =
                    list->style()
                        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
                        .width();
                // The style draws the item a few pixels in from the field's edge.
                const int inset = 4;
                for (int item = 0; item < list->count(); ++item)
                    if (list->fontMetrics().horizontalAdvance(list->itemText(item)) + inset > room)
                        cut << where + QStringLiteral(" item \"%1\"").arg(list->itemText(item));
            } else if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr ||
                       (qobject_cast<QLabel*>(w) != nullptr && !qobject_cast<QLabel*>(w)->wordWrap() &&
                        qobject_cast<QLabel*>(w)->pixmap().isNull())) {
                if (w->sizeHint().width() > w->width())
                    cut << where +
                               QStringLiteral(" caption %1 of %2").arg(w->sizeHint().width()).arg(w->width());
            }
        }
    }
    // All findings from all pages are collected first and reported together in one message.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

void OstrelWindowTest::picturePagesStoreNothing() {
    auto form = NewForm();
    form->show();
    QVERIFY(form->Pages().PanelFor(1) != nullptr);
    // An input page left for "Входы" is stored ...
    form->SelectIndex(14);
    auto* level = Find<QComboBox>(form.get(), "ComboBoxSensActLevel");
    QVERIFY(level);
    level->setCurrentIndex(3);
    // Going to node 13 ("Входы") stores input 1's page.
    form->SelectIndex(13);
    QCOMPARE(config::Get(form->Image().settings, config::FieldId::ActiveLevel, 0), 3u);
    // ... but leaving "Входы" stores nothing, whatever the hidden panel holds.
    const config::ConfigImage before = form->Image();
    // The change is made on the panel that is now hidden, so only a wrong store could carry it
    // into the image.
    level->setCurrentIndex(5);
    // Nodes 13, 22 and 0 all show pictures, so no step here stores anything.
    form->SelectIndex(22);
    form->SelectIndex(0);
    QVERIFY(form->Image() == before);
}

void OstrelWindowTest::barrierUnitsFollowTheInput() {
    auto form = NewForm();
    form->show();
    QVERIFY(form->Pages().PanelFor(1) != nullptr);
    // Node 16 is "Вход 3".
    form->SelectIndex(16); // input 3: 5 V full scale
    auto* unit = Find<QPushButton>(form.get(), "ButtonVoltPerc");
    auto* hi = Find<QSlider>(form.get(), "TrackBarHiBarrier");
    auto* label = Find<QLabel>(form.get(), "LabelHiBarrier");
    QVERIFY(unit && hi && label);
    // The labels start in percent; one click turns them to volts.
    QCOMPARE(unit->text(), QStringLiteral("В"));
    QTest::mouseClick(unit, Qt::LeftButton);
    QCOMPARE(unit->text(), QStringLiteral("%"));
    const QLocale locale = QLocale::system();
    // Volts are the slider value times 5 over 255, written with three significant digits in the
    // system locale, for example 128 gives 2.51.
    QCOMPARE(label->text(), locale.toString(hi->value() * 5.0 / 255, 'g', 3) + QStringLiteral(" В"));
    // Input 1 keeps volts and rescales to its 15 V.
    form->SelectIndex(14);
    QCOMPARE(unit->text(), QStringLiteral("%"));
    QCOMPARE(label->text(), locale.toString(hi->value() * 15.0 / 255, 'g', 3) + QStringLiteral(" В"));
}

void OstrelWindowTest::keyTablePreparedOnFirstVisit() {
    auto form = NewForm();
    form->show();
    QVERIFY(form->Pages().PanelFor(1) != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Node 12 is "Вход [ОХРАНА]", whose page holds the key table.
    form->SelectIndex(12);
    auto* grid = Find<QTableWidget>(form.get(), "StringGrid1");
    QVERIFY(grid && grid->isVisible());
    QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Код ключа TOUCH"));
    // The first column numbers the eight rows 1 to 8.
    for (int r = 0; r < 8; ++r)
        QCOMPARE(grid->item(r, 0)->text(), QString::number(r + 1));
    // The widths follow the grid's width as laid out in the page area, also
    // when the page is shown for the first time.
    const int other = (grid->width() - 20) / 2 - 12;
    QCOMPARE(grid->columnWidth(0), 20);
    QCOMPARE(grid->columnWidth(1), other);
    QCOMPARE(grid->columnWidth(2), other);
}

void OstrelWindowTest::closingStoresPageShown() {
    {
        auto form = NewForm();
        form->show();
        QVERIFY(form->Pages().PanelFor(1) != nullptr);
        // Node 2 is the first connection, stored as connection index 0.
        form->SelectIndex(2);
        auto* phone = Find<QLineEdit>(form.get(), "MaskEditPhone");
        QVERIFY(phone);
        phone->setText("+7123456");
        // Closing stores the page shown before the working file is written.
        QVERIFY(form->close());
    }
    config::ConfigImage saved;
    // LoadConfiguration returns 0 on success; the relative name is resolved in this test's working
    // folder.
    QCOMPARE(config::LoadConfiguration(saved, "default.cnt"), 0);
    QCOMPARE(Modemeeprom::GetPhone(saved.connections, 0), std::string("+7123456"));
}

void OstrelWindowTest::fileActionsStoreOrRefillPageShown() {
    auto form = NewForm();
    form->show();
    QVERIFY(form->Pages().PanelFor(1) != nullptr);
    // Saving stores the page first, even when the user then declines to
    // replace the file.
    const QString name = Path("exists.cnt");
    // An existing file, so that saving asks whether to replace it.
    WriteAll(name, "old");
    // Node 1 holds the PIN field.
    form->SelectIndex(1);
    auto* pin = Find<QLineEdit>(form.get(), "MaskEditPIN");
    QVERIFY(pin);
    pin->setText("1234");
    form->dialogs.fileAnswers << name;
    form->dialogs.buttonAnswers << QMessageBox::No;
    form->findChild<QAction*>("FileSave1")->trigger();
    // The PIN was stored in the image although No kept the file on disk unchanged.
    QCOMPARE(Eeprom::GetPin(form->Image().settings), std::string("1234"));
    QCOMPARE(ReadAll(name), QByteArray("old"));

    // A new configuration refills the connection page shown, unstored edits
    // are dropped.
    form->SelectIndex(3);
    auto* phone = Find<QLineEdit>(form.get(), "MaskEditPhone");
    phone->setText("+7999");
    form->findChild<QAction*>("FileNew1")->trigger();
    // The standard configuration refilled the page shown, and the unstored "+7999" was dropped.
    QCOMPARE(Digits(phone), QStringLiteral("+7"));

    // An opened file is shown at once.
    config::ConfigImage other = FactoryImage();
    // Connection index 1 is the one on node 3, the page still shown.
    Modemeeprom::SetPhone(other.connections, 1, "+7555");
    WriteAll(Path("other.cnt"), CntBytes(other));
    form->dialogs.fileAnswers << Path("other.cnt");
    form->findChild<QAction*>("FileOpen1")->trigger();
    QCOMPARE(Digits(phone), QStringLiteral("+7555"));
}

void OstrelWindowTest::terminationSignalDismissesDialogAndCloses() {
    auto form = NewForm();
    // The odd image makes the saved file differ from the factory one, which proves a save took
    // place.
    form->Document().Replace(OddImage(), config::ChangeKind::Open);
    form->show();
    // Signal handling is in place only while this object lives, for the rest of the test.
    gui::TermSignals termSignals(form.get());
    // The signal arrives while a modal dialog runs its own loop.
    QDialog dialog(form.get());
    // The zero-delay timer raises SIGTERM after exec() has started the dialog's own event loop.
    QTimer::singleShot(0, this, [] { ::raise(SIGTERM); });
    // The signal's handling rejects the running dialog, so exec() returns.
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    // The window closes after the dialog's loop has ended, so this waits for it.
    QTRY_VERIFY(!form->isVisible());
    // Files are written as on a normal close: the image in use and the COM2 settings.
    QCOMPARE(ReadAll(Path("default.cnt")), CntBytes(OddImage()));
    QCOMPARE(ReadAll(Path("DORIzuv.cfg")), Bytes(config::SettingsFileBytes("COM2")));
}

void OstrelWindowTest::secondStartShowsMessageThroughFirst() {
    // This process is the first copy; the program started next is the second.
    gui::SingleInstance first(QStringLiteral("ostrel"));
    // With the private runtime folder, no other copy can already hold the name.
    QVERIFY(!first.AnotherIsRunning());
    auto form = NewForm();
    // The second start's request is routed to the form, which then shows its already-running
    // message.
    connect(&first, &gui::SingleInstance::AnotherStartRequested, form.get(),
            &ostrel::TForm1::ShowAlreadyRunning);
    form->show();

    QTemporaryDir secondDir;
    QProcess second;
    second.setWorkingDirectory(secondDir.path());
    // OSTREL_BINARY names the built program.
    second.start(OSTREL_BINARY, {});
    QVERIFY(second.waitForStarted());
    // The second copy waits for the first to take its request, so the event
    // loop must run meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // It wrote nothing.
    QVERIFY(QDir(secondDir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // The form must now show the already-running message box with the window title.
    testsupport::CheckAlreadyRunningBox(*form, kTitle);
}

void OstrelWindowTest::programEndsOnSignalsAndGuardsOneCopy() {
    QTemporaryDir firstDir, secondDir;
    // Each copy runs in a folder of its own, so its working files can be checked separately.
    auto start = [](QProcess& p, const QString& dir) {
        p.setWorkingDirectory(dir);
        p.start(OSTREL_BINARY, {});
        return p.waitForStarted();
    };
    // The socket file exists while a copy holds the single-copy name.
    const QString socket = gui::SingleInstance::ServerName(QStringLiteral("ostrel"));
    const QString firstCnt = QDir(firstDir.path()).filePath("default.cnt");
    const QString firstCfg = QDir(firstDir.path()).filePath("DORIzuv.cfg");

    QProcess first;
    QVERIFY(start(first, firstDir.path()));
    // The first copy is known to be listening once its socket file appears.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 10000);

    QProcess second;
    QVERIFY(start(second, secondDir.path()));
    // The second copy passes its request on, ends with code 0 and leaves the first one running.
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    // SIGTERM closes the window as its close box does.
    first.terminate();
    QVERIFY(first.waitForFinished(10000));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    // The first copy saved the factory image and COM2 on its way out.
    QCOMPARE(ReadAll(firstCnt), CntBytes(FactoryImage()));
    QCOMPARE(ReadAll(firstCfg), Bytes(config::SettingsFileBytes("COM2")));
    // A normal end removes the socket file.
    QVERIFY(!QFileInfo::exists(socket));

    // A copy killed outright leaves its socket behind; the next start takes it
    // over instead of believing another copy runs. SIGINT ends that one.
    QFile::remove(firstCnt);
    QProcess killed;
    QVERIFY(start(killed, firstDir.path()));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 10000);
    // SIGKILL ends the copy without saving and without removing its socket.
    killed.kill();
    QVERIFY(killed.waitForFinished(10000));
    QVERIFY(QFileInfo::exists(socket));
    QVERIFY(!QFileInfo::exists(firstCnt));

    QProcess third;
    QVERIFY(start(third, firstDir.path()));
    // After 1.5 s the third copy is still running, so it took the name over instead of handing a
    // request on and ending.
    QTest::qWait(1500);
    QCOMPARE(third.state(), QProcess::Running);
    ::kill(pid_t(third.processId()), SIGINT);
    QVERIFY(third.waitForFinished(10000));
    QCOMPARE(third.exitStatus(), QProcess::NormalExit);
    QCOMPARE(third.exitCode(), 0);
    QCOMPARE(ReadAll(firstCnt), CntBytes(FactoryImage()));
}

void OstrelWindowTest::treeStaysExpandedOnDoubleClick() {
    auto form = NewForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto* tree = form->findChild<QTreeWidget*>("TreeView1");
    QTreeWidgetItem* root = tree->topLevelItem(0);
    const QPoint at = tree->visualItemRect(root).center();
    // A double click on the root, then the Left and Minus keys, would collapse the root in a
    // default tree.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::keyClick(tree, Qt::Key_Left);
    QTest::keyClick(tree, Qt::Key_Minus);
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->childCount() > 0)
            QVERIFY2((*it)->isExpanded(), qPrintable((*it)->text(0)));
    // The last node ("Выход 5") is still on display.
    QVERIFY(tree->visualItemRect(root->child(5)->child(6)).isValid());
}

void OstrelWindowTest::statusPanelsStayUnderHints() {
    auto form = NewForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Panels 2 and 3 are filled so that all four have text to lose.
    form->SetStatusPanelText(2, "QN.01.03");
    form->SetStatusPanelText(3, "GSM: регистрация");
    QList<QLabel*> panels;
    for (int i = 0; i < 4; ++i)
        panels << form->statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i));
    // A temporary status message would hide the panels, so none may be set, and each panel must
    // still be visible with its text.
    auto unchanged = [&](const char* what) {
        QVERIFY2(form->statusBar()->currentMessage().isEmpty(), what);
        const QStringList texts = {"default.cnt", "NC", "QN.01.03", "GSM: регистрация"};
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(panels[i]->isVisible(), what);
            QCOMPARE(form->StatusPanelText(i), texts[i]);
        }
    };
    // A hovered tool button, a menu item, a control with a status tip.
    form->findChild<QAction*>("Programm")->hover();
    unchanged("action hovered");
    auto* file = form->findChild<QMenu*>("MenuFile");
    file->popup(form->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(file));
    // Making an item active in an open menu raises the same request.
    file->setActiveAction(form->findChild<QAction*>("FileOpen1"));
    unchanged("menu item");
    file->close();
    // A status tip event sent to a control travels up through its parents to the window.
    QStatusTipEvent tip(QStringLiteral("Установить PIN-код и попытаться зарегистрироваться в сети"));
    QCoreApplication::sendEvent(form->findChild<QWidget*>("PageArea"), &tip);
    unchanged("status tip of a control");
    // The four panels lie side by side in one row of equal height.
    for (int i = 1; i < 4; ++i) {
        QCOMPARE(panels[i]->y(), panels[0]->y());
        QCOMPARE(panels[i]->height(), panels[0]->height());
        QVERIFY(panels[i]->x() > panels[i - 1]->x() + panels[i - 1]->width() - 1);
        QVERIFY(panels[i]->x() <= panels[i - 1]->x() + panels[i - 1]->width() + 2);
    }
}

void OstrelWindowTest::longFileNameKeepsItsName() {
    // A deep path of long folder names, too wide for panel 0.
    const QString folder = Path("Конфигурации объектов/Северный район/склад номер 12/резерв");
    QVERIFY(QDir().mkpath(folder));
    const QString name = QDir(folder).filePath("ворота-7.cnt");
    WriteAll(name, CntBytes(OddImage()));
    auto form = NewForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->dialogs.fileAnswers << name;
    form->findChild<QAction*>("FileOpen1")->trigger();
    // The panel's text is the full path; only its display is shortened.
    QCOMPARE(form->StatusPanelText(0), name);
    auto* panel = form->statusBar()->findChild<gui::ElidedLabel*>("StatusPanel0");
    QVERIFY(panel);
    const QString shown = panel->ShownText();
    // Shortened in the middle: the start of the path and the file name stay.
    QVERIFY2(shown != name, qPrintable(shown));
    QVERIFY2(shown.endsWith("ворота-7.cnt"), qPrintable(shown));
    // The first three characters of the path are still shown.
    QVERIFY2(shown.startsWith(name.left(3)), qPrintable(shown));
    // The shortened text fits inside the panel.
    QVERIFY(panel->fontMetrics().horizontalAdvance(shown) <= panel->contentsRect().width());
    // The full path stays available as the tool tip.
    QCOMPARE(panel->toolTip(), name);
}

void OstrelWindowTest::fileDialogsStartInFolderOfFileInUse() {
    QVERIFY(QDir().mkpath(Path("objects")));
    const QString name = Path("objects/a.cnt");
    WriteAll(name, CntBytes(OddImage()));
    auto form = NewForm();
    // The first cancelled open starts in the working folder, where the file in use lies.
    form->findChild<QAction*>("FileOpen1")->trigger(); // cancelled
    form->dialogs.fileAnswers << name;
    // Opening a file in objects makes it the file in use.
    form->findChild<QAction*>("FileOpen1")->trigger();
    // The save dialog now proposes the full path of that file in its folder.
    form->findChild<QAction*>("FileSave1")->trigger(); // cancelled
    form->findChild<QAction*>("FileOpen1")->trigger(); // cancelled
    const auto& r = form->dialogs.fileRequests;
    QCOMPARE(r.size(), 4);
    // Requests 0 and 1 precede the successful open, and 2 and 3 follow it.
    QCOMPARE(QDir(r[0].folder), QDir(work->path()));
    QCOMPARE(QDir(r[1].folder), QDir(work->path()));
    QCOMPARE(QDir(r[2].folder), QDir(Path("objects")));
    QCOMPARE(r[2].proposedName, name);
    QCOMPARE(QDir(r[3].folder), QDir(Path("objects")));
    // Each open and save request uses the same .cnt filter.
    for (const auto& request : r)
        QCOMPARE(request.filter, QStringLiteral("Файлы конфигурации (*.cnt)"));
}

void OstrelWindowTest::closedWindowNeverComesBack() {
    auto form = NewForm();
    form->show();
    // The spy shows that Closed is emitted exactly once, at the close.
    QSignalSpy closed(form.get(), &ostrel::TForm1::Closed);
    QVERIFY(form->close());
    QCOMPARE(closed.size(), 1);
    QVERIFY(form->HasClosed());
    // Removed so that any later save would show up as a new file.
    QFile::remove(Path("default.cnt"));
    // Another start's request arriving after the close finds nothing to show.
    form->ShowAlreadyRunning();
    QCoreApplication::processEvents();
    QVERIFY(!form->isVisible());
    QVERIFY(form->findChild<QMessageBox*>("AlreadyRunningBox") == nullptr);
    QVERIFY(!QFileInfo::exists(Path("default.cnt")));
}

// A second start's request and SIGTERM reach the first copy together: it
// stops the first copy, starts a second one (which hands its request to the
// socket and ends), then continues the first with SIGTERM already waiting.
// Whatever order the two are served in, the first copy saves and ends.
void OstrelWindowTest::signalRacingSecondStartEndsAndSaves() {
    const QString socket = gui::SingleInstance::ServerName(QStringLiteral("ostrel"));
    // Four rounds, because the order in which the stopped copy serves the request and the signal
    // can differ from one round to the next.
    for (int round = 0; round < 4; ++round) {
        QTemporaryDir firstDir, secondDir;
        const QString firstCnt = QDir(firstDir.path()).filePath("default.cnt");
        QProcess first;
        first.setWorkingDirectory(firstDir.path());
        first.start(OSTREL_BINARY, {});
        QVERIFY(first.waitForStarted());
        // The first copy is listening once its socket file appears.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 10000);
        QTest::qWait(200);
        const pid_t pid = pid_t(first.processId());
        // SIGSTOP freezes the first copy so that nothing it receives is handled until SIGCONT.
        QCOMPARE(::kill(pid, SIGSTOP), 0);

        QProcess second;
        second.setWorkingDirectory(secondDir.path());
        second.start(OSTREL_BINARY, {});
        QVERIFY(second.waitForStarted());
        // The second copy ends by itself, although the first is frozen and cannot serve its
        // request yet.
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitCode(), 0);

        // SIGTERM stays pending while the copy is stopped; SIGCONT resumes it with the signal and
        // the request both waiting.
        QCOMPARE(::kill(pid, SIGTERM), 0);
        QCOMPARE(::kill(pid, SIGCONT), 0);
        QVERIFY2(first.waitForFinished(10000), qPrintable(QStringLiteral("round %1").arg(round)));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        // Whichever came first, the first copy saved the factory image and removed its socket.
        QCOMPARE(ReadAll(firstCnt), CntBytes(FactoryImage()));
        QVERIFY(!QFileInfo::exists(socket));
    }
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot, with
// init and cleanup around each test.
QTEST_MAIN(OstrelWindowTest)
#include "ostrel_window_test.moc"

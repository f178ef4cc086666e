// The programmer-window frame: a small window made from a table gets its
// actions, menus, shortcuts and tool bar; the open and save flows call the
// window's functions and refuse a bad file without touching its data; the
// window closes once.

#include "gui/programwindow.h"
#include "tests/support/scripteddialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// A window of the frame over a file kind of its own: "TST" and the data.
class SmallWindow : public gui::ProgramWindow {
    Q_OBJECT
  public:
    // Starts with a value the open tests expect to survive any refused file; Load replaces it only
    // after the file both opens and starts with "TST".
    QString data = QStringLiteral("прежнее");
    // Counts runs of the Mark action; the table test expects 1 after trigger() and 2 after the
    // tool button's click.
    int marks = 0;
    // Counts calls to SaveWorkingFiles; the close test expects exactly one across a refused close
    // and two accepted ones.
    int saves = 0;
    bool ready = true;
    // Filled by BuildFrame through the &mark pointer in the Mark row, so the test can compare it
    // with Action("Mark").
    QAction* mark = nullptr;
    // Counts paint events so the work queued with AfterFirstPaint can record whether a paint came
    // before it.
    int paints = 0;
    using gui::ProgramWindow::AfterFirstPaint;

    // Builds the frame, the status panels and the file flow before setting panel 0, the first of
    // the two panels made below; its "work.tst" is the name the tests expect to remain when an
    // open or save fails, and the one offered in the save dialog.
    explicit SmallWindow(gui::UserDialogs& dialogs) : gui::ProgramWindow(dialogs, nullptr) {
        // In the tools list the empty entry becomes the tool bar's separator, and the Mark entry
        // with true and its own tip becomes a text button 150 x 25, while Open gets a 25 x 25 icon
        // button.
        BuildFrame(
            {.title = QStringLiteral("Малое окно"),
             .icon = QString(),
             .actions = {{"Open", QStringLiteral("Открыть..."), QStringLiteral("Открыть файл"), QString(),
                          [this] { FileOpen1Execute(); }, nullptr, QKeySequence(Qt::CTRL | Qt::Key_O)},
                         {"Save", QStringLiteral("Сохранить..."), QString(), QString(),
                          [this] { FileSave1Execute(); }},
                         {"Mark", QStringLiteral("Отметка"), QStringLiteral("Отметить"), QString(),
                          [this] { ++marks; }, &mark, QKeySequence(Qt::CTRL | Qt::Key_M), true},
                         {"Quit", QStringLiteral("Закрыть"), QString(), QString(), [this] { close(); }}},
             .menus = {{"MenuFile", QStringLiteral("Файл"), {"Open", "Save", "-", "Quit"}},
                       {"MenuHelp", QStringLiteral("?"), {"Mark"}}},
             .tools = {{"Open", "OpenButton"},
                       {},
                       {"Mark", "MarkButton", true, QStringLiteral("Своя подсказка")}}});
        BuildStatusPanels({{200, Qt::AlignLeft, true}, {0, Qt::AlignLeft}}, false);
        // load returns an empty string on success or the message to show; save returns false on
        // failure. With defaultSuffix a chosen name "saved" is written as "saved.tst", and the two
        // captions head both the file dialogs and their messages.
        SetFileFlow({.filter = QStringLiteral("Файлы (*.tst)"),
                     .openCaption = QStringLiteral("Открытие"),
                     .saveCaption = QStringLiteral("Сохранение"),
                     .kind = QStringLiteral("tst"),
                     .load = [this](const QString& path) { return Load(path); },
                     .save = [this](const QString& path) { return Save(path); },
                     .absolutePaths = true,
                     .defaultSuffix = QStringLiteral("tst")});
        SetStatusPanelText(0, QStringLiteral("work.tst"));
    }

  protected:
    bool ReadyToClose() override { return ready; }
    // Counts first, then hands the event to the frame so its own painting, and whatever it does
    // after a paint, still runs.
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        gui::ProgramWindow::paintEvent(event);
    }
    void SaveWorkingFiles() override { ++saves; }

  private:
    // The program's own messages for a file it cannot load.
    QString Load(const QString& path) {
        QFile file(path);
        // A missing file fails here and yields the first message, with data not yet touched.
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("Невозможно открыть файл");
        const QByteArray bytes = file.readAll();
        // A file that opens but lacks the "TST" prefix, such as "XYZчужое", is refused with the
        // second message.
        if (!bytes.startsWith("TST"))
            return QStringLiteral("Неизвестный формат файла");
        // Keeps everything after the three-byte prefix: "TSTновое" gives "новое".
        data = QString::fromUtf8(bytes.mid(3));
        return QString();
    }
    bool Save(const QString& path) {
        QFile file(path);
        // A path inside a folder that does not exist fails to open, which the save test expects to
        // be shown as "Невозможно сохранить файл".
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("TST" + data.toUtf8());
        return true;
    }
};

// Lists a menu's items by object name, with "-" for each separator, so a menu compares directly
// with the table's item list.
QStringList Items(const QMenu* menu) {
    QStringList names;
    for (const QAction* action : menu->actions())
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    return names;
}

// QVERIFY in this void helper leaves only the helper on failure, and the test goes on with
// whatever file exists.
void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class ProgramWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void tableMakesActionsMenusAndToolBar();
    void openRefusesBadFilesWithoutTouchingData();
    void saveAddsSuffixAsksAndTellsFailure();
    void closesOnceAndOnlyWhenReady();
    void laterWorkWaitsForTheFirstPaint();

  private:
    // One scripted dialog object serves every window: answers are taken from fileAnswers and
    // buttonAnswers, and requests and messages pile up, so the tests clear messages before
    // counting and read the last file request.
    testsupport::ScriptedDialogs dialogs_;
    QTemporaryDir dir_;
};

void ProgramWindowTest::tableMakesActionsMenusAndToolBar() {
    SmallWindow window(dialogs_);
    // "Form1" is the name the frame gives the window; the table never sets it.
    QCOMPARE(window.objectName(), QStringLiteral("Form1"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Малое окно"));

    QAction* open = window.Action("Open");
    QVERIFY(open != nullptr);
    QCOMPARE(open->text(), QStringLiteral("Открыть..."));
    QCOMPARE(open->toolTip(), QStringLiteral("Открыть файл"));
    QCOMPARE(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QVERIFY(!open->isCheckable());
    QCOMPARE(window.mark, window.Action("Mark"));
    QVERIFY(window.mark->isCheckable());
    QCOMPARE(window.mark->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    window.mark->trigger();
    QCOMPARE(window.marks, 1);
    QVERIFY(window.findChild<QShortcut*>(QStringLiteral("CloseShortcut")) != nullptr);

    // The menus in the table's order, each with its items and separators;
    // the help menu ends with the exchange log.
    QStringList menus;
    // Each menu bar entry is written as its menu's object name and title, so both the order and
    // the titles are checked in one comparison.
    for (const QAction* action : window.menuBar()->actions())
        menus << action->menu()->objectName() + QLatin1Char(':') + action->text();
    QCOMPARE(menus, QStringList({QStringLiteral("MenuFile:Файл"), QStringLiteral("MenuHelp:?")}));
    auto* file = window.menuBar()->findChild<QMenu*>(QStringLiteral("MenuFile"));
    QCOMPARE(Items(file), QStringList({"Open", "Save", "-", "Quit"}));
    auto* help = window.menuBar()->findChild<QMenu*>(QStringLiteral("MenuHelp"));
    // The frame adds a separator and SaveExchangeLog after the table's items in the help menu.
    QCOMPARE(Items(help), QStringList({"Mark", "-", "SaveExchangeLog"}));
    QVERIFY(!file->toolTipsVisible());

    // Tool bar: an icon button, a separator, a text button that follows its action.
    auto* tools = window.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    QVERIFY(tools != nullptr);
    QCOMPARE(tools->actions().size(), 3);
    QVERIFY(tools->actions()[1]->isSeparator());
    auto* openButton = tools->findChild<QToolButton*>(QStringLiteral("OpenButton"));
    QVERIFY(openButton != nullptr);
    QCOMPARE(openButton->defaultAction(), open);
    QCOMPARE(openButton->size(), QSize(25, 25));
    auto* markButton = tools->findChild<QToolButton*>(QStringLiteral("MarkButton"));
    QVERIFY(markButton != nullptr);
    QCOMPARE(markButton->text(), QStringLiteral("Отметка"));
    QCOMPARE(markButton->toolTip(), QStringLiteral("Своя подсказка"));
    QCOMPARE(markButton->size(), QSize(150, 25));
    markButton->click();
    QCOMPARE(window.marks, 2);
    // The button follows its action, so disabling the action disables the button.
    window.mark->setEnabled(false);
    QVERIFY(!markButton->isEnabled());
}

void ProgramWindowTest::openRefusesBadFilesWithoutTouchingData() {
    const QString good = dir_.filePath(QStringLiteral("good.tst"));
    const QString bad = dir_.filePath(QStringLiteral("bad.tst"));
    Write(good, "TSTновое");
    Write(bad, "XYZчужое");
    // Each case gets a fresh window, so a refused file is always seen against the starting data
    // and panel text.
    const struct {
        QString path;
        QString message; // empty: opened
    } cases[] = {
        {bad, QStringLiteral("Неизвестный формат файла")},
        {dir_.filePath(QStringLiteral("missing.tst")), QStringLiteral("Невозможно открыть файл")},
        {good, QString()},
    };
    for (const auto& c : cases) {
        SmallWindow window(dialogs_);
        dialogs_.messages.clear();
        dialogs_.fileAnswers = {c.path};
        window.FileOpen1Execute();
        QCOMPARE(dialogs_.fileRequests.last().caption, QStringLiteral("Открытие"));
        QCOMPARE(dialogs_.fileRequests.last().filter, QStringLiteral("Файлы (*.tst)"));
        if (c.message.isEmpty()) {
            QVERIFY(dialogs_.messages.isEmpty());
            QCOMPARE(window.data, QStringLiteral("новое"));
            // Panel 0 shows the path as it was chosen, replacing "work.tst".
            QCOMPARE(window.StatusPanelText(0), good);
        } else {
            QCOMPARE(dialogs_.messages.size(), 1);
            QCOMPARE(dialogs_.messages[0].caption, QStringLiteral("Открытие"));
            QCOMPARE(dialogs_.messages[0].text, c.message);
            QCOMPARE(window.data, QStringLiteral("прежнее"));
            QCOMPARE(window.StatusPanelText(0), QStringLiteral("work.tst"));
        }
    }
    // A file handed over by another start goes the same way; a closed
    // window takes none.
    SmallWindow window(dialogs_);
    dialogs_.messages.clear();
    // A file named on a later start goes through the same load and message as one chosen in the
    // dialog.
    window.OpenFileFromArgument(bad);
    QCOMPARE(dialogs_.messages.size(), 1);
    window.show();
    QVERIFY(window.close());
    // After close() the window takes no more files, so even the good file leaves data as it was.
    window.OpenFileFromArgument(good);
    QCOMPARE(window.data, QStringLiteral("прежнее"));
}

void ProgramWindowTest::saveAddsSuffixAsksAndTellsFailure() {
    SmallWindow window(dialogs_);
    window.data = QStringLiteral("сохранённое");
    dialogs_.messages.clear();
    // A name without an extension gets the kind's.
    dialogs_.fileAnswers = {dir_.filePath(QStringLiteral("saved"))};
    window.FileSave1Execute();
    const QString saved = dir_.filePath(QStringLiteral("saved.tst"));
    // The save dialog proposes the text of panel 0.
    QCOMPARE(dialogs_.fileRequests.last().proposedName, QStringLiteral("work.tst"));
    QVERIFY(dialogs_.messages.isEmpty());
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("TST") + QStringLiteral("сохранённое").toUtf8());
    file.close();
    QCOMPARE(window.StatusPanelText(0), saved);

    // Replacing is asked; "No" leaves the file as it was.
    window.data = QStringLiteral("другое");
    dialogs_.fileAnswers = {saved};
    // Answering "No" to the replace question must leave the earlier bytes on disk, checked just
    // below.
    dialogs_.buttonAnswers = {QMessageBox::No};
    window.FileSave1Execute();
    QCOMPARE(dialogs_.messages.size(), 1);
    QCOMPARE(dialogs_.messages[0].text, QStringLiteral("Файл уже существует, заменить?"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("TST") + QStringLiteral("сохранённое").toUtf8());
    file.close();

    // A file that cannot be written is told; the panel keeps the file in use.
    dialogs_.messages.clear();
    dialogs_.fileAnswers = {dir_.filePath(QStringLiteral("no/such/folder/x.tst"))};
    window.FileSave1Execute();
    QCOMPARE(dialogs_.messages.size(), 1);
    QCOMPARE(dialogs_.messages[0].caption, QStringLiteral("Сохранение"));
    QCOMPARE(dialogs_.messages[0].text, QStringLiteral("Невозможно сохранить файл"));
    // The failed save leaves the panel on the last file that was saved.
    QCOMPARE(window.StatusPanelText(0), saved);
}

void ProgramWindowTest::closesOnceAndOnlyWhenReady() {
    SmallWindow window(dialogs_);
    window.show();
    QSignalSpy closed(&window, &gui::ProgramWindow::Closed);
    window.ready = false;
    // ReadyToClose returning false refuses the close before any working files are saved.
    QVERIFY(!window.close());
    QCOMPARE(window.saves, 0);
    QVERIFY(!window.HasClosed());
    window.ready = true;
    QVERIFY(window.close());
    // A second close on a closed window neither saves again nor emits Closed a second time.
    window.close();
    QCOMPARE(window.saves, 1);
    QCOMPARE(closed.size(), 1);
    QVERIFY(window.HasClosed());
}

// Work put off until the window has shown itself runs after its first
// paint, once, in order; work put off later runs soon.
void ProgramWindowTest::laterWorkWaitsForTheFirstPaint() {
    SmallWindow window(dialogs_);
    QStringList done;
    // Both tasks are queued before the window is shown, and each records the paint count at the
    // moment it runs.
    window.AfterFirstPaint([&] { done << QStringLiteral("a:%1").arg(window.paints); });
    window.AfterFirstPaint([&] { done << QStringLiteral("b:%1").arg(window.paints); });
    // Running the event loop while the window is hidden must not start them.
    QCoreApplication::processEvents();
    QVERIFY(done.isEmpty());
    window.show();
    QTRY_COMPARE(done.size(), 2);
    // A count other than 0 proves at least one paint came before the task; "a" before "b" proves
    // queue order.
    QVERIFY(done[0].startsWith(QLatin1String("a:")) && done[0] != QLatin1String("a:0"));
    QVERIFY(done[1].startsWith(QLatin1String("b:")) && done[1] != QLatin1String("b:0"));
    // Work queued after the first paint needs no new first paint; it runs soon after the update.
    window.AfterFirstPaint([&] { done << QStringLiteral("c"); });
    window.update();
    QTRY_COMPARE(done.size(), 3);
    QCOMPARE(done[2], QStringLiteral("c"));
    // Waiting 50 ms shows that no task runs a second time.
    QTest::qWait(50);
    QCOMPARE(done.size(), 3);
}

int main(int argc, char** argv) {
    // Switched on before the application starts, so writable standard paths point at Qt's test
    // locations rather than the user's.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ProgramWindowTest test;
    // A hand-written main takes the place of QTEST_MAIN because test mode must be set before the
    // QApplication is made.
    return QTest::qExec(&test, argc, argv);
}

#include "programwindow_test.moc"

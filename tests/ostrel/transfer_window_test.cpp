// Window tests of the controller actions of the configuration programmer:
// program, read and compare through the progress dialog against the
// in-process controller model, the dialog itself, the COM port dialog with
// the port panel, and closing the window while a transfer runs.

#include "common/porttexts.h"
#include "configurator/comportconfig.h"
#include "configurator/core/eeprom.h"
#include "configurator/core/layout.h"
#include "configurator/core/modemeeprom.h"
#include "configurator/core/settingsfile.h"
#include "configurator/mainform.h"
#include "configurator/readwriteaction.h"
#include "gui/comportcombobox.h"
#include "gui/translations.h"
#include "link/port.h"
#include "link/tracingport.h"
#include "simulator/simulatedport.h"
#include "tests/support/configimages.h"
#include "tests/support/controllerimage.h"
#include "tests/support/ostrelform.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/workfolder.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace {

using gktlink::OpenError;

// The colours the tests expect on a failed and on a successful final message; they are compared
// with what StatusShown carries and with what StatusColour returns.
const QColor kRed(Qt::red);
const QColor kBlue(Qt::blue);

// The simulated port, counting its openings; each read may take real time,
// so that a run lasts long enough to be interrupted.
class TestPort : public gktsim::SimulatedPort {
  public:
    using SimulatedPort::SimulatedPort;
    // Counts every call to Open, including the window's at start and the COM port dialog's, so
    // tests compare the count before and after a step rather than its absolute value.
    int opens = 0;
    // Zero means reads return at once; a positive delay is slept before every read, whatever its
    // size, so a run can be asked to close while it is still running.
    std::chrono::milliseconds readDelay{0};
    OpenError Open(const std::string& name) override {
        ++opens;
        return SimulatedPort::Open(name);
    }
    size_t Read(uint8_t* data, size_t size) override {
        if (readDelay.count() > 0)
            std::this_thread::sleep_for(readDelay);
        return SimulatedPort::Read(data, size);
    }
};

// The controller and the port come first, so that the window can be given
// them. Whether the port opens at start is the test's choice.
struct Rig : testsupport::OstrelRig<TestPort> {
    // atStart is handed on to OstrelRig and decides whether the port opens when the window starts;
    // keepLog decides which port FormPort gives the window.
    explicit Rig(OpenError atStart = OpenError::None, bool keepLog = false)
        : OstrelRig(atStart), keepLog_(keepLog) {}
    // With keepLog_ the window talks through the tracing wrapper, so every exchange lands in log;
    // otherwise it gets the bare TestPort. Both paths end at the same TestPort, so opens,
    // readDelay and the controller behave alike.
    gktlink::Port* FormPort() { return keepLog_ ? static_cast<gktlink::Port*>(&logged) : &port; }
    // The port as the program wraps it, keeping the last exchanges.
    gktlink::ExchangeLog log{4096};
    // log is declared before logged, so it is built first and already exists when logged is
    // constructed from it.
    gktlink::TracingPort logged{port, log};
    bool keepLog_;
};

using TestForm = testsupport::OstrelForm<Rig>;

using testsupport::FactoryImage;
using testsupport::OddImage;

using testsupport::Load;
using testsupport::SameImage;
using testsupport::Stored;

// True as soon as any of the 8 connections has a nonzero ConnectionType; used to check that
// programming cleared them all.
bool AnyConnectionType(const config::ConfigImage& image) {
    for (int c = 0; c < 8; ++c)
        if (config::Get(image.connections, config::FieldId::ConnectionType, c) != 0)
            return true;
    return false;
}

// Gives every one of the 8 connections type 1, so a later check with AnyConnectionType can see
// whether programming cleared them.
void SetAllConnectionTypes(config::ConfigImage& image) {
    for (int c = 0; c < 8; ++c)
        config::Set(image.connections, config::FieldId::ConnectionType, 1, c);
}

// What one run showed.
struct Shown {
    // texts and colours grow in step, one entry per StatusShown, so index i of each belongs to the
    // same message.
    QStringList texts;
    QList<QColor> colours;
    QColor normal; // the window-text colour of the dialog
    // Stays -1 if no status or progress change was seen; otherwise it holds the bar's maximum at
    // the latest of either.
    int progressMax = -1;
    int progressLast = -1;
    // Becomes true once any progress value above 0 arrives and never goes back to false.
    bool progressSeen = false;
    // Starts true, so a run whose dialog never opens fails the check in transfers that the action
    // was disabled.
    bool actionEnabledDuringRun = true;
    bool dialogModal = false;
    QString title;
    QSize size;
    qint64 holdMs = -1; // last status text to the dialog's closing
};

// Triggers the action and records the progress dialog until the action's
// handler returns. onStatus is called on every status text.
Shown RunAction(TestForm& form, const char* action, std::function<void(const QString&)> onStatus = nullptr) {
    // Each field of shown is written by the lambdas below and read only after trigger returns.
    Shown shown;
    QElapsedTimer sinceStatus;
    QAction* a = form.Action(action);
    // Connected before the trigger, because the dialog opens and closes inside the action's
    // handler; the lambdas capture shown and sinceStatus by reference, which holds because trigger
    // returns only after the run.
    auto c = QObject::connect(
        &form, &ostrel::TForm1::TransferDialogOpened, &form, [&](ostrel::TFormReadWriteAtion* dialog) {
            shown.normal = dialog->StatusColour();
            shown.actionEnabledDuringRun = a->isEnabled();
            shown.title = dialog->windowTitle();
            shown.size = dialog->size();
            auto* bar = dialog->findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
            QObject::connect(dialog, &ostrel::TFormReadWriteAtion::StatusShown, dialog,
                             [&, bar, dialog](const QString& text, const QColor& colour) {
                                 // Checked again at every status text, so the value reflects the
                                 // last message shown.
                                 shown.dialogModal = dialog->isModal() && dialog->isVisible();
                                 shown.texts << text;
                                 shown.colours << colour;
                                 shown.progressMax = bar->maximum();
                                 // Restarted at every status text, so when the dialog finishes
                                 // holdMs measures from the last message to the closing.
                                 sinceStatus.start();
                                 if (onStatus)
                                     onStatus(text);
                             });
            // progressSeen only ever turns on; progressLast keeps the last value, e.g. 256 when a
            // block ran to its end.
            QObject::connect(bar, &QProgressBar::valueChanged, dialog, [&, bar](int v) {
                shown.progressSeen = shown.progressSeen || v > 0;
                shown.progressLast = v;
                shown.progressMax = bar->maximum();
            });
            QObject::connect(dialog, &QDialog::finished, dialog,
                             [&] { shown.holdMs = sinceStatus.elapsed(); });
        });
    a->trigger();
    // Without the disconnect a second RunAction on the same form would record each dialog twice.
    QObject::disconnect(c);
    return shown;
}

// With a second table the two are interleaved: Steps(kProgram, &kReadBack) gives eight entries in
// the order program 1, read-back 1, program 2, read-back 2 and so on; without one it gives the
// four texts as they stand.
QStringList Steps(const char* const (&texts)[4], const char* const (*second)[4] = nullptr) {
    QStringList steps;
    for (int k = 0; k < 4; ++k) {
        steps << QString::fromUtf8(texts[k]);
        if (second != nullptr)
            steps << QString::fromUtf8((*second)[k]);
    }
    return steps;
}

const char* const kProgram[4] = {"Программирование [1-й блок] ...", "Программирование [2-й блок] ...",
                                 "Программирование [3-й блок] ...", "Программирование [4-й блок] ..."};
const char* const kReadBack[4] = {"Чтение конфигурации [1-й блок] ...", "Чтение конфигурации [2-й блок] ...",
                                  "Чтение конфигурации [3-й блок] ...", "Чтение конфигурации [4-й блок] ..."};
const char* const kRead[4] = {"Чтение [1-й блок] ...", "Чтение [2-й блок] ...", "Чтение [3-й блок] ...",
                              "Чтение [4-й блок] ..."};

// The first status text of every run that reaches the controller.
const QString kIdentifying = QStringLiteral("Идентификация...");

} // namespace

// Each test gets a fresh working folder from init, and cleanup removes it, so the working files
// one test writes never reach the next.
class TransferWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs once before all tests; the whole run fails if the translations cannot be installed.
    void initTestCase();
    void init();
    void cleanup();

    void transfers_data();
    void transfers();
    void programWritesTheImageAndClearsConnectionTypes();
    void readReplacesTheImageAndShowsThePage();
    void failedReadLeavesTheImage();
    void transferResultIsAppliedOnTheWindowThread();
    void compareIgnoresTheControllerOwnedByte();
    void portClosedSendsNothing();
    void refusedIdentifierIsShownInThePanel();
    void progressDialogFrame();
    void progressDialogIgnoresTheUser();
    void closingDuringARunStopsItAndCloses();

    void comPortDialog_data();
    void comPortDialog();
    void comPortDialogFrame();
    void chosenPortIsKeptInTheSettingsFile();
    void exchangeLogIsSavedFromTheHelpMenu();

  private:
    std::unique_ptr<testsupport::WorkFolder> work;
};

void TransferWindowTest::initTestCase() {
    QVERIFY(gui::InstallRussianTranslations());
}

void TransferWindowTest::init() {
    work = std::make_unique<testsupport::WorkFolder>();
    QVERIFY(work->Entered());
}

void TransferWindowTest::cleanup() {
    work.reset();
}

// Every mode and outcome: the status texts in order, their colours, the
// progress, the final message and its hold, the action enabled again.
void TransferWindowTest::transfers_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("differ"); // the controller holds another configuration
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QColor>("colour");
    // The values 0 to 4 match the case labels 1 to 4 in transfers, e.g. FailThirdRead is 2 and
    // sets failChunk.
    enum { None, NoReply, FailThirdRead, RefuseWrite2, CorruptData };

    // Identifying plus eight interleaved steps: nine entries, index 1 programming block 1, index 8
    // reading back block 4.
    const QStringList program = QStringList{kIdentifying} + Steps(kProgram, &kReadBack);
    const QStringList read = QStringList{kIdentifying} + Steps(kRead);
    const QStringList compare = QStringList{kIdentifying} + Steps(kReadBack);
    const QString notFound = QStringLiteral("Контроллер не найден на COM2");

    QTest::newRow("program") << "Programm" << int(None) << true << program
                             << "Программирование завершено успешно" << kBlue;
    QTest::newRow("read") << "ReadConf" << int(None) << true << read << "Конфигурация считана" << kBlue;
    QTest::newRow("compare equal") << "CompareConf" << int(None) << false << compare
                                   << "Конфигурация контроллера соответствует текущей" << kBlue;
    // The first two entries (identifying, reading back block 1): the difference shows up at the
    // first block and the run stops there.
    QTest::newRow("compare different") << "CompareConf" << int(None) << true << compare.mid(0, 2)
                                       << "Конфигурация контроллера отличается от текущей" << kRed;
    // With no reply only the identification step is shown before the not-found message.
    QTest::newRow("program, no controller")
        << "Programm" << int(NoReply) << false << QStringList{kIdentifying} << notFound << kRed;
    QTest::newRow("read, no controller")
        << "ReadConf" << int(NoReply) << false << QStringList{kIdentifying} << notFound << kRed;
    QTest::newRow("compare, no controller")
        << "CompareConf" << int(NoReply) << false << QStringList{kIdentifying} << notFound << kRed;
    QTest::newRow("read, block 3 fails")
        << "ReadConf" << int(FailThirdRead) << true << read.mid(0, 4) << "Ошибка передачи данных1" << kRed;
    // program.mid(0, 8) ends at programming block 4, before its read-back; the row expects error
    // code 5, the value given to refuseStatus for this fault.
    QTest::newRow("program, keys refused") << "Programm" << int(RefuseWrite2) << false << program.mid(0, 8)
                                           << "Ошибка передачи данных, код ошибки 5" << kRed;
    // program.mid(0, 3) ends at reading back block 1, where the corrupted data is found.
    QTest::newRow("program, read back differs")
        << "Programm" << int(CorruptData) << false << program.mid(0, 3) << "Ошибка в конфигурации контроллера"
        << kRed;
}

void TransferWindowTest::transfers() {
    QFETCH(QString, action);
    QFETCH(int, fault);
    QFETCH(bool, differ);
    QFETCH(QStringList, steps);
    QFETCH(QString, last);
    QFETCH(QColor, colour);

    // The default form opens its port at start, which the next check requires.
    TestForm form;
    QVERIFY(form.port.Connected());
    form.SelectIndex(2);
    // differ chooses between a controller holding OddImage and one holding exactly the window's
    // image.
    if (differ)
        Load(form.controller, OddImage());
    else
        Load(form.controller, form.Image());
    switch (fault) {
    case 1:
        form.controller.faults.noReply = true;
        break;
    case 2:
        form.controller.faults.failChunk = 5; // the first read of block 3
        break;
    case 3:
        form.controller.faults.refuseStatus = 5;
        form.controller.faults.refuseMemory = 2;
        break;
    case 4:
        form.controller.faults.corruptData = true;
        break;
    }

    const Shown shown = RunAction(form, action.toLatin1().constData());
    // The action must be disabled while the dialog is open, so the run cannot be started twice.
    QVERIFY(!shown.actionEnabledDuringRun);
    QVERIFY(shown.dialogModal);
    QCOMPARE(shown.texts, steps + QStringList{last});
    // Every message but the last keeps the dialog's normal colour; only the last is red or blue.
    for (int i = 0; i + 1 < shown.colours.size(); ++i)
        QCOMPARE(shown.colours[i], shown.normal);
    QCOMPARE(shown.colours.last(), colour);
    // Without this check a normal colour equal to red or blue would let the colour checks above
    // pass vacuously.
    QVERIFY(shown.normal != kRed && shown.normal != kBlue);
    // A single step means the run stopped at identification, before any block moved, so no
    // progress is expected.
    if (steps.size() > 1) {
        // Each block's progress runs to its 256 bytes.
        QVERIFY(shown.progressSeen);
        QCOMPARE(shown.progressMax, 256);
    }
    // Only the three success endings expect the bar at 256, the size of a full block.
    if (last.endsWith(QStringLiteral("успешно")) || last.endsWith(QStringLiteral("считана")) ||
        last.endsWith(QStringLiteral("текущей")))
        QCOMPARE(shown.progressLast, 256);
    // The last message stays 1.5 s; then the run closes the dialog.
    QVERIFY2(shown.holdMs >= 1495 && shown.holdMs < 5000, qPrintable(QString::number(shown.holdMs)));
    QVERIFY(form.Action(action.toLatin1().constData())->isEnabled());
    // After the run the window no longer holds the dialog and reports no transfer running.
    QVERIFY(form.FormReadWriteAtion == nullptr);
    QVERIFY(!form.TransferRunning());
}

// After programming the window's image has no connection types and a zero owned byte, and the run
// ends with exactly one end-programming exchange.
void TransferWindowTest::programWritesTheImageAndClearsConnectionTypes() {
    TestForm form;
    form.Document().Edit(config::ChangeKind::PageStore, SetAllConnectionTypes);
    form.Document().Edit(config::ChangeKind::PageStore, [](config::ConfigImage& i) {
        config::Set(i.settings, config::FieldId::ControllerOwnedByte, 0x55);
    });
    RunAction(form, "Programm");
    QVERIFY(!AnyConnectionType(form.Image()));
    QCOMPARE(config::Get(form.Image().settings, config::FieldId::ControllerOwnedByte), 0u);
    QCOMPARE(form.controller.Count("end-programming"), size_t(1));
    // The controller holds the image but its own byte, which it counts up
    // at the end of programming.
    config::ConfigImage stored = Stored(form.controller);
    // The controller counts its own byte up when programming ends, so the stored copy gets it
    // zeroed before being compared with the window's image.
    stored.settings[gktsim::Controller::kOwnedByte] = 0;
    QVERIFY(SameImage(stored, form.Image()));
}

void TransferWindowTest::readReplacesTheImageAndShowsThePage() {
    TestForm form;
    form.SelectIndex(2); // connection 1
    auto* phone = form.findChild<QLineEdit*>(QStringLiteral("MaskEditPhone"));
    QVERIFY(phone != nullptr);
    const config::ConfigImage odd = OddImage();
    Load(form.controller, odd);
    RunAction(form, "ReadConf");
    QVERIFY(SameImage(form.Image(), odd));
    // Spaces are removed first, so only the digits and the plus sign are compared.
    QCOMPARE(phone->text().remove(QLatin1Char(' ')), QStringLiteral("+79161234567"));
    // Panel 2 shows the identifier the controller answered with.
    QCOMPARE(form.StatusPanelText(2), QStringLiteral("QN.01.03"));
}

void TransferWindowTest::failedReadLeavesTheImage() {
    TestForm form;
    form.SelectIndex(2);
    auto* phone = form.findChild<QLineEdit*>(QStringLiteral("MaskEditPhone"));
    // Both the image and the shown field are kept so a failed read can be checked against them.
    const config::ConfigImage before = form.Image();
    const QString phoneBefore = phone->text();
    Load(form.controller, OddImage());
    form.controller.faults.failChunk = 5;
    const Shown shown = RunAction(form, "ReadConf");
    QCOMPARE(shown.colours.last(), kRed);
    QVERIFY(SameImage(form.Image(), before));
    QCOMPARE(phone->text(), phoneBefore);
}

// The run works on a copy: the document changes only after it, on the
// window's thread, and a read that fails changes nothing and tells nothing.
void TransferWindowTest::transferResultIsAppliedOnTheWindowThread() {
    TestForm form;
    form.SelectIndex(2);
    QList<QThread*> threads;
    QList<config::ChangeKind> kinds;
    // Records the thread and the kind of every document change, so the test can see where and how
    // often the document changed.
    form.Document().Listen([&](const config::DocumentChange& change) {
        threads << QThread::currentThread();
        kinds << change.kind;
    });
    const config::ConfigImage before = form.Image();
    Load(form.controller, OddImage());
    // Mid-run (at every status text) the document is still what it was, and
    // the run holds the port.
    bool sameDuringRun = true;
    // Runs at every status text of both runs, so sameDuringRun stays true only if no text saw a
    // changed image or a lease not held by the transfer.
    auto watch = [&](const QString&) {
        sameDuringRun = sameDuringRun && form.Image() == before &&
                        form.Lease().HeldBy() == gktlink::PortLease::Holder::Transfer;
    };
    // The first run fails at block 3: it must produce no change and leave the image as it was.
    form.controller.faults.failChunk = 5;
    RunAction(form, "ReadConf", watch);
    QVERIFY(kinds.isEmpty());
    QVERIFY(SameImage(form.Image(), before));

    form.controller.faults.failChunk = 0;
    RunAction(form, "ReadConf", watch);
    QVERIFY(sameDuringRun);
    // The successful run produces exactly one change, of kind Transfer, and it arrives on the
    // form's thread.
    QCOMPARE(kinds, QList<config::ChangeKind>{config::ChangeKind::Transfer});
    QCOMPARE(threads, QList<QThread*>{form.thread()});
    QVERIFY(SameImage(form.Image(), OddImage()));
    // After the run the lease is free again.
    QCOMPARE(form.Lease().HeldBy(), gktlink::PortLease::Holder::None);
}

// The window's owned byte is 0x33 and the controller's 0x77, yet the compare reports equal, the
// window's byte reads 0 afterwards, and nothing is written to either memory.
void TransferWindowTest::compareIgnoresTheControllerOwnedByte() {
    TestForm form;
    form.Document().Edit(config::ChangeKind::PageStore, [](config::ConfigImage& i) {
        config::Set(i.settings, config::FieldId::ControllerOwnedByte, 0x33);
    });
    Load(form.controller, form.Image());
    form.controller.memory1[gktsim::Controller::kOwnedByte] = 0x77;
    const Shown shown = RunAction(form, "CompareConf");
    QCOMPARE(shown.texts.last(), QStringLiteral("Конфигурация контроллера соответствует текущей"));
    QCOMPARE(config::Get(form.Image().settings, config::FieldId::ControllerOwnedByte), 0u);
    QCOMPARE(form.controller.Count("write1") + form.controller.Count("write2"), size_t(0));
}

void TransferWindowTest::portClosedSendsNothing() {
    // Every action against a port that could not be opened at start.
    for (const char* action : {"Programm", "ReadConf", "CompareConf"}) {
        // A fresh form per action, started with a port that fails to open, so the panel shows NC.
        TestForm form(OpenError::NoSuchPort);
        QCOMPARE(form.StatusPanelText(1), QStringLiteral("NC"));
        form.Document().Edit(config::ChangeKind::PageStore, SetAllConnectionTypes);
        const config::ConfigImage before = form.Image();
        const Shown shown = RunAction(form, action);
        QCOMPARE(shown.texts, QStringList{QStringLiteral("Указанный COM порт не найден")});
        QCOMPARE(shown.colours.last(), kRed);
        QVERIFY2(shown.holdMs >= 1495, qPrintable(QStringLiteral("%1 %2").arg(action).arg(shown.holdMs)));
        QVERIFY(form.controller.Log().empty());
        QVERIFY(form.Action(action)->isEnabled());
        // Programming clears the connection types even so.
        QCOMPARE(AnyConnectionType(form.Image()), std::strcmp(action, "Programm") != 0);
        // The settings part of the image must be untouched whatever the action.
        QVERIFY(config::Equals(form.Image().settings, before.settings));
    }
}

void TransferWindowTest::refusedIdentifierIsShownInThePanel() {
    TestForm form;
    // The leading space is kept throughout: the message shows two spaces after the word and the
    // panel shows the identifier as given.
    form.controller.firmwareId = " E.02.03";
    const Shown shown = RunAction(form, "Programm");
    QCOMPARE(shown.texts.last(), QStringLiteral("Контроллер версии  E.02.03 не поддерживается"));
    QCOMPARE(form.StatusPanelText(2), QStringLiteral(" E.02.03"));
    // A refused identifier stops the run before any write.
    QCOMPARE(form.controller.Count("write1") + form.controller.Count("write2"), size_t(0));
}

void TransferWindowTest::progressDialogFrame() {
    ostrel::TFormReadWriteAtion dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Передача данных"));
    QCOMPARE(dialog.size(), QSize(376, 87));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(dialog.cursor().shape(), Qt::WaitCursor);
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("ActionName"));
    QVERIFY(label != nullptr && label->font().bold());
    QCOMPARE(label->pos(), QPoint(16, 20));
    QCOMPARE(dialog.StatusColour(), dialog.palette().color(QPalette::WindowText));
    auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
    QVERIFY(bar != nullptr);
    QCOMPARE(bar->geometry(), QRect(16, 52, 345, 16));
    QCOMPARE(bar->maximum(), 256);
    QCOMPARE(bar->minimum(), 0);
    // A step keeps the colour the line has; failure red, success blue.
    dialog.ShowStatus(QStringLiteral("a"), gktlink::StatusColour::Red);
    dialog.ShowStatus(QStringLiteral("b"), gktlink::StatusColour::Normal);
    QCOMPARE(dialog.StatusColour(), kRed);
    dialog.ShowStatus(QStringLiteral("c"), gktlink::StatusColour::Blue);
    QCOMPARE(dialog.StatusColour(), kBlue);
    QCOMPARE(dialog.StatusText(), QStringLiteral("c"));
}

void TransferWindowTest::progressDialogIgnoresTheUser() {
    // Escape, Enter, the window manager's close and reject() leave the
    // dialog open; only the run closes it.
    TestForm form;
    // Stays false if the different-configuration message never comes, so the test also fails when
    // the run does not get that far.
    bool stayed = false;
    // The user's attempts are made at the final message, while the dialog is holding it before the
    // run closes it.
    RunAction(form, "CompareConf", [&](const QString& text) {
        if (text != QStringLiteral("Конфигурация контроллера отличается от текущей"))
            return;
        ostrel::TFormReadWriteAtion* dialog = form.FormReadWriteAtion;
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTest::keyClick(dialog, Qt::Key_Return);
        dialog->close();
        dialog->reject();
        stayed = dialog->isVisible();
    });
    QVERIFY(stayed);
}

void TransferWindowTest::closingDuringARunStopsItAndCloses() {
    // What a termination signal does: the window is asked to close during
    // programming. The run stops between two exchanges, no final message,
    // no hold; then the window closes and writes its working files.
    TestForm form;
    // 20 ms per read makes the run long enough for the close request to land between two
    // exchanges.
    form.port.readDelay = std::chrono::milliseconds(20);
    QSignalSpy closed(&form, &ostrel::TForm1::Closed);
    QElapsedTimer timer;
    timer.start();
    qint64 askedAt = -1;
    const Shown shown = RunAction(form, "Programm", [&](const QString& text) {
        // askedAt < 0 makes the close request happen once, at the second programming block.
        if (text == QString::fromUtf8(kProgram[1]) && askedAt < 0) {
            askedAt = timer.elapsed();
            form.close();
        }
    });
    QVERIFY(askedAt >= 0);
    // Measured from the close request to the end of the run, which must come within a second.
    QVERIFY2(timer.elapsed() - askedAt < 1000, "the run did not stop at once");
    // The last text is the step at which the run stopped: no final message was shown.
    QCOMPARE(shown.texts.last(), QString::fromUtf8(kProgram[1]));
    QCOMPARE(closed.count(), 1);
    QVERIFY(form.HasClosed());
    QVERIFY(QFile::exists(QStringLiteral("default.cnt")));
    QVERIFY(QFile::exists(QStringLiteral("DORIzuv.cfg")));
    // No end-programming and no write2 exchange: programming stopped before finishing.
    QCOMPARE(form.controller.Count("end-programming"), size_t(0));
    QVERIFY(form.controller.Count("write2") == 0);
}

// The COM port dialog: OK and Cancel with the port open or not, the same or
// another name, an opening that fails; the panel after each close.
void TransferWindowTest::comPortDialog_data() {
    QTest::addColumn<bool>("openAtStart");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("newNameOpens");
    // Each character is one click: O clicks Button1, C clicks Button2.
    QTest::addColumn<QString>("buttons"); // pressed in order: O(K), C(ancel)
    QTest::addColumn<int>("errors");      // error boxes shown
    QTest::addColumn<int>("opens");       // openings during the dialog
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("portName");

    QTest::newRow("OK, same name: not reopened") << true << "COM2" << true << "O" << 0 << 0 << "COM2"
                                                 << "COM2";
    // The port panel names the port by its short name.
    QTest::newRow("OK, new name opens") << true << "/dev/ttyUSB0" << true << "O" << 0 << 1 << "ttyUSB0"
                                        << "/dev/ttyUSB0";
    // An OK that fails leaves the dialog open; after Cancel the panel shows NC and the port name
    // stays COM5.
    QTest::newRow("OK, new name fails, then Cancel") << true << "COM5" << false << "OC" << 1 << 1 << "NC"
                                                     << "COM5";
    QTest::newRow("Cancel after another choice") << true << "COM5" << true << "C" << 0 << 0 << "COM2"
                                                 << "COM2";
    QTest::newRow("closed at start, OK opens it") << false << "COM2" << true << "O" << 0 << 1 << "COM2"
                                                  << "COM2";
    // Two failed OKs give two error boxes and two openings before Cancel.
    QTest::newRow("closed at start, OK fails twice, Cancel")
        << false << "COM3" << false << "OOC" << 2 << 2 << "NC"
        << "COM3";
    // Cancel with the port closed at start opens nothing, and the name stays COM2.
    QTest::newRow("closed at start, Cancel") << false << "COM3" << true << "C" << 0 << 0 << "NC"
                                             << "COM2";
}

void TransferWindowTest::comPortDialog() {
    QFETCH(bool, openAtStart);
    QFETCH(QString, choice);
    QFETCH(bool, newNameOpens);
    QFETCH(QString, buttons);
    QFETCH(int, errors);
    QFETCH(int, opens);
    QFETCH(QString, panel);
    QFETCH(QString, portName);

    TestForm form(openAtStart ? OpenError::None : OpenError::NoSuchPort);
    QCOMPARE(form.StatusPanelText(1), openAtStart ? QStringLiteral("COM2") : QStringLiteral("NC"));
    // Sets the result of the port's next openings, depending on whether the new name should open.
    form.port.FailOpen(newNameOpens ? OpenError::None : OpenError::PermissionDenied);
    const int opensBefore = form.port.opens;

    bool setupActive = false, stayedAfterFailure = true, listedInUse = false;
    // The zero timer fires inside the dialog's own event loop, started by the trigger below, so
    // the lambda finds the open dialog through ostrel::FormCOMPortConfig.
    QTimer::singleShot(0, &form, [&] {
        ostrel::TFormCOMPortConfig* dialog = ostrel::FormCOMPortConfig;
        QVERIFY(dialog != nullptr);
        // While the dialog is open the lease must belong to port setup.
        setupActive = form.Lease().HeldBy() == gktlink::PortLease::Holder::PortSetup;
        auto* list = dialog->findChild<gui::ComPortComboBox*>(QStringLiteral("ComComboBox1"));
        listedInUse = list->SelectedPort() == QStringLiteral("COM2");
        list->setEditText(choice);
        for (QChar b : buttons) {
            const bool ok = b == QLatin1Char('O');
            dialog->findChild<QPushButton*>(ok ? QStringLiteral("Button1") : QStringLiteral("Button2"))
                ->click();
            // After an OK whose opening fails the dialog must still be visible.
            if (ok && !newNameOpens)
                stayedAfterFailure = stayedAfterFailure && dialog->isVisible();
        }
    });
    form.findChild<QAction*>(QStringLiteral("ComPortConfig"))->trigger();

    QVERIFY(setupActive);
    QVERIFY(listedInUse);
    QVERIFY(stayedAfterFailure);
    // After the dialog closes the lease is free and the global dialog pointer is cleared.
    QCOMPARE(form.Lease().HeldBy(), gktlink::PortLease::Holder::None);
    QVERIFY(ostrel::FormCOMPortConfig == nullptr);
    QCOMPARE(form.port.opens - opensBefore, opens);
    QCOMPARE(form.StatusPanelText(1), panel);
    QCOMPARE(QString::fromStdString(form.PortName()), portName);
    // The port is connected exactly when the panel shows a name rather than NC.
    QCOMPARE(form.port.Connected(), panel != QStringLiteral("NC"));
    QCOMPARE(form.dialogs.messages.size(), errors);
    // Each error box is critical and carries the permission-denied text for the chosen name,
    // mentioning the dialout group.
    for (const auto& m : form.dialogs.messages) {
        QCOMPARE(m.icon, QMessageBox::Critical);
        QCOMPARE(m.text, QString::fromStdString(
                             porttexts::OpenErrorText(OpenError::PermissionDenied, choice.toStdString())));
        QVERIFY(m.text.contains(QStringLiteral("dialout")));
    }
}

void TransferWindowTest::comPortDialogFrame() {
    TestForm form;
    std::string name = "COM2";
    // Counts calls of the callback given to the dialog; the close box must call it once.
    int panelRule = 0;
    ostrel::TFormCOMPortConfig dialog(form.port, name, form.dialogs, [&] { ++panelRule; });
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Выбор COM порта"));
    QCOMPARE(dialog.size(), QSize(197, 130));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("Button1"))->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("Button1"))->geometry(), QRect(16, 96, 75, 25));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("Button2"))->text(), QStringLiteral("Отмена"));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("Button2"))->geometry(), QRect(108, 96, 75, 25));
    auto* list = dialog.findChild<gui::ComPortComboBox*>(QStringLiteral("ComComboBox1"));
    QCOMPARE(list->pos(), QPoint(16, 24));
    QCOMPARE(list->width(), 145);
    // The close box, like OK and Cancel, applies the panel rule.
    dialog.show();
    QVERIFY(dialog.close());
    QCOMPARE(panelRule, 1);
}

void TransferWindowTest::chosenPortIsKeptInTheSettingsFile() {
    {
        TestForm form;
        QTimer::singleShot(0, &form, [] {
            ostrel::FormCOMPortConfig->ComboBox()->setEditText(QStringLiteral("/dev/pts/7"));
            ostrel::FormCOMPortConfig->Button1Click();
        });
        form.findChild<QAction*>(QStringLiteral("ComPortConfig"))->trigger();
        // The panel shows the short name: pts/7 for /dev/pts/7.
        QCOMPARE(form.StatusPanelText(1), QStringLiteral("pts/7"));
        form.close();
    }
    std::string name;
    // The test expects 0 back from ReadSettingsFile, with the saved name filled in.
    QCOMPARE(config::ReadSettingsFile(config::kSettingsFileName, name), 0);
    QCOMPARE(name, std::string("/dev/pts/7"));
    // The next start opens it.
    TestForm again;
    QCOMPARE(again.port.Name(), std::string("/dev/pts/7"));
    QCOMPARE(again.StatusPanelText(1), QStringLiteral("pts/7"));
}

// Defines main for the test class; the member function below still belongs to the class.
QTEST_MAIN(TransferWindowTest)
// "Сохранить журнал обмена..." at the end of the "?" menu writes the last
// exchanges as the trace writes them, after the header; the log stays within
// its bound however long the program talks.
void TransferWindowTest::exchangeLogIsSavedFromTheHelpMenu() {
    // keepLog true: the form talks through the tracing port, whose log is bounded to 4096 bytes.
    TestForm form(OpenError::None, true);
    QAction* save = form.Action("SaveExchangeLog");
    QVERIFY(save != nullptr);
    QMenu* help = form.findChild<QMenu*>(QStringLiteral("MenuHelp"));
    QVERIFY(help != nullptr);
    const QList<QAction*> items = help->actions();
    QCOMPARE(items.last(), save);
    // The save action is last in the menu, after a separator.
    QVERIFY(items.size() >= 3 && items[items.size() - 2]->isSeparator());
    QCOMPARE(save->text(), QStringLiteral("Сохранить журнал обмена..."));

    // Three full reads exceed the 4096-byte bound, so earlier lines are dropped and the byte count
    // stays within it.
    for (int run = 0; run < 3; ++run)
        QCOMPARE(RunAction(form, "ReadConf").texts.last(), QStringLiteral("Конфигурация считана"));
    QVERIFY(form.log.Dropped() > 0);
    QVERIFY(form.log.Bytes() <= 4096);

    // The controller falls silent: the panel empties, the identifier last
    // seen is still told.
    form.controller.faults.noReply = true;
    // With the controller silent the identifier panel empties, though the saved header still names
    // QN.01.03.
    QCOMPARE(RunAction(form, "ReadConf").texts.last(), QStringLiteral("Контроллер не найден на COM2"));
    QCOMPARE(form.StatusPanelText(2).trimmed(), QString());

    const QString file = QDir(work->path()).filePath(QStringLiteral("журнал.txt"));
    // The scripted dialogs answer the next save request with this path.
    form.dialogs.fileAnswers << file;
    save->trigger();
    QCOMPARE(form.dialogs.SaveRequests(), 1);
    QVERIFY(form.dialogs.messages.isEmpty());
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(saved.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("# Журнал обмена с контроллером"));
    QVERIFY(lines.contains(QStringLiteral("# Порт: COM2")));
    QVERIFY(lines.contains(QStringLiteral("# Идентификатор контроллера: QN.01.03")));
    // The header reports how many earlier lines were dropped, equal to the log's Dropped count.
    QVERIFY(lines.contains(QStringLiteral("# Более ранние строки отброшены: %1").arg(form.log.Dropped())));
    // The lines themselves, as `gkt --trace` writes them: the last read's
    // reply ends the log.
    const QRegularExpression traced(
        QStringLiteral("^\\d+\\.\\d{6} (clear|> [0-9A-F ]+|< [0-9A-F ]+ \\(\\d+ of \\d+\\))$"));
    int tracedLines = 0;
    for (const QString& line : lines)
        tracedLines += traced.match(line).hasMatch() ? 1 : 0;
    QVERIFY2(tracedLines > 10, qPrintable(lines.join(QLatin1Char('\n'))));

    // A file that cannot be written is told, and nothing else changes.
    form.dialogs.fileAnswers << QDir(work->path()).filePath(QStringLiteral("нет/такой/папки.txt"));
    save->trigger();
    QCOMPARE(form.dialogs.messages.size(), 1);
    QCOMPARE(form.dialogs.messages.first().icon, QMessageBox::Critical);
}

#include "transfer_window_test.moc"

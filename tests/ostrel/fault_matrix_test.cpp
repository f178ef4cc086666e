// The configuration programmer under faults: every fault the controller model
// can show against each controller action (the final text, the window usable
// afterwards, the configuration on screen as a failed run leaves it), and a
// port whose device goes away while the window runs and comes back.

#include "configurator/core/eeprom.h"
#include "configurator/core/layout.h"
#include "configurator/core/modemeeprom.h"
#include "configurator/mainform.h"
#include "configurator/readwriteaction.h"
#include "gui/portwatch.h"
#include "simulator/simulatedport.h"
#include "tests/support/controllerimage.h"
#include "tests/support/ostrelform.h"
#include "tests/support/replyfaults.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/workfolder.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

namespace {

using gktsim::Faults;

// The model's port waits nothing; a short read waits a little here, so that
// the services thread does not spin against a silent controller.
class PacedPort : public gktsim::SimulatedPort {
  public:
    using SimulatedPort::SimulatedPort;
    size_t Read(uint8_t* data, size_t size) override {
        const size_t n = SimulatedPort::Read(data, size);
        if (n < size)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return n;
    }
};

// The window; the services thread runs only when asked for.
class FaultForm : public testsupport::OstrelForm<testsupport::OstrelRig<PacedPort>> {
  public:
    explicit FaultForm(bool services) : OstrelForm(gktlink::OpenError::None, services) {}
    gui::PortWatch* Watch() { return findChild<gui::PortWatch*>(); }
};

// Runs a controller action to its end and returns its last status text. The
// final message is not held: the test does not wait 1.5 s a run.
QString Run(FaultForm& form, const char* action, qint64* ms = nullptr) {
    QString last;
    form.SetTransferHold(std::chrono::milliseconds(0));
    auto c = QObject::connect(&form, &ostrel::TForm1::TransferDialogOpened, &form,
                              [&](ostrel::TFormReadWriteAtion* dialog) {
                                  QObject::connect(dialog, &ostrel::TFormReadWriteAtion::StatusShown, dialog,
                                                   [&](const QString& text, const QColor&) { last = text; });
                              });
    QElapsedTimer t;
    t.start();
    form.Action(action)->trigger();
    if (ms != nullptr)
        *ms = t.elapsed();
    QObject::disconnect(c);
    return last;
}

// The controller holds a configuration other than the one on screen.
void LoadOther(gktsim::Controller& c) {
    for (size_t i = 0; i < 256; i += 5) {
        c.memory1[i] = uint8_t(i);
        c.memory1[256 + i] = uint8_t(0x41 + i % 26);
    }
}

using testsupport::Load;
using testsupport::SameImage;
using testsupport::Stored;

using SetFault = std::function<void(Faults&)>;

} // namespace
Q_DECLARE_METATYPE(SetFault)

class OstrelFaultMatrixTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void faults_data();
    void faults();
    void servicesUnderFaults_data();
    void servicesUnderFaults();
    void unpluggedAdapterShowsNcAndComesBack();

  private:
    std::unique_ptr<testsupport::WorkFolder> work;
};

void OstrelFaultMatrixTest::init() {
    work = std::make_unique<testsupport::WorkFolder>();
    QVERIFY(work->Entered());
}

void OstrelFaultMatrixTest::cleanup() {
    work.reset();
}

void OstrelFaultMatrixTest::faults_data() {
    QTest::addColumn<SetFault>("fault");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("compare");
    const QString notFound = QStringLiteral("Контроллер не найден на COM2");
    const QString linkError = QStringLiteral("Ошибка передачи данных");
    const QString linkError1 = QStringLiteral("Ошибка передачи данных1");
    const QString badConfig = QStringLiteral("Ошибка в конфигурации контроллера");
    const QString differs = QStringLiteral("Конфигурация контроллера отличается от текущей");
    const QString read = QStringLiteral("Конфигурация считана");
    const QString same = QStringLiteral("Конфигурация контроллера соответствует текущей");
    constexpr int kRead1 = 0x01; // memory-1 reads: the read-back, the read, the compare
    // A reply fault on every request: the identification fails. The same
    // on the memory reads only: a memory-1 read that comes up short has its
    // own text, in the read back of programming too.
    for (const testsupport::ReplyFault& r : testsupport::kReplyFaults) {
        QTest::newRow(r.name) << SetFault(r.set) << notFound << notFound << notFound;
        const QString onRead = r.comesShort ? linkError1 : linkError;
        QTest::addRow("%s, reads", r.name)
            << SetFault([r](Faults& f) { r.set(f), f.onlyCommand = kRead1; }) << onRead << onRead << onRead;
    }
    // A memory-1 write refused has no code in its text.
    QTest::newRow("refused write") << SetFault([](Faults& f) { f.refuseStatus = 5; }) << linkError << read
                                   << same;
    QTest::newRow("refused write 2") << SetFault([](Faults& f) { f.refuseStatus = 7, f.refuseMemory = 2; })
                                     << QStringLiteral("Ошибка передачи данных, код ошибки 7") << read
                                     << same;
    // A flipped bit under a right checksum: the read back and the compare
    // tell; a plain read cannot.
    QTest::newRow("corrupted data") << SetFault([](Faults& f) { f.corruptData = true; }) << badConfig << read
                                    << differs;
    QTest::newRow("failing chunk") << SetFault([](Faults& f) { f.failChunk = 1; }) << linkError << linkError1
                                   << linkError1;
    QTest::newRow("disconnect") << SetFault([](Faults& f) { f.disconnectAfter = 3; }) << linkError
                                << linkError1 << linkError1;
}

void OstrelFaultMatrixTest::faults() {
    QFETCH(SetFault, fault);
    QFETCH(QString, program);
    QFETCH(QString, read);
    QFETCH(QString, compare);

    FaultForm form(false);
    QVERIFY(form.port.Connected());
    form.SelectIndex(2);
    const struct {
        const char* action;
        QString last;
    } runs[] = {{"Programm", program}, {"ReadConf", read}, {"CompareConf", compare}};
    for (const auto& run : runs) {
        // Each action meets the fault from a fresh start: the line alive,
        // the controller holding another configuration.
        form.controller.faults = Faults{};
        form.controller.Reconnect();
        form.StorePage(form.ShownPage()); // what the run takes from the screen
        if (std::strcmp(run.action, "CompareConf") == 0)
            Load(form.controller, form.Image());
        else
            LoadOther(form.controller);
        form.Watch()->Check(); // a port lost by the last run is opened again
        QVERIFY(form.port.Connected());
        fault(form.controller.faults);
        config::ConfigImage before = form.Image();
        qint64 ms = 0;
        const QString last = Run(form, run.action, &ms);
        if (qEnvironmentVariableIsSet("GKT_PRINT_MATRIX"))
            qInfo("%s %s: %s", QTest::currentDataTag(), run.action, qPrintable(last));
        else
            QCOMPARE(last, run.last);
        QVERIFY2(ms < 10000, qPrintable(QString::number(ms)));
        QVERIFY(!form.TransferRunning());
        QVERIFY(form.Action(run.action)->isEnabled());
        // Programming clears the connection types and the controller's own
        // byte before it starts; a compare clears that byte, which it never
        // looks at; a failed run changes nothing else.
        if (std::strcmp(run.action, "Programm") == 0)
            Modemeeprom::ClearConnectionTypes(before.connections);
        if (std::strcmp(run.action, "ReadConf") != 0)
            config::Set(before.settings, config::FieldId::ControllerOwnedByte, 0);
        if (last == QStringLiteral("Конфигурация считана")) {
            if (!form.controller.faults.corruptData)
                QVERIFY(SameImage(form.Image(), Stored(form.controller)));
        } else {
            QVERIFY(SameImage(form.Image(), before));
        }
        // Nothing is written to the working files before the window closes.
        QVERIFY(!QFile::exists(QStringLiteral("default.cnt")));
    }
    // Once the fault is cleared, the window works again.
    form.controller.faults = Faults{};
    form.controller.Reconnect();
    form.Watch()->Check();
    QCOMPARE(form.StatusPanelText(1), QStringLiteral("COM2"));
    QCOMPARE(Run(form, "ReadConf"), QStringLiteral("Конфигурация считана"));
}

void OstrelFaultMatrixTest::servicesUnderFaults_data() {
    QTest::addColumn<SetFault>("fault");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("firmware");
    const QString notFound = QStringLiteral("Контроллер не найден на COM2");
    const QString kept = QStringLiteral("QN.01.03");
    for (const testsupport::ReplyFault& r : testsupport::kReplyFaults)
        if (std::strcmp(r.name, "wrong echo") != 0)
            QTest::newRow(r.name) << SetFault(r.set) << notFound << QString();
    // A reply with another code leaves the identifier panel as it was; so
    // does a port that is not open.
    QTest::newRow("wrong echo") << SetFault([](Faults& f) { f.wrongEcho = true; }) << notFound << kept;
    QTest::newRow("disconnect") << SetFault([](Faults& f) { f.disconnectAfter = 3; })
                                << QStringLiteral(" COM2 не найден.") << kept;
}

// The services thread on the clock page (a pass reads the controller's
// clock) under each fault: the state panel tells, and once the fault is
// cleared the passes go on by themselves.
void OstrelFaultMatrixTest::servicesUnderFaults() {
    QFETCH(SetFault, fault);
    QFETCH(QString, state);
    QFETCH(QString, firmware);
    FaultForm form(true);
    form.show();
    form.SelectIndex(10);
    const QString online = QStringLiteral("Зарегистрирован в сети. Ожидание...");
    QTRY_COMPARE_WITH_TIMEOUT(form.StatusPanelText(3), online, 5000);
    form.port.Lock().lock();
    fault(form.controller.faults);
    form.port.Lock().unlock();
    QTRY_COMPARE_WITH_TIMEOUT(form.StatusPanelText(3), state, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(form.StatusPanelText(2), firmware, 5000);
    {
        std::lock_guard lock(form.port.Lock()); // between two exchanges
        form.controller.faults = Faults{};
        form.controller.Reconnect();
    }
    QTRY_COMPARE_WITH_TIMEOUT(form.StatusPanelText(3), online, 5000);
    QCOMPARE(form.StatusPanelText(1), QStringLiteral("COM2"));
    QCOMPARE(form.StatusPanelText(2), QStringLiteral("QN.01.03"));
    const auto clockReads = form.controller.Count("read-clock");
    QTRY_VERIFY_WITH_TIMEOUT(form.controller.Count("read-clock") > clockReads, 5000);
    form.close();
}

void OstrelFaultMatrixTest::unpluggedAdapterShowsNcAndComesBack() {
    FaultForm form(true);
    form.show();
    const QString online = QStringLiteral("Зарегистрирован в сети. Ожидание...");
    QTRY_COMPARE_WITH_TIMEOUT(form.StatusPanelText(3), online, 5000);
    QCOMPARE(form.StatusPanelText(1), QStringLiteral("COM2"));
    // Gone within seconds of opening, with brltty installed: the port panel
    // tells why in its tool tip.
    form.Watch()->SetClock([] { return gui::PortWatch::Clock::time_point{}; });
    form.Watch()->SetProbe([](const std::string&) {
        porttexts::Environment environment;
        environment.brlttyInstalled = true;
        return environment;
    });

    form.port.Unplug();
    // The window's own timer notices, within a second or two.
    QTRY_COMPARE_WITH_TIMEOUT(form.StatusPanelText(1), QStringLiteral("NC"), 3000);
    const auto* portPanel = form.findChild<QLabel*>(QStringLiteral("StatusPanel1"));
    QVERIFY(portPanel != nullptr);
    QVERIFY2(portPanel->toolTip().contains(QStringLiteral("brltty")), qPrintable(portPanel->toolTip()));
    QTRY_COMPARE_WITH_TIMEOUT(form.StatusPanelText(3), QStringLiteral(" COM2 не найден."), 3000);
    QCOMPARE(form.Watch()->LostName(), std::string("COM2"));
    // A transfer meanwhile tells that the port is not there.
    QCOMPARE(Run(form, "ReadConf"), QStringLiteral("Указанный COM порт не найден"));

    const auto identifiesBefore = form.controller.Count("identify");
    form.port.Plug();
    QTRY_COMPARE_WITH_TIMEOUT(form.StatusPanelText(1), QStringLiteral("COM2"), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(form.StatusPanelText(3), online, 5000);
    QVERIFY(form.controller.Count("identify") > identifiesBefore);
    QVERIFY(form.Watch()->LostName().empty());
    QCOMPARE(form.dialogs.messages.size(), qsizetype(0));
    form.close();
}

QTEST_MAIN(OstrelFaultMatrixTest)
#include "fault_matrix_test.moc"

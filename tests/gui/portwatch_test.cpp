// The port watch over the controller model's port: which ports it closes and
// opens again, and when it keeps its hands off.

#include "gui/portwatch.h"
#include "simulator/simulatedport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

class PortWatchTest : public QObject {
    Q_OBJECT
  private slots:
    void lostPortIsClosedAndOpenedAgainByItsName();
    void portsNeverOpenOrClosedByTheUserAreLeftAlone();
    void nothingHappensWhileBusy();
    void nothingHappensWhileTheLeaseIsTaken();
    void anotherPortChosenMeanwhileEndsTheWait();
    void timerLooksByItself();
    void portGoneWithinSecondsTellsOfBrlttyOnce();
};

void PortWatchTest::lostPortIsClosedAndOpenedAgainByItsName() {
    gktsim::Controller controller;
    gktsim::SimulatedPort port(controller);
    QCOMPARE(port.Open("/dev/ttyUSB0"), gktlink::OpenError::None);
    gui::PortWatch watch(port, nullptr, nullptr, 60000);
    QSignalSpy changed(&watch, &gui::PortWatch::StateChanged);
    watch.Check();
    QCOMPARE(changed.count(), 0);

    port.Unplug();
    QVERIFY(!port.Connected());
    watch.Check();
    QCOMPARE(changed.count(), 1); // shown as not open
    QCOMPARE(watch.LostName(), std::string("/dev/ttyUSB0"));
    watch.Check(); // still away: nothing new to tell
    QCOMPARE(changed.count(), 1);

    port.Plug();
    watch.Check();
    QCOMPARE(changed.count(), 2);
    QVERIFY(port.Connected());
    QCOMPARE(port.Name(), std::string("/dev/ttyUSB0"));
    QVERIFY(watch.LostName().empty());
}

void PortWatchTest::portsNeverOpenOrClosedByTheUserAreLeftAlone() {
    gktsim::Controller controller;
    gktsim::SimulatedPort port(controller);
    port.FailOpen(gktlink::OpenError::NoSuchPort);
    port.Open("COM2"); // could not be opened at start
    gui::PortWatch watch(port, nullptr, nullptr, 60000);
    QSignalSpy changed(&watch, &gui::PortWatch::StateChanged);
    port.FailOpen(gktlink::OpenError::None);
    watch.Check();
    QVERIFY(!port.Connected());

    QCOMPARE(port.Open("COM3"), gktlink::OpenError::None);
    port.Close(); // closed on purpose
    watch.Check();
    QVERIFY(!port.Connected());
    QCOMPARE(changed.count(), 0);
}

void PortWatchTest::nothingHappensWhileBusy() {
    gktsim::Controller controller;
    gktsim::SimulatedPort port(controller);
    port.Open("COM2");
    bool busy = true;
    gui::PortWatch watch(
        port, [&busy] { return busy; }, nullptr, 60000);
    QSignalSpy changed(&watch, &gui::PortWatch::StateChanged);
    port.Unplug();
    port.Plug();
    watch.Check();
    QCOMPARE(changed.count(), 0);
    QVERIFY(port.DeviceLost());
    busy = false;
    watch.Check(); // closed and opened again in one look
    QCOMPARE(changed.count(), 2);
    QVERIFY(port.Connected());
}

void PortWatchTest::nothingHappensWhileTheLeaseIsTaken() {
    gktsim::Controller controller;
    gktsim::SimulatedPort port(controller);
    port.Open("COM2");
    gktlink::PortLease lease;
    gui::PortWatch watch(port, nullptr, nullptr, 60000, &lease);
    QSignalSpy changed(&watch, &gui::PortWatch::StateChanged);
    port.Unplug();
    port.Plug();
    // A transfer, a services pass or the port dialog has the port.
    for (auto holder : {gktlink::PortLease::Holder::Transfer, gktlink::PortLease::Holder::Services,
                        gktlink::PortLease::Holder::PortSetup}) {
        QVERIFY(lease.TryAcquire(holder));
        watch.Check();
        QCOMPARE(changed.count(), 0);
        QVERIFY(port.DeviceLost());
        lease.Release();
    }
    watch.Check();
    QCOMPARE(changed.count(), 2);
    QVERIFY(port.Connected());
    // The look gave the lease back.
    QCOMPARE(lease.HeldBy(), gktlink::PortLease::Holder::None);
}

void PortWatchTest::anotherPortChosenMeanwhileEndsTheWait() {
    gktsim::Controller controller;
    gktsim::SimulatedPort port(controller);
    port.Open("COM2");
    gui::PortWatch watch(port, nullptr, nullptr, 60000);
    port.Unplug();
    watch.Check();
    QCOMPARE(watch.LostName(), std::string("COM2"));
    port.Open("COM5"); // the port dialog tried another port, which failed
    port.Plug();
    watch.Check();
    QVERIFY(watch.LostName().empty());
    QVERIFY(!port.Connected());
}

void PortWatchTest::timerLooksByItself() {
    gktsim::Controller controller;
    gktsim::SimulatedPort port(controller);
    port.Open("COM2");
    gui::PortWatch watch(port, nullptr, nullptr, 20);
    QSignalSpy changed(&watch, &gui::PortWatch::StateChanged);
    port.Unplug();
    QTRY_COMPARE(changed.count(), 1);
    port.Plug();
    QTRY_COMPARE(changed.count(), 2);
    QVERIFY(port.Connected());
}

// brltty takes an adapter a second after it appears: a port lost within
// seconds of opening or of coming back brings the hint, probed once per
// loss; one that stayed open for a while does not, nor does a system
// without brltty.
void PortWatchTest::portGoneWithinSecondsTellsOfBrlttyOnce() {
    QTemporaryDir withBrltty, without;
    QVERIFY(QDir(withBrltty.path()).mkpath("usr/bin") && QDir(withBrltty.path()).mkpath("proc"));
    std::ofstream(withBrltty.filePath("usr/bin/brltty").toStdString()) << "";
    QVERIFY(QDir(without.path()).mkpath("proc"));
    for (const bool installed : {true, false}) {
        const QString root = installed ? withBrltty.path() : without.path();
        gktsim::Controller controller;
        gktsim::SimulatedPort port(controller);
        QCOMPARE(port.Open("/dev/ttyUSB0"), gktlink::OpenError::None);
        using namespace std::chrono_literals;
        gui::PortWatch::Clock::time_point now{};
        int probes = 0;
        gui::PortWatch watch(port, nullptr, nullptr, 60000);
        watch.SetClock([&] { return now; });
        watch.SetProbe([&](const std::string& name) {
            ++probes;
            return porttexts::Probe(name, {root.toStdString(), (root + "/proc").toStdString()});
        });
        QSignalSpy changed(&watch, &gui::PortWatch::StateChanged);
        watch.Check(); // seen open at 0 s

        now += 1s;
        port.Unplug();
        watch.Check();
        QCOMPARE(changed.count(), 1);
        if (!installed) {
            QVERIFY(watch.Hint().empty());
            continue;
        }
        QVERIFY2(watch.Hint().find("brltty") != std::string::npos, watch.Hint().c_str());
        QVERIFY(watch.Hint().find("/dev/ttyUSB0") != std::string::npos);
        now += 1s;
        watch.Check(); // still away: not probed again
        QCOMPARE(probes, 1);

        now += 1s;
        port.Plug();
        watch.Check(); // back at 3 s
        QCOMPARE(changed.count(), 2);
        now += 1s;
        watch.Check();
        QVERIFY(!watch.Hint().empty()); // not yet proven to stay
        now += 10s;
        watch.Check();
        QVERIFY(watch.Hint().empty());
        QCOMPARE(changed.count(), 3); // the panel drops the hint

        now += 10s;
        port.Unplug(); // lost after staying open: no hint
        watch.Check();
        QVERIFY(watch.Hint().empty());

        now += 1s;
        port.Plug();
        watch.Check(); // back again...
        now += 2s;
        port.Unplug(); // ...and gone two seconds later
        watch.Check();
        QVERIFY(watch.Hint().find("brltty") != std::string::npos);
        QCOMPARE(probes, 2);
    }
}

QTEST_MAIN(PortWatchTest)
#include "portwatch_test.moc"

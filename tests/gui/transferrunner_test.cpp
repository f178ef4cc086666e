// The transfer runner: the work on its own thread with the port lease held,
// what it reports and its end delivered on the window's thread in order, the
// hold of the last message as given, the result handed back by value, and a
// run abandoned by a closing window ending at once.

#include "gui/transferrunner.h"
#include "simulator/controller.h"
#include "simulator/simulatedport.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using gktlink::PortLease;
using gktlink::TransferOutcome;
using namespace std::chrono_literals;

class TransferRunnerTest : public QObject {
    Q_OBJECT
  private slots:
    void holdIsAsGivenAndTimedFromTheLastMessage_data();
    void holdIsAsGivenAndTimedFromTheLastMessage();
    void leaseIsTakenForTheRunInTurn();
    void abandonedRunEndsWithoutHold();

  private:
    gktsim::Controller controller_;
    gktsim::SimulatedPort port_{controller_};
};

void TransferRunnerTest::holdIsAsGivenAndTimedFromTheLastMessage_data() {
    QTest::addColumn<int>("holdMs");
    QTest::newRow("none") << 0;
    QTest::newRow("short") << 300;
    QTest::newRow("as shown to the user") << int(gui::TransferRunner::kHold.count());
}

void TransferRunnerTest::holdIsAsGivenAndTimedFromTheLastMessage() {
    QFETCH(int, holdMs);
    PortLease lease;
    gui::TransferRunner runner(port_, lease, std::chrono::milliseconds(holdMs));
    // What the work writes besides its outcome: read after Wait.
    std::vector<int> handed;
    QStringList events;
    QList<QThread*> threads;
    QElapsedTimer sinceLast;
    qint64 held = -1;
    connect(&runner.Status(), &gui::QueuedTransferStatus::StatusChanged, this,
            [&](const QString& text, gktlink::StatusColour) {
                events << text;
                threads << QThread::currentThread();
                sinceLast.start();
            });
    connect(&runner, &gui::TransferRunner::Finished, this, [&] {
        events << QStringLiteral("finished");
        threads << QThread::currentThread();
        held = sinceLast.elapsed();
    });
    QThread* workThread = nullptr;
    bool windowsPort = false;
    runner.Start([&](gktlink::Port& port, gktlink::TransferStatus& status, const gktlink::CancelToken&) {
        workThread = QThread::currentThread();
        windowsPort = &port == &port_;
        status.SetStatus("Идентификация...", gktlink::StatusColour::Normal);
        for (int i = 0; i < 1000; ++i)
            handed.push_back(i);
        status.SetStatus("Конфигурация считана", gktlink::StatusColour::Blue);
        return TransferOutcome::Different;
    });
    QTRY_VERIFY_WITH_TIMEOUT(held >= 0, 10000);
    QCOMPARE(runner.Wait(), TransferOutcome::Different);
    QCOMPARE(handed.size(), size_t(1000));
    QCOMPARE(events, (QStringList{QStringLiteral("Идентификация..."), QStringLiteral("Конфигурация считана"),
                                  QStringLiteral("finished")}));
    QVERIFY(workThread != nullptr && workThread != thread());
    QVERIFY(windowsPort);
    for (QThread* t : threads)
        QCOMPARE(t, thread());
    // No less than the hold, and not much more.
    QVERIFY2(held >= holdMs && held < holdMs + 1000, qPrintable(QString::number(held)));
    // Later calls hand back the same.
    QCOMPARE(runner.Wait(), TransferOutcome::Different);
}

void TransferRunnerTest::leaseIsTakenForTheRunInTurn() {
    PortLease lease;
    // A services pass holds the port; it hands it over once someone waits.
    QVERIFY(lease.Acquire(PortLease::Holder::Services));
    std::atomic<bool> servicesDone{false};
    std::thread services([&] {
        while (!lease.Wanted())
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(50ms);
        servicesDone = true;
        lease.Release();
    });
    std::atomic<bool> servicesDoneAtStart{false};
    std::atomic<PortLease::Holder> holderDuringRun{PortLease::Holder::None};
    std::atomic<bool> secondRefused{false};
    {
        gui::TransferRunner runner(port_, lease, 0ms);
        bool finished = false;
        connect(&runner, &gui::TransferRunner::Finished, this, [&] { finished = true; });
        runner.Start([&](gktlink::Port&, gktlink::TransferStatus&, const gktlink::CancelToken&) {
            servicesDoneAtStart = servicesDone.load();
            holderDuringRun = lease.HeldBy();
            secondRefused = !lease.TryAcquire(PortLease::Holder::Watch);
            return TransferOutcome::Success;
        });
        services.join();
        QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);
        QCOMPARE(runner.Wait(), TransferOutcome::Success);
        QVERIFY(servicesDoneAtStart);
        QCOMPARE(holderDuringRun.load(), PortLease::Holder::Transfer);
        QVERIFY(secondRefused);
        // Still held while the window applies what the run handed back.
        QCOMPARE(lease.HeldBy(), PortLease::Holder::Transfer);
    }
    QCOMPARE(lease.HeldBy(), PortLease::Holder::None);
}

void TransferRunnerTest::abandonedRunEndsWithoutHold() {
    PortLease lease;
    gktlink::CancelToken dialogCancel;
    // A hold far longer than the test may take.
    gui::TransferRunner runner(port_, lease, 60s, &dialogCancel);
    QCOMPARE(&runner.Cancel(), &dialogCancel);
    bool finished = false;
    connect(&runner, &gui::TransferRunner::Finished, this, [&] { finished = true; });
    std::atomic<bool> started{false};
    runner.Start([&](gktlink::Port&, gktlink::TransferStatus& status, const gktlink::CancelToken& cancel) {
        started = true;
        while (!cancel.Cancelled())
            std::this_thread::sleep_for(5ms);
        status.SetStatus("Передача данных прервана пользователем", gktlink::StatusColour::Red);
        return TransferOutcome::Cancelled;
    });
    QTRY_VERIFY(started.load());
    QElapsedTimer t;
    t.start();
    runner.Abandon();
    QVERIFY(dialogCancel.Cancelled());
    QTRY_VERIFY_WITH_TIMEOUT(finished, 5000);
    QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(runner.Wait(), TransferOutcome::Cancelled);
}

QTEST_MAIN(TransferRunnerTest)
#include "transferrunner_test.moc"

// The recovery copy's writer: a burst of changes is one write, taken within
// the delay of the first change however long the burst lasts; the same
// bytes are not written twice; a failed write is tried again at the next
// change; after Stop nothing is written, not even what was pending.

#include "gui/recoverywriter.h"

#include <QtTest>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Disk {
    std::mutex lock;
    std::vector<std::string> writes;
    std::atomic<bool> fails{false};
    bool Write(const std::string& bytes) {
        if (fails)
            return false;
        std::lock_guard<std::mutex> g(lock);
        writes.push_back(bytes);
        return true;
    }
    size_t Count() {
        std::lock_guard<std::mutex> g(lock);
        return writes.size();
    }
    std::string Last() {
        std::lock_guard<std::mutex> g(lock);
        return writes.empty() ? std::string() : writes.back();
    }
};

constexpr int kDelay = 200;

} // namespace

class RecoveryWriterTest : public QObject {
    Q_OBJECT
  private slots:
    void aBurstIsOneWriteWithinTheDelayOfItsFirstChange();
    void aFailedWriteIsTriedAgainAndStopDropsWhatIsPending();
};

void RecoveryWriterTest::aBurstIsOneWriteWithinTheDelayOfItsFirstChange() {
    Disk disk;
    int state = 0;
    gui::RecoveryWriter writer([&] { return std::to_string(state); },
                               [&](const std::string& b) { return disk.Write(b); }, nullptr, kDelay);
    // A change every 50 ms for six delays: the first write comes after one
    // delay, not after the burst.
    QElapsedTimer clock;
    clock.start();
    qint64 firstWrite = -1;
    while (clock.elapsed() < 6 * kDelay) {
        ++state;
        writer.Changed();
        QTest::qWait(50);
        if (firstWrite < 0 && disk.Count() > 0)
            firstWrite = clock.elapsed();
    }
    QVERIFY2(firstWrite >= 0 && firstWrite < 3 * kDelay, qPrintable(QString::number(firstWrite)));
    QVERIFY(disk.Count() <= size_t(6 * kDelay / kDelay + 1));
    // The last state arrives within a delay of the last change.
    QTRY_COMPARE_WITH_TIMEOUT(disk.Last(), std::to_string(state), 3 * kDelay);
    // A change that changes nothing writes nothing.
    const size_t writes = disk.Count();
    writer.Changed();
    QTest::qWait(3 * kDelay);
    QCOMPARE(disk.Count(), writes);
    QCOMPARE(writer.Written(), int(writes));
}

void RecoveryWriterTest::aFailedWriteIsTriedAgainAndStopDropsWhatIsPending() {
    Disk disk;
    int state = 1;
    gui::RecoveryWriter writer([&] { return std::to_string(state); },
                               [&](const std::string& b) { return disk.Write(b); }, nullptr, kDelay);
    disk.fails = true;
    writer.Changed();
    QTRY_COMPARE_WITH_TIMEOUT(writer.Failed(), 1, 5 * kDelay);
    // The folder is writable again: the same bytes are written at the next change.
    disk.fails = false;
    writer.Changed();
    QTRY_COMPARE_WITH_TIMEOUT(disk.Count(), size_t(1), 5 * kDelay);
    QCOMPARE(disk.Last(), std::string("1"));

    state = 2;
    writer.Changed();
    writer.Stop();
    QTest::qWait(3 * kDelay);
    writer.Changed();
    QTest::qWait(3 * kDelay);
    QCOMPARE(disk.Count(), size_t(1));
}

QTEST_MAIN(RecoveryWriterTest)
#include "recoverywriter_test.moc"

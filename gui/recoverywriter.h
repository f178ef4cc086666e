#pragma once
// Keeps a window's recovery copy up to date without holding up the window:
// a change arms a short timer; when it fires the window's thread only takes
// the bytes of the copy (a snapshot of its document), and a thread of the
// writer's own writes them. Changes that come while the timer runs join the
// same write, so a copy is at most about a second behind, however fast the
// user types. A write that fails is tried again at the next change; the user
// is not bothered (the working files are saved as ever).

#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class QTimer;

namespace gui {

class RecoveryWriter : public QObject {
    Q_OBJECT
  public:
    static constexpr int kDelayMs = 1000;

    // snapshot runs on the window's thread and gives the bytes to keep;
    // write runs on the writer's thread and returns whether they were kept.
    using Snapshot = std::function<std::string()>;
    using Write = std::function<bool(const std::string& bytes)>;
    RecoveryWriter(Snapshot snapshot, Write write, QObject* parent = nullptr, int delayMs = kDelayMs);
    // Writes what was already taken, then ends the thread.
    ~RecoveryWriter() override;

    // Something changed: a write follows within the delay.
    void Changed();
    // No write from now on: a pending one is dropped, one under way is
    // awaited. Returns once the thread has ended (the copy can then be
    // removed without a late write bringing it back).
    void Stop();

    // Writes done and failed so far (the same bytes twice are written once).
    int Written() const;
    int Failed() const;

  private:
    void TakeSnapshot();
    void Run();

    Snapshot snapshot_;
    Write write_;
    QTimer* timer_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::optional<std::string> pending_;
    std::string lastWritten_;
    bool stopping_ = false;
    bool stopped_ = false;
    int written_ = 0;
    int failed_ = 0;
    std::thread thread_;
};

} // namespace gui

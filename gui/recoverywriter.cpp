/*
 * Moves the writing of a recovery copy off the window's thread. Changed arms a single-shot timer,
 * and TakeSnapshot runs on its timeout and hands the bytes through pending_ to the thread started
 * in the constructor. Run writes them outside the lock. The destructor and Stop both raise
 * stopping_ and join the thread. Stop also drops a pending copy and sets stopped_, so later
 * changes and timeouts do nothing.
 */
#include "gui/recoverywriter.h"

#include <QTimer>

namespace gui {

RecoveryWriter::RecoveryWriter(Snapshot snapshot, Write write, QObject* parent, int delayMs)
    : QObject(parent), snapshot_(std::move(snapshot)), write_(std::move(write)), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setInterval(delayMs);
    connect(timer_, &QTimer::timeout, this, &RecoveryWriter::TakeSnapshot);
    thread_ = std::thread([this] { Run(); });
}

RecoveryWriter::~RecoveryWriter() {
    timer_->stop();
    {
        std::lock_guard<std::mutex> g(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void RecoveryWriter::Changed() {
    if (stopped_)
        return;
    // Not restarted by later changes: the first change of a burst sets when
    // the copy is taken.
    if (!timer_->isActive())
        timer_->start();
}

void RecoveryWriter::Stop() {
    timer_->stop();
    stopped_ = true;
    {
        std::lock_guard<std::mutex> g(lock_);
        pending_.reset();
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

int RecoveryWriter::Written() const {
    std::lock_guard<std::mutex> g(lock_);
    return written_;
}

int RecoveryWriter::Failed() const {
    std::lock_guard<std::mutex> g(lock_);
    return failed_;
}

void RecoveryWriter::TakeSnapshot() {
    if (stopped_)
        return;
    std::string bytes = snapshot_();
    {
        std::lock_guard<std::mutex> g(lock_);
        // A newer snapshot replaces one the thread has not taken yet.
        pending_ = std::move(bytes);
    }
    wake_.notify_all();
}

void RecoveryWriter::Run() {
    std::unique_lock<std::mutex> g(lock_);
    for (;;) {
        // A pending copy is handled before stopping_ is checked, so the destructor still writes
        // bytes already taken.
        wake_.wait(g, [this] { return pending_.has_value() || stopping_; });
        if (!pending_) {
            if (stopping_)
                return;
            continue;
        }
        std::string bytes = std::move(*pending_);
        pending_.reset();
        // Bytes equal to the last successful write are skipped and counted neither as written nor
        // failed.
        if (bytes == lastWritten_)
            continue;
        // Unlocked so the window's thread can queue a newer snapshot while a slow write runs.
        g.unlock();
        const bool ok = write_(bytes);
        g.lock();
        if (ok) {
            lastWritten_ = std::move(bytes);
            ++written_;
        } else {
            // Tried again with the next change's bytes.
            lastWritten_.clear();
            ++failed_;
        }
    }
}

} // namespace gui

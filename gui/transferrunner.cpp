#include "gui/transferrunner.h"

#include <QMetaObject>
#include <QTimer>

namespace gui {

TransferRunner::TransferRunner(gktlink::Port& port, gktlink::PortLease& lease, std::chrono::milliseconds hold,
                               gktlink::CancelToken* cancel, QObject* parent)
    : QObject(parent), port_(port), lease_(lease), cancel_(cancel != nullptr ? cancel : &ownCancel_) {
    status_ = new QueuedTransferStatus(this);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    // No less than the full hold (a coarse timer may fire 5% early).
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(int(hold.count()));
    connect(Timer1, &QTimer::timeout, this, &TransferRunner::Timer1Timer);
}

TransferRunner::~TransferRunner() {
    if (thread_.joinable()) {
        cancel_->Cancel();
        thread_.join();
    }
    if (leaseHeld_)
        lease_.Release();
}

void TransferRunner::Start(Work work) {
    if (leaseHeld_ || thread_.joinable())
        return;
    leaseHeld_ = lease_.Acquire(gktlink::PortLease::Holder::Transfer);
    thread_ = std::thread([this, work = std::move(work)] {
        outcome_ = work(port_, *status_, *cancel_);
        // Queued: runs on the window's thread after the last status update,
        // which was posted before.
        QMetaObject::invokeMethod(this, &TransferRunner::WorkEnded, Qt::QueuedConnection);
    });
}

void TransferRunner::WorkEnded() {
    workEnded_ = true;
    // The last message is on screen before its hold is timed.
    status_->Flush();
    if (abandoned_)
        Finish();
    else
        Timer1->start();
}

void TransferRunner::Timer1Timer() {
    Finish();
}

void TransferRunner::Finish() {
    Timer1->stop();
    if (finished_)
        return;
    finished_ = true;
    status_->Flush();
    emit Finished();
}

void TransferRunner::Abandon() {
    abandoned_ = true;
    cancel_->Cancel();
    if (workEnded_)
        Finish();
}

gktlink::TransferOutcome TransferRunner::Wait() {
    if (thread_.joinable())
        thread_.join();
    return outcome_;
}

} // namespace gui

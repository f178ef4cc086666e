#pragma once
// One transfer of a window program, from its start to the closing of its
// progress dialog. The run holds the window's port lease from Start until
// the runner is deleted (after the window has applied what the run handed
// back); its work (a function of the port, the status and the cancel token)
// runs on a thread of its own and reports through the queued status, which
// delivers on the window's thread. Once the work has returned, its last
// message stays on screen for the hold (Timer1), and then Finished is
// emitted: the window closes the dialog. A run abandoned because the window
// is closing skips the hold. The outcome is handed back by Wait, on the
// window's thread, after the thread has been joined; whatever else the work
// produced is the caller's to read then.
//
// The hold is given at construction, so that tests can make it short.

#include "gui/queuedtransferstatus.h"
#include "link/port.h"
#include "link/portlease.h"
#include "link/transfer.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <thread>

class QTimer;

namespace gui {

class TransferRunner : public QObject {
    Q_OBJECT
  public:
    using Work = std::function<gktlink::TransferOutcome(gktlink::Port&, gktlink::TransferStatus&,
                                                        const gktlink::CancelToken&)>;
    // How long the last message of a run stays before the dialog closes.
    static constexpr std::chrono::milliseconds kHold{1500};

    // cancel: the token the run looks at (the progress dialog's Cancel may
    // set it); the runner's own one when null.
    TransferRunner(gktlink::Port& port, gktlink::PortLease& lease, std::chrono::milliseconds hold = kHold,
                   gktlink::CancelToken* cancel = nullptr, QObject* parent = nullptr);
    // Cancels a run still going, waits for its thread and gives the lease
    // back.
    ~TransferRunner() override;
    TransferRunner(const TransferRunner&) = delete;
    TransferRunner& operator=(const TransferRunner&) = delete;

    // What the work reports into; the signals come on the window's thread.
    QueuedTransferStatus& Status() { return *status_; }
    gktlink::CancelToken& Cancel() { return *cancel_; }

    // Window's thread, once: takes the port lease (a services pass hands it
    // over between two exchanges) and starts the work on its thread.
    void Start(Work work);
    // Window's thread: the window is closing. The work is cancelled, and
    // Finished comes as soon as it has returned, with no hold.
    void Abandon();
    // Window's thread: waits for the work's end and returns its outcome.
    // Later calls return the same outcome at once.
    gktlink::TransferOutcome Wait();

  signals:
    // The last message has been held, or the run was abandoned: the
    // progress dialog closes now.
    void Finished();

  private:
    void WorkEnded();
    void Timer1Timer();
    void Finish();

    gktlink::Port& port_;
    gktlink::PortLease& lease_;
    gktlink::CancelToken ownCancel_;
    gktlink::CancelToken* cancel_;
    QueuedTransferStatus* status_ = nullptr;
    QTimer* Timer1 = nullptr;

    std::thread thread_;
    bool leaseHeld_ = false;
    bool workEnded_ = false;
    bool abandoned_ = false;
    bool finished_ = false;
    // Written by the work's thread, read after the join.
    gktlink::TransferOutcome outcome_ = gktlink::TransferOutcome::Cancelled;
};

} // namespace gui

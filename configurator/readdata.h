#pragma once
// The configuration transfer thread: programs, reads or compares a copy of
// the configuration image over the port while the window's thread sits in the
// modal progress dialog, and hands back what became of the copy as a value
// that the window applies to its document. It never touches a widget: it reports through the
// dialog's transfer status and asks the window, through queued signals, to
// start the hold of the last message and to close the dialog.
//
// Its two waits (for the progress dialog to exist, for the hold to elapse)
// block on a condition and end at once when the window abandons the run
// (it is closing).

#include "configurator/core/block.h"
#include "configurator/core/difference.h"
#include "link/port.h"
#include "link/transfer.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace ostrel {

class TFormReadWriteAtion;

class TReadData : public QThread {
    Q_OBJECT
  public:
    // holdElapsed is the window's flag that its Timer1 sets after the hold;
    // cancel stops the run between two exchanges.
    TReadData(gktlink::TransferMode mode, const config::ConfigImage& image, gktlink::Port& port,
              std::atomic<bool>& holdElapsed, const gktlink::CancelToken& cancel, QObject* parent = nullptr);
    ~TReadData() override;

    const gktlink::TransferMode TransferMode;

    // Window's thread: the dialog reference or the hold flag has been set;
    // the thread looks again.
    void Wake();
    // Window's thread: the window is closing; the waits end now.
    void Abandon();

    // Before start: a program run first reads the controller's configuration
    // and keeps it in the history ("before-program"), or stops without
    // writing when it cannot.
    void SetBackup(bool on) { backup_ = on; }

    // What the run handed back; valid once the thread has ended.
    struct Result {
        gktlink::TransferOutcome outcome = gktlink::TransferOutcome::Cancelled;
        // The copy it was given as the run left it: what was read (a whole
        // read only), the controller's own byte cleared (program, compare).
        config::ConfigImage image;
        // What it read from the controller.
        config::ControllerImage controllerRead;
    };
    const Result& Handed() const {
        ended_.load(std::memory_order_acquire);
        return result_;
    }
    gktlink::TransferOutcome Outcome() const { return Handed().outcome; }
    const config::ControllerImage& ControllerRead() const { return Handed().controllerRead; }

  signals:
    // Emitted on the transfer thread, received on the window's thread: start
    // the 1500 ms hold of the last message (Timer1), then close the dialog
    // and repaint the window.
    void HoldRequested();
    void CloseRequested();

  protected:
    void run() override;

  private:
    void RunTransfer();
    // Waits until ready() or the run is abandoned; false when abandoned.
    template <typename Ready> bool WaitFor(Ready ready);

    gktlink::Port& port_;
    std::atomic<bool>& holdElapsed_;
    const gktlink::CancelToken& cancel_;
    Result result_;
    bool backup_ = false;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool abandoned_ = false;
    // run() is over: released by the thread as its last step and acquired
    // after the join, so that the hand-over of the image and the outcome is
    // visible to a race detector (Qt's own join is inside Qt, which it does
    // not see).
    std::atomic<bool> ended_{false};
};

} // namespace ostrel

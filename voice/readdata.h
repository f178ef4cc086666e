#pragma once
// The transfer thread of the voice programmer: one program, read or compare
// run over the window's port on a copy of the working image, then the end of
// the run (the 1.5 s hold of the final message and closing the progress
// dialog), which the window supplies. What the run read is handed back as
// images that the window applies to its document.
// It never touches a widget: everything it reports goes through its
// TransferStatus, which queues it to the window's thread.

#include "link/port.h"
#include "link/transfer.h"
#include "link/transferstatus.h"
#include "voice/core/voicebank.h"
#include "voice/core/voicetransfer.h"

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <functional>

namespace vokalo {

class TReadData : public QThread {
    Q_OBJECT
  public:
    // workingImage is copied: the thread never sees the window's phrases.
    TReadData(gktlink::TransferMode mode, gktlink::Port& port, gktlink::TransferStatus& status,
              const std::vector<uint8_t>& workingImage, voice::TransferControls& controls,
              std::function<void()> endOfRun, QObject* parent = nullptr);
    ~TReadData() override;

    const gktlink::TransferMode TransferMode;
    // Valid once the thread has ended.
    gktlink::TransferOutcome Result() const {
        ended_.load(std::memory_order_acquire);
        return result_;
    }
    // The copy as the run left it (after a successful read: what was read),
    // and everything the run read from the controller. Valid once ended.
    const std::vector<uint8_t>& WorkingImage() const {
        ended_.load(std::memory_order_acquire);
        return working_.Image;
    }
    const std::vector<uint8_t>& ReceivedImage() const {
        ended_.load(std::memory_order_acquire);
        return receive_.Image;
    }

    // QThread::wait, and then the hand-over of everything the run wrote (the
    // banks, the result) to the waiting thread: the end of run() publishes
    // it through ended_. Qt's own join does the same, but inside Qt, where a
    // race detector does not see it.
    bool wait(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

  protected:
    void run() override; // Execute

  private:
    gktlink::Port& port_;
    gktlink::TransferStatus& status_;
    voice::VoiceBank working_;
    voice::VoiceBank receive_;
    voice::TransferControls& controls_;
    std::function<void()> endOfRun_;
    gktlink::TransferOutcome result_ = gktlink::TransferOutcome::LinkFailed;
    std::atomic<bool> ended_{false}; // run() is over; released by the thread
};

} // namespace vokalo

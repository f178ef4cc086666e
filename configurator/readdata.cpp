#include "configurator/readdata.h"

#include "common/history.h"
#include "configurator/core/cntfile.h"
#include "configurator/core/configtransfer.h"
#include "configurator/readwriteaction.h"

namespace ostrel {

TReadData::TReadData(gktlink::TransferMode mode, const config::ConfigImage& image, gktlink::Port& port,
                     std::atomic<bool>& holdElapsed, const gktlink::CancelToken& cancel, QObject* parent)
    : QThread(parent), TransferMode(mode), port_(port), holdElapsed_(holdElapsed), cancel_(cancel) {
    result_.image = image;
}

TReadData::~TReadData() {
    // The creator deletes the thread after its end; should it not have ended,
    // the waits are let go first so that this never blocks for good.
    Abandon();
    wait();
    ended_.load(std::memory_order_acquire);
}

void TReadData::Wake() {
    // Taking the lock orders the flag written before against the waiter's
    // look at it.
    { std::lock_guard lock(mutex_); }
    wake_.notify_all();
}

void TReadData::Abandon() {
    {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
    }
    wake_.notify_all();
}

template <typename Ready> bool TReadData::WaitFor(Ready ready) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return abandoned_ || ready(); });
    return !abandoned_;
}

void TReadData::run() {
    RunTransfer();
    ended_.store(true, std::memory_order_release);
}

void TReadData::RunTransfer() {
    // The dialog exists before the first status text.
    if (!WaitFor([] { return FormReadWriteAtion.load() != nullptr; }))
        return;
    TFormReadWriteAtion* dialog = FormReadWriteAtion.load();
    config::ProgramBackup backup;
    backup.keep = [this](const config::ControllerImage& copy, const std::string& firmware) {
        return history::Record(history::Kind::Configuration, history::Operation::BeforeProgram, firmware,
                               port_.Name(), config::CntFileBytes(copy.image));
    };
    result_.outcome =
        config::RunConfigurationTransfer(TransferMode, result_.image, port_, dialog->Status(), cancel_,
                                         &result_.controllerRead, backup_ ? &backup : nullptr);

    // The last message stays on screen for the hold, timed from here; a run
    // stopped because the window closes has no message to hold.
    if (result_.outcome != gktlink::TransferOutcome::Cancelled) {
        holdElapsed_ = false;
        emit HoldRequested();
        WaitFor([this] { return holdElapsed_.load(); });
    }
    emit CloseRequested();
}

} // namespace ostrel

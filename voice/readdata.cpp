#include "voice/readdata.h"

namespace vokalo {

TReadData::TReadData(gktlink::TransferMode mode, gktlink::Port& port, gktlink::TransferStatus& status,
                     const std::vector<uint8_t>& workingImage, voice::TransferControls& controls,
                     std::function<void()> endOfRun, QObject* parent)
    : QThread(parent), TransferMode(mode), port_(port), status_(status), controls_(controls),
      endOfRun_(std::move(endOfRun)) {
    working_.Image = workingImage;
    setObjectName(QStringLiteral("TReadData"));
}

// Whoever deletes the thread has waited for it; this is the last guard.
TReadData::~TReadData() {
    wait();
}

void TReadData::run() {
    result_ = voice::RunVoiceTransfer(port_, status_, TransferMode, working_, receive_, controls_);
    if (endOfRun_)
        endOfRun_();
    ended_.store(true, std::memory_order_release);
}

bool TReadData::wait(QDeadlineTimer deadline) {
    const bool ended = QThread::wait(deadline);
    if (ended)
        ended_.load(std::memory_order_acquire);
    return ended;
}

} // namespace vokalo

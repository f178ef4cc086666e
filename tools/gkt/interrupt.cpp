#include "tools/gkt/interrupt.h"

#include "voice/core/texts.h"

#include <csignal>

namespace gkt {
namespace {

std::atomic<int> signalled{0};
std::atomic<gktlink::CancelToken*> cancelToken{nullptr};
static_assert(std::atomic<int>::is_always_lock_free &&
              std::atomic<gktlink::CancelToken*>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

constexpr int kSignals[] = {SIGINT, SIGTERM};
struct sigaction previous[2];
bool caught[2] = {false, false};

extern "C" void OnSignal(int sig) {
    int none = 0;
    if (!signalled.compare_exchange_strong(none, sig)) {
        // The second one: the default action, at once (the signal is blocked
        // in its handler, so it strikes when the handler returns).
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    if (gktlink::CancelToken* cancel = cancelToken.load())
        cancel->Cancel();
}

} // namespace

TransferInterrupt::TransferInterrupt(gktlink::CancelToken& cancel) {
    signalled = 0;
    cancelToken = &cancel;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls: an interrupted write to standard output must not count
    // as an output error. The port's waits look at their deadline themselves.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i) {
        caught[i] = ::sigaction(kSignals[i], nullptr, &previous[i]) == 0 &&
                    previous[i].sa_handler != SIG_IGN && ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

TransferInterrupt::~TransferInterrupt() {
    for (int i = 0; i < 2; ++i)
        if (caught[i])
            ::sigaction(kSignals[i], &previous[i], nullptr);
    cancelToken = nullptr;
}

bool TransferInterrupt::Requested() const {
    return signalled.load() != 0;
}

int TransferInterrupt::ExitStatus() const {
    return 128 + signalled.load();
}

int TransferInterrupt::Finish(gktlink::TransferStatus& status, bool toldByTransfer, int exitCode) const {
    if (exitCode == 0 || !Requested())
        return exitCode;
    if (!toldByTransfer)
        status.SetStatus(voice::text::kCancelled, gktlink::StatusColour::Red);
    return ExitStatus();
}

} // namespace gkt

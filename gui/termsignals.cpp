#include "gui/termsignals.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int pipeFds[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void OnTermSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[0], &byte, 1);
    errno = saved;
}

} // namespace

namespace gui {

TermSignals::TermSignals(QWidget* window) : window_(window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeFds) != 0)
        return;
    // Neither end may block: the handler must return at once, and the reader
    // empties the pipe until it is dry.
    for (int fd : pipeFds)
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(pipeFds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TermSignals::OnSignal);
    struct sigaction action = {};
    action.sa_handler = OnTermSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : kSignals)
        ::sigaction(sig, &action, nullptr);
}

TermSignals::~TermSignals() {
    for (int sig : kSignals)
        ::signal(sig, SIG_DFL);
    delete notifier_;
    for (int& fd : pipeFds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TermSignals::OnSignal() {
    char buffer[16];
    while (::read(pipeFds[1], buffer, sizeof buffer) > 0) {
    }
    // An open dialog is dismissed first, as cancelled, so that no modal loop
    // keeps the program alive; then the window closes and saves.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal == window_)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            break; // it refused to close
    }
    QTimer::singleShot(0, window_, [w = window_] { w->close(); });
}

} // namespace gui

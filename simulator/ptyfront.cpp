/*
 * Runs the controller model behind the master side of a pseudo-terminal. Open creates the pair and
 * sets the slave to raw mode at 4800 baud. Run then loops on ppoll: it hands each read to
 * Controller::Receive together with the rate the client set, and it queues each reply byte in
 * pending_ with the time the byte is due. Flush writes the bytes that are due. With pacing,
 * lineIn_ and lineOut_ carry the line's busy time from one read to the next, so requests and
 * replies that follow each other closely queue behind one another rather than overlapping.
 */
#include "simulator/ptyfront.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace gktsim {

namespace {

// Only these termios speeds are known. Any other speed, B0 included, gives 0, which Receive takes
// as a rate it does not know.
int RateOf(speed_t s) {
    switch (s) {
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    case B230400:
        return 230400;
    default:
        return 0;
    }
}

// Ten bits per character, so 4800 baud gives 2.083 ms a character and 115200 gives 0.087 ms. The
// caller must not pass 0.
double CharMs(int baud) {
    return 10000.0 / baud;
}

} // namespace

PtyFront::PtyFront(Controller& controller, bool pace, bool anyRate)
    : controller_(controller), pace_(pace), anyRate_(anyRate) {}

PtyFront::~PtyFront() {
    Close();
}

// A steady clock, so changing the wall clock cannot move the due times of queued bytes. A double
// keeps the fractions of a millisecond that paced timing needs.
double PtyFront::NowMs() const {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool PtyFront::Open(std::string& error) {
    // If a later step fails, master_ (and slave_) keep their descriptors, and Close, which the
    // destructor also calls, releases them.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    char name[256];
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        error = std::string("ptsname: ") + std::strerror(errno);
        return false;
    }
    slavePath_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        error = slavePath_ + ": " + std::strerror(errno);
        return false;
    }
    // Raw mode turns off echo and line editing, so bytes pass through untouched. The starting rate
    // of 4800 matches the rate the model listens at for text.
    termios tio{};
    ::tcgetattr(slave_, &tio);
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&tio, B4800);
    ::cfsetospeed(&tio, B4800);
    ::tcsetattr(slave_, TCSANOW, &tio);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

void PtyFront::Close() {
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    slave_ = master_ = -1;
}

// The rate is read through the master, so it sees what the client set on the slave. With anyRate_
// the result is always 0, so the model drops nothing as noise.
int PtyFront::ClientRate() const {
    if (anyRate_)
        return 0;
    termios tio{};
    if (::tcgetattr(master_, &tio) != 0)
        return 0;
    return RateOf(::cfgetospeed(&tio));
}

// Takes at most 1024 due bytes from the front of the queue and stops at the first byte that is not
// yet due. A short write removes only the bytes written, and the rest waits for the next pass.
void PtyFront::Flush(double nowMs) {
    uint8_t buf[1024];
    size_t n = 0;
    while (n < sizeof buf && n < pending_.size() && pending_[n].first <= nowMs) {
        buf[n] = pending_[n].second;
        ++n;
    }
    if (n == 0)
        return;
    const ssize_t k = ::write(master_, buf, n);
    if (k > 0)
        pending_.erase(pending_.begin(), pending_.begin() + k);
}

void PtyFront::Run(const std::atomic<bool>& stop) {
    std::vector<uint8_t> out;
    uint8_t buf[4096];
    while (!stop.load() && master_ >= 0) {
        const double now = NowMs();
        // Paced replies go out on time to the microsecond: a wait rounded up
        // to whole milliseconds would put half a millisecond on every reply,
        // several percent of a 115200-baud exchange.
        double waitMs = 100;
        if (!pending_.empty())
            waitMs = std::clamp(pending_.front().first - now, 0.0, 100.0);
        // The wait is rounded up to whole microseconds, so 0.3 ms becomes 300 µs rather than a
        // full millisecond.
        const long waitUs = long(std::ceil(waitMs * 1000.0));
        const timespec timeout{waitUs / 1000000, (waitUs % 1000000) * 1000};
        pollfd p{master_, POLLIN, 0};
        // POLLOUT is asked for only while a byte is due. A writable master would otherwise end
        // every wait at once and the loop would spin.
        if (!pending_.empty() && pending_.front().first <= now)
            p.events |= POLLOUT;
        const int r = ::ppoll(&p, 1, &timeout, nullptr);
        // A signal interrupts ppoll with EINTR. The loop then goes on and sees the stop flag on
        // its next test.
        if (r < 0 && errno != EINTR)
            break;
        if (r > 0 && (p.revents & POLLIN)) {
            const ssize_t k = ::read(master_, buf, sizeof buf);
            if (k > 0) {
                const double at = NowMs();
                const int rate = ClientRate();
                double arrival = at;
                if (pace_) {
                    // The characters came at once through the pseudo-terminal;
                    // on a real line the last one would arrive this much later.
                    lineIn_ = std::max(lineIn_, at) + double(k) * CharMs(rate ? rate : 4800);
                    // For example, 5 bytes read at 4800 baud put arrival 10.4 ms after the later
                    // of the read time and the end of the previous input.
                    arrival = lineIn_;
                }
                out.clear();
                // A reply goes out at the rate its request came at: the
                // character answering "FPRG\r" still at 4800 baud.
                const double charMs = CharMs(controller_.LineRate(arrival));
                controller_.Receive(buf, size_t(k), rate, arrival, out);
                // The first reply character cannot leave before the line has finished sending the
                // previous reply, nor before its request has arrived.
                double due = pace_ ? std::max(lineOut_, arrival) : at;
                const size_t first = pending_.size();
                for (uint8_t b : out) {
                    if (pace_)
                        due += charMs;
                    pending_.emplace_back(due, b);
                }
                if (pace_)
                    lineOut_ = due;
                // The adapter hands the reply over whole once its timer ran
                // out; the line itself is free again at once.
                if (replyLatencyMs_ > 0)
                    for (size_t i = first; i < pending_.size(); ++i)
                        pending_[i].first = due + replyLatencyMs_;
            }
        }
        Flush(NowMs());
        // The front closes only once the queue is empty, so the reply to the last request before
        // the disconnect still reaches the client.
        if (controller_.Disconnected() && pending_.empty()) {
            Close();
            break;
        }
    }
}

} // namespace gktsim

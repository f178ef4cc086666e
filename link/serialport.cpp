#include "link/serialport.h"

#include "common/portname.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <linux/serial.h>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace gktlink {

namespace {

using Clock = std::chrono::steady_clock;

speed_t SpeedOf(int baud) {
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    default:
        return B4800;
    }
}

int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

} // namespace

OpenError OpenErrorFromErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
        return OpenError::NoSuchPort;
    case EACCES:
    case EPERM:
    case EROFS:
        return OpenError::PermissionDenied;
    case EBUSY:
    case EWOULDBLOCK:
        return OpenError::Busy;
    case ENOTTY:
        return OpenError::NotSerialPort;
    default:
        return OpenError::Other;
    }
}

SerialPort::~SerialPort() {
    Close();
}

OpenError SerialPort::Open(const std::string& name) {
    std::lock_guard lock(Lock());
    lastOpenError_ = OpenDevice(name);
    return lastOpenError_;
}

OpenError SerialPort::LastOpenError() const {
    std::lock_guard lock(Lock());
    return lastOpenError_;
}

OpenError SerialPort::OpenDevice(const std::string& name) {
    Close();
    name_ = name;
    lost_ = false;
    const std::string path = portname::DevicePath(name);
    int fd;
    do
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        lastErrno_ = errno;
        return OpenErrorFromErrno(lastErrno_);
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        lastErrno_ = errno;
        ::close(fd);
        return lastErrno_ == ENOTTY || lastErrno_ == EINVAL ? OpenError::NotSerialPort
                                                            : OpenErrorFromErrno(lastErrno_);
    }
    // Another program of this kind holding the port keeps an advisory lock on
    // it; TIOCEXCL then keeps everybody else (but root) out.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        lastErrno_ = EBUSY;
        ::close(fd);
        return OpenError::Busy;
    }
    ::ioctl(fd, TIOCEXCL);
    lowLatency_ = RequestLowLatency(fd);
    fd_ = fd;
    if (!ApplySettings()) {
        lastErrno_ = errno;
        Close();
        return OpenError::Other;
    }
    // DTR and RTS low; a pseudo-terminal has no modem lines (ENOTTY/EINVAL).
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIC, &lines);
    ::tcflush(fd_, TCIOFLUSH);
    return OpenError::None;
}

// A USB adapter holds a short reply for its latency timer before passing it
// on (16 ms on an FTDI): with thousands of short replies in a transfer that
// adds up to more than a minute. Drivers that know the low-latency flag
// (ftdi_sio turns it into a 1 ms timer) get it; the others (pseudo-terminals,
// most built-in UARTs) refuse or ignore it, and the port works as before.
LowLatency SerialPort::RequestLowLatency(int fd) {
    serial_struct serial{};
    if (::ioctl(fd, TIOCGSERIAL, &serial) != 0)
        return LowLatency::Unsupported;
    if (serial.flags & ASYNC_LOW_LATENCY)
        return LowLatency::Granted;
    serial.flags |= ASYNC_LOW_LATENCY;
    return ::ioctl(fd, TIOCSSERIAL, &serial) == 0 ? LowLatency::Granted : LowLatency::Refused;
}

bool SerialPort::ApplySettings() {
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, SpeedOf(baud_));
    ::cfsetospeed(&tio, SpeedOf(baud_));
    return ::tcsetattr(fd_, TCSANOW, &tio) == 0;
}

void SerialPort::Close() {
    std::lock_guard lock(Lock());
    if (fd_ >= 0) {
        // The exclusive flag belongs to the terminal, not to this descriptor:
        // while someone else keeps the device open (the simulator keeps its
        // pseudo-terminal open) it would lock out the next opening.
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = -1;
    }
}

// Under the lock: the services thread asks while the window may be opening
// or closing the port. A port whose device went away counts as not open; an
// idle port is looked at too (a pulled adapter and a pseudo-terminal whose
// other end closed show a hang-up), so a window that talks to nobody notices.
bool SerialPort::Connected() const {
    std::lock_guard lock(Lock());
    if (fd_ < 0 || lost_)
        return false;
    pollfd p{fd_, 0, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
        lost_ = true;
    return !lost_;
}
std::string SerialPort::Name() const {
    std::lock_guard lock(Lock());
    return name_;
}
bool SerialPort::DeviceLost() const {
    std::lock_guard lock(Lock());
    return lost_;
}
int SerialPort::BaudRate() const {
    return baud_;
}

void SerialPort::SetBaudRate(int baud) {
    std::lock_guard lock(Lock());
    baud_ = baud;
    if (fd_ >= 0)
        ApplySettings();
}

void SerialPort::ClearQueues() {
    if (fd_ >= 0)
        ::tcflush(fd_, TCIOFLUSH);
}

bool SerialPort::WriteAll(const uint8_t* data, size_t size) {
    if (fd_ < 0 || lost_)
        return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(WriteTimeoutMs(size));
    size_t done = 0;
    while (done < size) {
        const ssize_t k = ::write(fd_, data + done, size - done);
        if (k > 0) {
            done += size_t(k);
            continue;
        }
        if (k < 0 && errno == EINTR)
            continue;
        if (k < 0 && errno != EAGAIN) {
            lost_ = true; // EIO: the device or the other end went away
            return false;
        }
        pollfd p{fd_, POLLOUT, 0};
        const int left = RemainingMs(deadline);
        if (left == 0)
            return false;
        const int r = ::poll(&p, 1, left);
        if (r < 0 && errno != EINTR)
            return false;
        if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            lost_ = true;
            return false;
        }
    }
    return true;
}

size_t SerialPort::Read(uint8_t* data, size_t size) {
    if (fd_ < 0 || lost_)
        return 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ReadTimeoutMs(size));
    size_t got = 0;
    bool hangUp = false;
    while (got < size) {
        // In raw mode with VMIN 0 an empty queue reads as 0 (not EAGAIN); a
        // hang-up shows in poll, and whatever arrived before it is still read.
        const ssize_t k = ::read(fd_, data + got, size - got);
        if (k > 0) {
            got += size_t(k);
            continue;
        }
        if (k < 0 && errno == EINTR)
            continue;
        if ((k < 0 && errno != EAGAIN) || hangUp) {
            lost_ = true; // EIO: the device or the other end went away
            break;
        }
        const int left = RemainingMs(deadline);
        if (left == 0)
            break;
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, left);
        if (r < 0 && errno != EINTR)
            break;
        if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
            hangUp = true;
    }
    return got;
}

} // namespace gktlink

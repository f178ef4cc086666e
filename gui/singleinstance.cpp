#include "gui/singleinstance.h"

#include "gui/startarguments.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// One line per connection: "show", or "open " and the file name's bytes in
// base64 (a file name may hold any byte but NUL and '/' ends nothing).
constexpr char kShowRequest[] = "show\n";
constexpr char kOpenPrefix[] = "open ";
// How long a later start waits for each step of its exchange: connecting,
// sending its request, the running copy closing the connection.
constexpr std::chrono::milliseconds kWait{2000};
// Far above any path; a line this long is not a request of this program.
constexpr qsizetype kMaxRequest = 64 * 1024;
// A connection that has not sent its line by then is dropped; a later start
// sends it at once.
constexpr int kIdleMs = 3000;
// Connections waiting to be taken while the window is busy.
constexpr int kBacklog = 50;

// A descriptor closed on every path.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }

  private:
    int fd_;
};

QByteArray Request(const QString& filePath) {
    if (filePath.isEmpty())
        return kShowRequest;
    return kOpenPrefix + gui::FileNameBytes(filePath).toBase64() + '\n';
}

QString UserName() {
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(::getuid());
}

// A folder (not a link) of this user's that nobody else may enter.
bool IsPrivateFolder(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

// The folder the socket lives in: the user's runtime folder, else a folder of
// the programs' own in the temporary folder, made with mode 0700. Anything
// another user could have made or may enter is refused (""): a socket there
// could be taken by that user, who would then make this user's starts end
// and receive the files they were to open.
QString SocketFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && IsPrivateFolder(runtime))
        return QFile::decodeName(runtime);
    const QByteArray own =
        QFile::encodeName(QDir::tempPath()) + "/gkt4100-" + QByteArray::number(qulonglong(::getuid()));
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return IsPrivateFolder(own) ? QFile::decodeName(own) : QString();
}

// The socket's address; false when the path does not fit in it (a shortened
// path would name another file).
bool SocketAddress(const QByteArray& path, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || path.contains('\0') || std::size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    return true;
}

// True when the other end of a connected local socket runs as this user.
bool PeerIsThisUser(int fd) {
    struct ucred cred {};
    socklen_t size = sizeof cred;
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && size == sizeof cred &&
           cred.uid == ::getuid();
}

// Waits until fd is ready for events (or has hung up) or the deadline has
// passed; false then.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, int(std::max<decltype(left)>(left, 0)));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// A connection to the socket at address, made within the time limit; none
// when nobody listens there.
Descriptor Connect(const sockaddr_un& address) {
    Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd)
        return Descriptor();
    const auto deadline = Clock::now() + kWait;
    for (;;) {
        if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
            errno == EISCONN)
            return fd;
        if (errno == EINTR)
            continue;
        if (errno == EINPROGRESS || errno == EALREADY) {
            int error = 0;
            socklen_t size = sizeof error;
            if (WaitFor(fd.Get(), POLLOUT, deadline) &&
                ::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
                return fd;
            return Descriptor();
        }
        // No socket there, or nobody listening on it.
        if (errno != EAGAIN || Clock::now() >= deadline)
            return Descriptor();
        // The running copy has not yet taken the connections before this
        // one: try again shortly.
        ::poll(nullptr, 0, 10);
    }
}

// Asks the copy listening at address; true when one of this user's answered.
bool AskRunning(const sockaddr_un& address, const QByteArray& request) {
    const Descriptor fd = Connect(address);
    if (!fd)
        return false;
    // Only a copy of this user's is told anything, above all a file's name.
    if (!PeerIsThisUser(fd.Get()))
        return false;
    const auto sendDeadline = Clock::now() + kWait;
    for (qsizetype sent = 0; sent < request.size();) {
        const ssize_t n =
            ::send(fd.Get(), request.constData() + sent, std::size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && errno == EAGAIN && WaitFor(fd.Get(), POLLOUT, sendDeadline))
            continue;
        else
            break;
    }
    // The first copy closes the connection once it has the request.
    const auto closeDeadline = Clock::now() + kWait;
    for (;;) {
        char ignored[256];
        const ssize_t n = ::recv(fd.Get(), ignored, sizeof ignored, 0);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        if (n < 0 && errno == EAGAIN && WaitFor(fd.Get(), POLLIN, closeDeadline))
            continue;
        break;
    }
    return true;
}

} // namespace

namespace gui {

// A connection taken from the listening socket: read as its bytes come until
// its line is complete, then closed. One that sends nothing, too much, or
// goes away mid-line is closed without a request.
class SingleInstance::Connection : public QObject {
  public:
    Connection(int fd, SingleInstance* owner)
        : QObject(owner), fd_(fd), notifier_(fd, QSocketNotifier::Read), owner_(owner) {
        connect(&notifier_, &QSocketNotifier::activated, this, &Connection::Read);
        idle_.setSingleShot(true);
        connect(&idle_, &QTimer::timeout, this, [this] {
            // What came while the window was busy still counts.
            Read();
            Close();
        });
        idle_.start(kIdleMs);
    }
    ~Connection() override {
        notifier_.setEnabled(false);
        if (fd_ >= 0)
            ::close(fd_);
    }

    // Closes the descriptor now; the object goes once the event loop has
    // left its notifier.
    void Close() {
        if (fd_ < 0)
            return;
        notifier_.setEnabled(false);
        idle_.stop();
        ::close(fd_);
        fd_ = -1;
        std::erase(owner_->connections_, this);
        deleteLater();
    }

  private:
    void Read() {
        while (fd_ >= 0) {
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (n <= 0) {
                // Gone before its line was complete.
                Close();
                return;
            }
            const qsizetype searchFrom = received_.size();
            received_.append(chunk, n);
            const qsizetype end = received_.indexOf('\n', searchFrom);
            if (end < 0 && received_.size() < kMaxRequest)
                continue;
            // A whole line, or more than a request may hold.
            const QByteArray line =
                end >= 0 && end + 1 < kMaxRequest ? received_.left(end + 1) : QByteArray();
            Close();
            // Answered from the event loop, outside this connection's
            // notifier: a slot may open a dialog with its own loop.
            if (!line.isEmpty())
                QMetaObject::invokeMethod(
                    owner_, [owner = owner_, line] { owner->OnRequest(line); }, Qt::QueuedConnection);
            return;
        }
    }

    int fd_;
    QSocketNotifier notifier_;
    QTimer idle_;
    QByteArray received_;
    SingleInstance* owner_;
};

SingleInstance::SingleInstance(const QString& programName, QObject* parent)
    : QObject(parent), programName_(programName) {}

SingleInstance::~SingleInstance() {
    Stop();
}

QString SingleInstance::ServerName(const QString& programName) {
    const QString folder = SocketFolder();
    if (folder.isEmpty())
        return QString();
    const QString name = QDir(folder).filePath(programName + QLatin1Char('-') + UserName());
    sockaddr_un address;
    return SocketAddress(QFile::encodeName(name), address) ? name : QString();
}

bool SingleInstance::AnotherIsRunning(const QString& filePath) {
    const QByteArray request = Request(filePath);
    const QByteArray path = QFile::encodeName(ServerName());
    sockaddr_un address;
    if (!SocketAddress(path, address)) {
        // Without a private place for the socket the program still works,
        // only unguarded.
        std::fprintf(stderr, "%s: no private folder for the socket that keeps one copy running\n",
                     qPrintable(programName_));
        return false;
    }
    if (AskRunning(address, request))
        return true;
    if (!Listen(path)) {
        // Another copy may have started listening since it was asked: then it
        // is running and its socket must stay.
        if (AskRunning(address, request))
            return true;
        // Nobody answers, so the socket was left behind by a copy that ended
        // abnormally: take it over.
        ::unlink(path.constData());
        // Without the socket the program still works, only unguarded.
        if (!Listen(path))
            return false;
    }
    return false;
}

bool SingleInstance::Listen(const QByteArray& path) {
    sockaddr_un address;
    if (listenFd_ >= 0 || !SocketAddress(path, address))
        return false;
    Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd)
        return false;
    // Only this user may connect (which takes write access to the socket
    // file). The socket's own mode is the file's from the start; the file's
    // is then set whatever the umask took away.
    ::fchmod(fd.Get(), S_IRWXU);
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false;
    struct stat st {};
    if (::chmod(path.constData(), S_IRWXU) != 0 || ::lstat(path.constData(), &st) != 0 ||
        ::listen(fd.Get(), kBacklog) != 0) {
        ::unlink(path.constData());
        return false;
    }
    socketPath_ = path;
    socketDevice_ = st.st_dev;
    socketInode_ = st.st_ino;
    listenFd_ = fd.Release();
    listenNotifier_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
    connect(listenNotifier_, &QSocketNotifier::activated, this, &SingleInstance::OnNewConnection);
    return true;
}

void SingleInstance::Stop() {
    // A request on its way is dropped with its connection.
    while (!connections_.empty())
        connections_.back()->Close();
    if (listenFd_ < 0)
        return;
    listenNotifier_->setEnabled(false);
    listenNotifier_->deleteLater();
    listenNotifier_ = nullptr;
    // The socket file goes, unless it is no longer the one this copy made.
    struct stat st {};
    if (::lstat(socketPath_.constData(), &st) == 0 && st.st_dev == socketDevice_ && st.st_ino == socketInode_)
        ::unlink(socketPath_.constData());
    ::close(listenFd_);
    listenFd_ = -1;
}

void SingleInstance::OnNewConnection() {
    while (listenFd_ >= 0) {
        Descriptor fd(::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors, say: the waiting connection is taken a
                // little later instead of the window spinning on it.
                listenNotifier_->setEnabled(false);
                QTimer::singleShot(100, listenNotifier_,
                                   [notifier = listenNotifier_] { notifier->setEnabled(true); });
            }
            return;
        }
        // Only a copy of this user's is listened to.
        if (!PeerIsThisUser(fd.Get()))
            continue;
        connections_.push_back(new Connection(fd.Release(), this));
    }
}

void SingleInstance::OnRequest(const QByteArray& line) {
    // Stopped since the request came: the window has closed.
    if (listenFd_ < 0)
        return;
    if (line == kShowRequest) {
        emit AnotherStartRequested();
    } else if (line.startsWith(kOpenPrefix) && line.endsWith('\n')) {
        const auto name = QByteArray::fromBase64Encoding(
            line.mid(qsizetype(sizeof kOpenPrefix) - 1).chopped(1), QByteArray::AbortOnBase64DecodingErrors);
        const QString path = FileNameFromBytes(*name);
        // Only an absolute path means the same file here as there.
        if (name && !name.decoded.isEmpty() && QDir::isAbsolutePath(path))
            emit FileHandedOver(path);
    }
}

} // namespace gui

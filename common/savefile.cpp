#include "common/savefile.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace savefile {
namespace {

// ".tmp", a process id and "-" and a counter, each of up to 10 digits.
constexpr size_t kLongestSuffix = 4 + 10 + 1 + 10;

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    void Reset(int fd) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes now and tells whether the close went well (the last write
    // errors of some file systems come only here).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

  private:
    int fd_;
};

// The target split into its folder and its name in that folder, with the
// beginning of the temporary files' names.
struct Place {
    std::string folder; // "." for a bare name
    std::string name;
    std::string stem; // the temporary files' names are stem + suffix
    Fd dir;           // the folder, for the *at calls (O_PATH)
};

bool Split(const std::string& path, Place& place) {
    const size_t slash = path.rfind('/');
    place.folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    place.name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (place.name.empty() || place.name == "." || place.name == "..")
        return false;
    place.dir.Reset(::open(place.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (place.dir.get() < 0)
        return false;
    // A temporary name must fit wherever the target's name fits: a name too
    // long for the suffix gives up its end (never in the middle of a UTF-8
    // character) to make room for it.
    long nameMax = ::fpathconf(place.dir.get(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = 255;
    place.stem = place.name;
    if (place.stem.size() + kLongestSuffix > size_t(nameMax)) {
        size_t keep = size_t(nameMax) > kLongestSuffix ? size_t(nameMax) - kLongestSuffix : 1;
        while (keep > 1 && (static_cast<unsigned char>(place.stem[keep]) & 0xC0) == 0x80)
            --keep;
        place.stem.resize(keep);
    }
    return true;
}

std::string TemporaryName(const Place& place) {
    static std::atomic<unsigned> counter{0};
    return place.stem + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Removes what saves of this target by processes that no longer run left
// behind (killed between creating their temporary file and renaming it).
// A live process's temporary file may be one it is writing now: kept.
void RemoveLeftovers(const Place& place) {
    DIR* d = ::opendir(place.folder.c_str());
    if (!d)
        return;
    const std::string prefix = place.stem + ".tmp";
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // The rest must be exactly "<pid>-<counter>".
        const char* p = name.data() + prefix.size();
        const char* end = name.data() + name.size();
        long pid = 0;
        unsigned long n = 0;
        auto r = std::from_chars(p, end, pid);
        if (r.ec != std::errc() || r.ptr == p || r.ptr == end || *r.ptr != '-' || pid <= 0)
            continue;
        const char* q = r.ptr + 1;
        r = std::from_chars(q, end, n);
        if (r.ec != std::errc() || r.ptr == q || r.ptr != end)
            continue;
        if (pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        struct stat st {};
        if (::fstatat(place.dir.get(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            (void)::unlinkat(place.dir.get(), e->d_name, 0);
    }
    ::closedir(d);
}

// Gives the new file the old one's owner (where the user may) and mode, and
// its contents, on the disk.
bool Fill(int fd, const struct stat* old, std::string_view contents) {
    if (old) {
        // Only the owner or root may give a file away; otherwise the new file
        // stays the user's, which is what a save by that user makes anyway.
        if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
        }
        (void)::fchmod(fd, old->st_mode & 07777);
    }
    return WriteAll(fd, contents) && ::fsync(fd) == 0;
}

enum class Placed { Done, Failed, NotOffered };

// The file system's unnamed temporary file, given a name only when whole: a
// save killed on the way leaves nothing behind. NotOffered when the file
// system (or a missing /proc) does not allow it; nothing has been changed then.
Placed SaveUnnamed(const Place& place, const struct stat* old, std::string_view contents) {
    // Created with mode 0666 so that the umask applies as to any file the
    // program creates (changing the umask to read it would race with other
    // threads creating files).
    Fd fd(::openat(place.dir.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (fd.get() < 0)
        return Placed::NotOffered;
    if (!Fill(fd.get(), old, contents))
        return Placed::Failed;
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd.get());
    // A new target gets its name at once; linking never replaces a file, so
    // one that appeared meanwhile is replaced through a temporary name below.
    if (!old) {
        if (::linkat(AT_FDCWD, self, place.dir.get(), place.name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return fd.Close() ? Placed::Done : Placed::Failed;
        if (errno != EEXIST)
            return errno == ENOENT ? Placed::NotOffered : Placed::Failed;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string tmp = TemporaryName(place);
        if (::linkat(AT_FDCWD, self, place.dir.get(), tmp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            return errno == ENOENT ? Placed::NotOffered : Placed::Failed;
        }
        const bool ok =
            fd.Close() && ::renameat(place.dir.get(), tmp.c_str(), place.dir.get(), place.name.c_str()) == 0;
        if (!ok)
            (void)::unlinkat(place.dir.get(), tmp.c_str(), 0);
        return ok ? Placed::Done : Placed::Failed;
    }
    return Placed::Failed;
}

// A named temporary file beside the target, renamed over it. A save killed on
// the way leaves it behind; RemoveLeftovers recognises it by its name.
bool SaveNamed(const Place& place, const struct stat* old, std::string_view contents) {
    std::string tmp;
    Fd fd;
    for (int attempt = 0; attempt < 100 && fd.get() < 0; ++attempt) {
        tmp = TemporaryName(place);
        fd.Reset(::openat(place.dir.get(), tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0666));
        if (fd.get() < 0 && errno != EEXIST)
            return false;
    }
    if (fd.get() < 0)
        return false;
    bool ok = Fill(fd.get(), old, contents);
    ok = fd.Close() && ok;
    if (ok)
        ok = ::renameat(place.dir.get(), tmp.c_str(), place.dir.get(), place.name.c_str()) == 0;
    if (!ok)
        (void)::unlinkat(place.dir.get(), tmp.c_str(), 0);
    return ok;
}

} // namespace

bool WriteWhole(const std::string& target, std::string_view contents, Temporary first) {
    // Through a symbolic link the file it points to is replaced, not the link;
    // the temporary file then lies beside that file, on its file system, so
    // the rename below never crosses file systems.
    std::string path = target;
    if (char* real = ::realpath(target.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    // Only an ordinary file is replaced: a device, a FIFO or a folder of that
    // name is refused (and never opened, so a FIFO cannot make the save wait).
    // A write-protected target is refused as an ordinary write would refuse
    // it; the rename below would otherwise replace it silently.
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || ::access(path.c_str(), W_OK) != 0))
        return false;
    Place place;
    if (!Split(path, place))
        return false;
    RemoveLeftovers(place);

    const struct stat* old = exists ? &st : nullptr;
    Placed placed = Placed::NotOffered;
    if (first == Temporary::Unnamed)
        placed = SaveUnnamed(place, old, contents);
    if (placed == Placed::NotOffered)
        placed = SaveNamed(place, old, contents) ? Placed::Done : Placed::Failed;
    if (placed != Placed::Done)
        return false;
    // The new name reaches the disk only with the folder.
    const int dir = ::open(place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool WriteNew(const std::string& path, std::string_view contents, unsigned mode) {
    Place place;
    if (!Split(path, place))
        return false;
    const int tmpfile = ::openat(place.dir.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode & 07777);
    if (tmpfile >= 0) {
        Fd fd(tmpfile);
        if (!Fill(fd.get(), nullptr, contents))
            return false;
        char self[32];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd.get());
        // Linking never replaces a file.
        if (::linkat(AT_FDCWD, self, place.dir.get(), place.name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return fd.Close();
        if (errno != ENOENT)
            return false;
        // No /proc: the named way below.
    }
    RemoveLeftovers(place);
    std::string tmp;
    Fd fd;
    for (int attempt = 0; attempt < 100 && fd.get() < 0; ++attempt) {
        tmp = TemporaryName(place);
        fd.Reset(::openat(place.dir.get(), tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          mode & 07777));
        if (fd.get() < 0 && errno != EEXIST)
            return false;
    }
    if (fd.get() < 0)
        return false;
    bool ok = Fill(fd.get(), nullptr, contents);
    ok = fd.Close() && ok;
    ok = ok && ::linkat(place.dir.get(), tmp.c_str(), place.dir.get(), place.name.c_str(), 0) == 0;
    const int error = errno;
    (void)::unlinkat(place.dir.get(), tmp.c_str(), 0);
    errno = error;
    return ok;
}

bool ReadUpTo(const std::string& path, size_t maxBytes, std::string& out) {
    out.clear();
    // Without O_NONBLOCK a FIFO would hold the open until a writer comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Only an ordinary file: a folder fails, and a terminal or a pipe could
    // keep the read waiting without end.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    out.resize(maxBytes);
    size_t got = 0;
    bool ok = true;
    while (got < maxBytes) {
        const ssize_t n = ::read(fd, out.data() + got, maxBytes - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

} // namespace savefile

// Time from starting a program to its first window being shown and painted,
// watched from outside the program on the X display (no hook in it):
//   first_paint [--keep] PROGRAM [ARGUMENTS...]
// prints "map MS paint MS pid PID": milliseconds from just before the program
// was started to the map of its first top-level window (at least 100 x 100)
// and to the first change of the window's top-left corner (menu bar) after
// the map, which is the program's first paint. The display must have no other
// program starting windows meanwhile (Xvfb of its own, no window manager).
// Without --keep the program is sent SIGTERM afterwards and waited for.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The corner's pixels, or empty when the window is gone.
std::vector<unsigned long> Corner(Display* d, Window w, int width, int height) {
    std::vector<unsigned long> px;
    XImage* img = XGetImage(d, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!img)
        return px;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            px.push_back(XGetPixel(img, x, y));
    XDestroyImage(img);
    return px;
}

bool Uniform(const std::vector<unsigned long>& px) {
    for (unsigned long p : px)
        if (p != px.front())
            return false;
    return true;
}

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int first = 1;
    bool keep = false;
    if (argc > 1 && std::strcmp(argv[1], "--keep") == 0) {
        keep = true;
        ++first;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: first_paint [--keep] PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "first_paint: no display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors); // a window may vanish while looked at
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    const Clock::time_point t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(ConnectionNumber(d));
        // The program's output is not wanted, and must not hold the caller's
        // pipe open after this watcher has ended (--keep).
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[first], argv + first);
        _exit(127);
    }
    if (pid < 0)
        return 2;

    double mapMs = -1, paintMs = -1;
    Window win = 0;
    int cw = 0, ch = 0;
    const double limitMs = 20000;
    while (mapMs < 0 && MsSince(t0) < limitMs) {
        if (XPending(d) == 0) {
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 50);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != MapNotify || e.xmap.override_redirect)
            continue;
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d, e.xmap.window, &a) || a.width < 100 || a.height < 100)
            continue;
        mapMs = MsSince(t0);
        win = e.xmap.window;
        cw = a.width < 64 ? a.width : 64;
        ch = a.height < 40 ? a.height : 40;
    }
    if (win) {
        // Before its first paint the corner shows one colour (the background);
        // the menu bar's text and frame make it several.
        const std::vector<unsigned long> before = Corner(d, win, cw, ch);
        if (!before.empty() && !Uniform(before))
            paintMs = MsSince(t0);
        while (paintMs < 0 && MsSince(t0) < limitMs) {
            const std::vector<unsigned long> now = Corner(d, win, cw, ch);
            if (now.empty())
                break;
            if (now != before)
                paintMs = MsSince(t0);
            else
                usleep(500);
        }
    }
    std::printf("map %.1f paint %.1f pid %d\n", mapMs, paintMs, int(pid));
    std::fflush(stdout);
    XCloseDisplay(d);
    if (!keep) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return mapMs >= 0 && paintMs >= 0 ? 0 : 1;
}

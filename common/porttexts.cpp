/*
 * Builds the status texts for a port that will not open, a device that was lost or vanished, and a
 * link failure just after plugging in. Probe gathers the environment once: whether brltty is
 * installed under roots.root, whether a ModemManager process runs under roots.proc, and the
 * device's group and age. Hints are added only when that environment supports them, and the
 * overloads taking only a port name run Probe themselves. TransferReports remembers the last
 * status it passed on, so a later link failure can add a line beneath it.
 */
#include "common/porttexts.h"

#include "common/linktexts.h"
#include "common/portname.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace porttexts {

namespace fs = std::filesystem;

namespace {

// COM names are shown with their device, as in "COM1 (/dev/ttyS0)"; other names are unchanged by
// DevicePath and shown alone.
std::string Shown(const std::string& name) {
    const std::string path = portname::DevicePath(name);
    return path == name ? name : name + " (" + path + ")";
}

bool AnyProcessNamed(const std::string& proc, const std::string& command) {
    std::error_code ec;
    for (fs::directory_iterator it(proc, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string pid = it->path().filename().string();
        // Only entries starting with a digit are taken as processes. An unreadable comm file skips
        // that entry, and an iteration error ends the scan as "not found".
        if (pid.empty() || !std::isdigit(static_cast<unsigned char>(pid[0])))
            continue;
        std::ifstream in(it->path() / "comm");
        std::string comm;
        if (in && std::getline(in, comm) && comm == command)
            return true;
    }
    return false;
}

std::string GroupName(gid_t gid) {
    // If the entry does not fit this buffer or no group exists, the numeric gid is shown instead.
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return found->gr_name;
    return std::to_string(gid);
}

const char kBrltty[] = "Если адаптер появляется и через секунду пропадает, его может занимать brltty "
                       "(программа для дисплеев Брайля): отключите её командой "
                       "sudo systemctl mask brltty-udev.service brltty.service "
                       "(или удалите пакет brltty) и подключите адаптер заново";

} // namespace

Environment Probe(const std::string& portName, const ProbeRoots& roots) {
    Environment environment;
    std::error_code ec;
    // Any one of these paths under the root marks brltty as installed; filesystem errors count as
    // absent.
    for (const char* program : {"usr/bin/brltty", "usr/sbin/brltty", "bin/brltty", "sbin/brltty"})
        if (fs::exists(fs::path(roots.root) / program, ec)) {
            environment.brlttyInstalled = true;
            break;
        }
    environment.modemManagerRunning = AnyProcessNamed(roots.proc, "ModemManager");
    struct stat st {};
    // When the device path cannot be stat'ed, the group and age keep their defaults.
    if (::stat(portname::DevicePath(portName).c_str(), &st) == 0) {
        environment.deviceGroup = GroupName(st.st_gid);
        timespec now{};
        // The age is the time since the node's status last changed, in fractional seconds, clamped
        // at zero if the clock is behind.
        if (::clock_gettime(CLOCK_REALTIME, &now) == 0)
            environment.deviceAgeSeconds = std::max(0.0, double(now.tv_sec - st.st_ctim.tv_sec) +
                                                             double(now.tv_nsec - st.st_ctim.tv_nsec) / 1e9);
    }
    return environment;
}

std::string OpenErrorText(gktlink::OpenError error, const std::string& portName,
                          const Environment& environment) {
    const std::string shown = Shown(portName);
    switch (error) {
    case gktlink::OpenError::None:
        return {};
    case gktlink::OpenError::NoSuchPort: {
        std::string text = "Порт " + shown + " не существует: проверьте имя порта и подключение адаптера";
        if (environment.brlttyInstalled)
            text += ". " + std::string(kBrltty);
        return text;
    }
    case gktlink::OpenError::PermissionDenied: {
        // The group is the device's own: dialout on Debian and Ubuntu, uucp
        // on Arch, something else where an administrator chose so.
        const std::string group = environment.deviceGroup.empty() ? "dialout" : environment.deviceGroup;
        return "Нет доступа к порту " + shown + ": пользователь должен состоять в группе " + group +
               " (sudo usermod -aG " + group + " $USER), затем войти в систему заново";
    }
    case gktlink::OpenError::Busy: {
        std::string text = "Порт " + shown + " занят другой программой";
        if (environment.modemManagerRunning)
            text += ". Сразу после подключения адаптер несколько секунд опрашивает ModemManager: "
                    "подождите полминуты или исключите адаптер для ModemManager правилом udev "
                    "со свойством ENV{ID_MM_DEVICE_IGNORE}=\"1\"";
        return text;
    }
    case gktlink::OpenError::NotSerialPort:
        return shown + " не является последовательным портом";
    case gktlink::OpenError::Other:
        break;
    }
    return "Невозможно открыть порт " + shown;
}

std::string OpenErrorText(gktlink::OpenError error, const std::string& portName) {
    if (error == gktlink::OpenError::None)
        return {};
    // None returns early, so a successful open never probes the system.
    return OpenErrorText(error, portName, Probe(portName));
}

std::string PortNotOpenText(const gktlink::Port& port) {
    const gktlink::OpenError error = port.LastOpenError();
    // None is treated like NoSuchPort and gets the plain port-not-found text rather than a
    // detailed one.
    if (error == gktlink::OpenError::None || error == gktlink::OpenError::NoSuchPort)
        return std::string(linktexts::kPortNotFound);
    return OpenErrorText(error, port.Name());
}

std::string DeviceLostText(const std::string& portName, const Environment& environment) {
    std::string text =
        "Связь через порт " + portName + " потеряна: устройство отключено или перестало отвечать";
    if (environment.brlttyInstalled)
        text += ". " + std::string(kBrltty);
    return text;
}

std::string DeviceLostText(const std::string& portName) {
    return DeviceLostText(portName, Probe(portName));
}

std::string ProbedAfterPluggingText(const Environment& environment) {
    // The hint needs ModemManager running and a device aged 0 to kModemManagerProbeSeconds; a
    // negative age, which a measurement in Probe never yields, gives nothing.
    if (!environment.modemManagerRunning || environment.deviceAgeSeconds < 0 ||
        environment.deviceAgeSeconds > kModemManagerProbeSeconds)
        return {};
    return "Адаптер подключён только что, и его, возможно, опрашивает ModemManager, путая ответы "
           "контроллера: "
           "подождите полминуты и повторите или исключите адаптер для ModemManager правилом udev "
           "со свойством ENV{ID_MM_DEVICE_IGNORE}=\"1\"";
}

std::string ProbedAfterPluggingText(const std::string& portName) {
    return ProbedAfterPluggingText(Probe(portName));
}

void TransferReports::SetStatus(const std::string& text, gktlink::StatusColour colour) {
    text_ = text;
    colour_ = colour;
    // The text and colour are kept before being passed on, so LinkFailed can extend the latest
    // status.
    to_.SetStatus(text, colour);
}

void TransferReports::LinkFailed(const Environment& environment) {
    const std::string line = ProbedAfterPluggingText(environment);
    // The hint goes on a new line under the current status and keeps its colour. With no status
    // yet it stands alone; with no hint nothing changes.
    if (!line.empty())
        SetStatus(text_.empty() ? line : text_ + "\n" + line, colour_);
}

std::string ShortLivedText(const std::string& portName, const Environment& environment) {
    // brltty is the only cause offered, so without it installed nothing is said.
    if (!environment.brlttyInstalled)
        return {};
    return "Порт " + Shown(portName) + " пропал через несколько секунд после появления. " + kBrltty;
}

} // namespace porttexts

/*
 * Builds the port list from sysfs: ListPorts walks class/tty and has FromSys turn each kernel name
 * into a PortInfo, dropping names with no device link and empty ttyS slots, then sorts by
 * NaturalLess. FromSys fills the device path, the by-id link, the driver and latency timer, and
 * the USB ids, maker, model and serial of the nearest USB ancestor. Describe reduces any name or
 * link to a kernel name and goes through the same FromSys. PathToKeep, Label and LatencyNote only
 * format an existing PortInfo.
 */
#include "common/serialports.h"

#include "common/portname.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace serialports {

namespace fs = std::filesystem;

namespace {

// The first line with trailing whitespace removed; empty when the file is missing, unreadable or
// empty, so callers cannot tell an absent attribute from an empty one.
std::string ReadLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line))
        return {};
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    return line;
}

// The makers of the common adapters, for those that do not name themselves
// (a CH340 gives no manufacturer string).
std::string VendorName(const std::string& vendorId) {
    // Consulted only when the adapter's own manufacturer file is empty or missing; an unknown
    // vendor id gives an empty maker.
    static const std::pair<const char*, const char*> kVendors[] = {
        {"0403", "FTDI"},
        {"1a86", "QinHeng"},
        {"067b", "Prolific"},
        {"10c4", "Silicon Labs"},
    };
    for (const auto& [id, name] : kVendors)
        if (vendorId == id)
            return name;
    return {};
}

// "ttyUSB10" after "ttyUSB9": the digits compared as numbers.
bool NaturalLess(const std::string& a, const std::string& b) {
    // Digit runs are compared by value and everything else char by char: "ttyUSB9" against
    // "ttyUSB10" reaches "9" and "10", and the shorter run after stripping zeros is the smaller,
    // so 9 sorts first.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) &&
            std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t ie = i, je = j;
            while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie])))
                ++ie;
            while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je])))
                ++je;
            const std::string na = a.substr(i, ie - i), nb = b.substr(j, je - j);
            // An all-zero run has no non-zero digit, so find_first_not_of gives npos, clamped to
            // the size, leaving "" for both "0" and "000", which then compare equal.
            const std::string ta = na.substr(std::min(na.find_first_not_of('0'), na.size()));
            const std::string tb = nb.substr(std::min(nb.find_first_not_of('0'), nb.size()));
            if (ta.size() != tb.size())
                return ta.size() < tb.size();
            if (ta != tb)
                return ta < tb;
            i = ie;
            j = je;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // One name is a prefix of the other in this sense, so the one with less left over is smaller:
    // "ttyS" before "ttyS0".
    return a.size() - i < b.size() - j;
}

// The by-id link of each kernel name, from udev's links in dev/serial/by-id.
std::string StablePath(const Roots& roots, const std::string& kernelName) {
    std::error_code ec;
    const fs::path dir = fs::path(roots.dev) / "serial" / "by-id";
    std::vector<std::string> found;
    // Any directory error, including a missing by-id folder on a machine without USB adapters,
    // ends the loop with no links found.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code lc;
        const fs::path target = fs::read_symlink(it->path(), lc);
        if (!lc && target.filename() == kernelName)
            found.push_back(it->path().string());
    }
    // Several links (an adapter with more interfaces) are told apart by name.
    std::sort(found.begin(), found.end());
    return found.empty() ? std::string() : found.front();
}

std::optional<PortInfo> FromSys(const Roots& roots, const std::string& kernelName) {
    std::error_code ec;
    const fs::path entry = fs::path(roots.sys) / "class" / "tty" / kernelName;
    // Virtual terminals and other ttys without a device link fail here and are left out of the
    // list.
    const fs::path device = fs::canonical(entry / "device", ec);
    if (ec || kernelName.empty() || kernelName.find('/') != std::string::npos)
        return std::nullopt;
    // A built-in UART slot with no UART reports type 0.
    if (kernelName.rfind("ttyS", 0) == 0 && ReadLine(entry / "type") == "0")
        return std::nullopt;
    PortInfo info;
    info.kernelName = kernelName;
    info.devicePath = (fs::path(roots.dev) / kernelName).string();
    info.stablePath = StablePath(roots, kernelName);
    std::error_code dc;
    const fs::path driver = fs::read_symlink(device / "driver", dc);
    if (!dc)
        info.driver = driver.filename().string();
    const std::string latency = ReadLine(device / "latency_timer");
    // Only plain digit strings shorter than six characters reach stoi, so it cannot throw or
    // overflow.
    if (!latency.empty() && std::all_of(latency.begin(), latency.end(), ::isdigit) && latency.size() < 6)
        info.latencyTimerMs = std::stoi(latency);
    // The USB device is the nearest ancestor that has a vendor number: the
    // port's interface for ttyACM, the interface's parent for ttyUSB.
    const fs::path sysRoot = fs::canonical(roots.sys, ec);
    for (fs::path p = device; !ec && p.has_parent_path() && p != sysRoot && p != p.root_path();
         p = p.parent_path()) {
        if (fs::exists(p / "idVendor")) {
            info.vendorId = ReadLine(p / "idVendor");
            info.productId = ReadLine(p / "idProduct");
            info.maker = ReadLine(p / "manufacturer");
            info.model = ReadLine(p / "product");
            info.serial = ReadLine(p / "serial");
            if (info.maker.empty())
                info.maker = VendorName(info.vendorId);
            break;
        }
        // A path that is its own parent would otherwise repeat this step for ever.
        if (p.parent_path() == p)
            break;
    }
    return info;
}

} // namespace

std::vector<PortInfo> ListPorts(const Roots& roots) {
    std::vector<PortInfo> ports;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(roots.sys) / "class" / "tty", ec), end; !ec && it != end;
         it.increment(ec))
        if (auto info = FromSys(roots, it->path().filename().string()))
            ports.push_back(*info);
    std::sort(ports.begin(), ports.end(),
              [](const PortInfo& a, const PortInfo& b) { return NaturalLess(a.kernelName, b.kernelName); });
    return ports;
}

std::optional<PortInfo> Describe(const std::string& name, const Roots& roots) {
    std::string path = portname::DevicePath(name);
    // A by-id link, or any link a user made, leads to the kernel's device.
    std::error_code ec;
    // If the name cannot be resolved (nothing at that path), its own last component is taken as
    // the kernel name, and FromSys decides whether such a port exists.
    const fs::path resolved = fs::canonical(path, ec);
    const std::string kernelName = (ec ? fs::path(path) : resolved).filename().string();
    return FromSys(roots, kernelName);
}

std::string PathToKeep(const PortInfo& port) {
    return port.stablePath.empty() ? port.devicePath : port.stablePath;
}

std::string LatencyNote(const PortInfo& port) {
    // The -1 of an adapter with no timer also falls here.
    if (port.latencyTimerMs <= 1)
        return {};
    return "задержка адаптера " + std::to_string(port.latencyTimerMs) +
           " мс: обмен медленнее; программа просит 1 мс при открытии порта, если не помогло — "
           "echo 1 | sudo tee /sys/bus/usb-serial/devices/" +
           port.kernelName + "/latency_timer";
}

std::string Label(const PortInfo& port) {
    // Model first, then maker and serial in parentheses: "FT232R USB UART (FTDI, A50285BI) —
    // /dev/ttyUSB0"; with no model, "FTDI, A50285BI — /dev/ttyUSB0"; with nothing known, just the
    // device path.
    std::string label;
    std::string details;
    for (const std::string* part : {&port.maker, &port.serial})
        if (!part->empty())
            details += (details.empty() ? "" : ", ") + *part;
    if (!port.model.empty())
        label = port.model + (details.empty() ? "" : " (" + details + ")");
    else if (!details.empty())
        label = details;
    label += (label.empty() ? "" : " — ") + port.devicePath;
    const std::string note = LatencyNote(port);
    if (!note.empty())
        label += " [" + note + "]";
    return label;
}

} // namespace serialports

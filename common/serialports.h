#pragma once
// The serial ports of this computer as a user recognises them: the kernel's
// name, the stable /dev/serial/by-id/ name of a USB adapter, and the
// adapter's driver, maker, model and serial number, read from sysfs and from
// the links udev makes. The roots are given so that a test can hand over a
// tree of its own.

#include <optional>
#include <string>
#include <vector>

namespace serialports {

struct Roots {
    std::string sys = "/sys";
    std::string dev = "/dev";
};

struct PortInfo {
    std::string kernelName;  // "ttyUSB0"
    std::string devicePath;  // "/dev/ttyUSB0"
    std::string stablePath;  // "/dev/serial/by-id/usb-FTDI_..."; empty when none
    std::string driver;      // "ftdi_sio", "ch341", "serial8250", ...
    std::string maker;       // "FTDI"; a known vendor's name when the adapter gives none
    std::string model;       // "FT232R USB UART"
    std::string serial;      // "A50285BI"
    std::string vendorId;    // "0403"
    std::string productId;   // "6001"
    int latencyTimerMs = -1; // the adapter's latency timer; -1 when it has none
};

// Every serial port with a device behind it, in natural order of the kernel
// names (ttyS2 before ttyS10). A built-in UART slot with no UART is left out.
std::vector<PortInfo> ListPorts(const Roots& roots = {});

// The port a name stands for: "COM2", a device path, a by-id link. Nothing
// when no serial port of that kernel name exists.
std::optional<PortInfo> Describe(const std::string& name, const Roots& roots = {});

// The name a settings file keeps: the stable by-id path when the port has
// one, else the device path.
std::string PathToKeep(const PortInfo& port);

// One line for a port list, e.g.
// "FT232R USB UART (FTDI, A50285BI) — /dev/ttyUSB0"; a latency timer above
// 1 ms is told at its end with what to do.
std::string Label(const PortInfo& port);

// The note on a slow latency timer ("задержка адаптера 16 мс: ..."), empty
// when the timer is 1 ms or the adapter has none.
std::string LatencyNote(const PortInfo& port);

} // namespace serialports

#pragma once
// The user's messages for a serial port that cannot be opened or went away,
// shared by both programs and gkt. One message per cause, and where Linux
// has a usual culprit it is named with what to do: brltty taking a USB
// adapter, ModemManager probing a new port, the group that owns the device.

#include "link/port.h"

#include <string>

namespace porttexts {

// What the computer around the port looks like, as far as the messages care.
struct Environment {
    bool brlttyInstalled = false;     // takes CH340/CP210x adapters on some systems
    bool modemManagerRunning = false; // probes new ttyACM/ttyUSB ports for seconds
    std::string deviceGroup;          // the group that owns the device; empty when unknown
};

// Where Probe looks: the file system root (for installed programs), the
// process table.
struct ProbeRoots {
    std::string root = "/";
    std::string proc = "/proc";
};

// Looks at the system for the port name (a COM name or a device path).
Environment Probe(const std::string& portName, const ProbeRoots& roots = {});

// The message for an opening error, naming the port; empty for None.
std::string OpenErrorText(gktlink::OpenError error, const std::string& portName,
                          const Environment& environment);
// The same, with the environment probed now.
std::string OpenErrorText(gktlink::OpenError error, const std::string& portName);

// What a transfer says when the port is not open: "Указанный COM порт не
// найден" when it was never opened or its device is missing; the cause when
// the device is there but the opening was refused (no permission, busy...),
// which "not found" would contradict.
std::string PortNotOpenText(const gktlink::Port& port);

// The message for a port whose device went away while in use.
std::string DeviceLostText(const std::string& portName, const Environment& environment);
std::string DeviceLostText(const std::string& portName);

} // namespace porttexts

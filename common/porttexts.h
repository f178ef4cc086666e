#pragma once
// The user's messages for a serial port that cannot be opened or went away,
// shared by both programs and gkt. One message per cause, and where Linux
// has a usual culprit it is named with what to do: brltty taking a USB
// adapter, ModemManager probing a new port, the group that owns the device.

#include "common/linktexts.h"
#include "link/port.h"
#include "link/transferstatus.h"

#include <string>

namespace porttexts {

// What the computer around the port looks like, as far as the messages care.
struct Environment {
    bool brlttyInstalled = false;     // takes CH340/CP210x adapters on some systems
    bool modemManagerRunning = false; // probes new ttyACM/ttyUSB ports for seconds
    std::string deviceGroup;          // the group that owns the device; empty when unknown
    // Seconds since the device node was made (its change time: udev sets its
    // owner when the adapter appears, and reading or writing leaves it
    // alone); negative when unknown.
    double deviceAgeSeconds = -1;
};

// How long after an adapter appears ModemManager may still be probing it.
inline constexpr double kModemManagerProbeSeconds = 20;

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

// The line told after a transfer's own failure text when the controller's
// replies made no sense because ModemManager was probing the adapter, which
// appeared moments ago; empty for any other cause.
std::string ProbedAfterPluggingText(const Environment& environment);
std::string ProbedAfterPluggingText(const std::string& portName);

// Passes a transfer's reports on and keeps its last status line, so that a
// transfer that failed on the line can tell why after its own text.
class TransferReports : public linktexts::TextStatus {
  public:
    explicit TransferReports(gktlink::TransferStatus& to) : to_(to) {}
    void SetStatus(const std::string& text, gktlink::StatusColour colour) override;
    void SetProgressMax(int max) override { to_.SetProgressMax(max); }
    void SetProgress(int position) override { to_.SetProgress(position); }
    void SetFirmwareId(const std::string& id) override { to_.SetFirmwareId(id); }
    // The transfer failed on the line (no valid reply): when ModemManager is
    // the likely cause, the status is told again, its text unchanged with
    // the line on ModemManager after it.
    void LinkFailed(const Environment& environment);
    void LinkFailed(const std::string& portName) { LinkFailed(Probe(portName)); }
    // A failure reported by the link is shown as the status base shows it.
    using linktexts::TextStatus::LinkFailed;

  private:
    gktlink::TransferStatus& to_;
    std::string text_;
    gktlink::StatusColour colour_ = gktlink::StatusColour::Normal;
};

// The message for a port that went away within seconds of appearing or
// opening, when brltty may have taken it; empty for any other cause.
std::string ShortLivedText(const std::string& portName, const Environment& environment);

} // namespace porttexts

#pragma once
// What the controller commands of gkt share: the status printed on the
// console, the port opened with its optional trace, configuration files
// loaded with the programs' messages.

#include "common/linktexts.h"
#include "configurator/core/block.h"
#include "link/port.h"
#include "link/serialport.h"
#include "link/tracingport.h"
#include "link/transferstatus.h"
#include "tools/gkt/commands.h"

#include <cstdio>
#include <memory>
#include <string>

namespace gkt {

// Prints the status texts one a line and the progress under them: live on a
// terminal, as "  position/maximum" lines otherwise. Red and blue texts are
// coloured on a terminal.
class ConsoleStatus : public linktexts::TextStatus {
  public:
    explicit ConsoleStatus(bool printFirmware = false);
    ~ConsoleStatus() override;

    void SetStatus(const std::string& text, gktlink::StatusColour colour) override;
    void SetProgressMax(int max) override;
    void SetProgress(int position) override;
    void SetFirmwareId(const std::string& id) override;
    // The controller's identifier as the run last reported it.
    const std::string& FirmwareId() const { return firmwareId_; }
    // Closes the progress line of the last operation.
    void EndProgress();

  private:
    bool tty_;
    bool printFirmware_;
    bool live_ = false;
    std::string lastText_;
    int max_ = 0;
    int position_ = 0;
    std::string firmwareId_;
};

// The serial port of --port, behind a tracing port when --trace is given.
class ToolPort {
  public:
    ToolPort() = default;
    ToolPort(const ToolPort&) = delete;
    ToolPort& operator=(const ToolPort&) = delete;
    ~ToolPort();

    // False when the trace file cannot be written (a file error; said on
    // standard error). An opening error of the port is printed with its
    // cause; a missing port is then reported by the transfer as not found,
    // as the programs do.
    bool Open(const GlobalOptions& options);
    // True when the port exists but could not be opened (no permission,
    // busy, ...): its one message is printed, and no transfer should follow
    // to call it "not found".
    bool Refused() const {
        return opened_ != gktlink::OpenError::None && opened_ != gktlink::OpenError::NoSuchPort;
    }
    gktlink::Port& Port() { return *port_; }
    // Tells when the device went away during the run, and closes the port.
    // False when the trace could not be written whole (said on standard error).
    bool Close();

  private:
    bool OpenTrace(const std::string& path);
    bool TraceWritten();

    std::string name_;
    std::string tracePath_;
    bool closed_ = false;
    gktlink::OpenError opened_ = gktlink::OpenError::None;
    gktlink::SerialPort serial_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace_{nullptr, &std::fclose};
    std::unique_ptr<gktlink::TracingPort> tracing_;
    gktlink::Port* port_ = &serial_;
};

// Loads a configuration file; a failure is printed with the program's
// message ("Невозможно открыть файл", "Неизвестный формат файла").
bool LoadCnt(const std::string& path, config::ConfigImage& image);

// Keeps a copy of what a successful transfer wrote or read in the history
// (history.cpp), unless --no-history was given. A copy that cannot be
// written is told on standard error and changes nothing else.
void KeepInHistory(const GlobalOptions& options, bool voice, const std::string& command,
                   const std::string& firmware, const std::string& bytes);

} // namespace gkt

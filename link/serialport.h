#pragma once
// A serial port over termios: real ports, USB adapters and pseudo-terminals.
// Opened non-blocking in raw mode, 8N1, no flow control, for exclusive use;
// DTR and RTS are cleared after opening where the device has them, and the
// driver is asked for low latency where it knows the request. Reads and
// writes wait with poll against one deadline for the whole call.

#include "link/port.h"

namespace gktlink {

// What became of the low-latency request of the last opening.
enum class LowLatency {
    Unsupported, // the driver knows no such request (a pseudo-terminal)
    Refused,     // it knows it but refused to set it
    Granted,
};

class SerialPort : public Port {
  public:
    SerialPort() = default;
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    OpenError Open(const std::string& name) override;
    void Close() override;
    bool Connected() const override;
    std::string Name() const override;
    void ClearQueues() override;
    bool WriteAll(const uint8_t* data, size_t size) override;
    size_t Read(uint8_t* data, size_t size) override;
    void SetBaudRate(int baud) override;
    int BaudRate() const override;
    bool DeviceLost() const override;
    OpenError LastOpenError() const override;

    // The errno of the last failed open, for messages that want it.
    int LastErrno() const { return lastErrno_; }
    // The answer to the low-latency request made by the last opening.
    LowLatency LowLatencyState() const { return lowLatency_; }

  private:
    bool ApplySettings();
    OpenError OpenDevice(const std::string& name);
    static LowLatency RequestLowLatency(int fd);

    int fd_ = -1;
    std::string name_;
    int baud_ = 4800;
    mutable bool lost_ = false; // Connected() notices a hang-up
    int lastErrno_ = 0;
    OpenError lastOpenError_ = OpenError::None;
    LowLatency lowLatency_ = LowLatency::Unsupported;
};

// The opening error for an errno value of open() or of the exclusive lock.
OpenError OpenErrorFromErrno(int error);

} // namespace gktlink

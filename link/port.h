#pragma once
// The serial port as the link layer sees it. SerialPort implements it over
// termios; the tests and the simulator have their own implementations.
//
// Who takes the port's lock (Lock()):
//   - the exchange layer (link/exchange.h: Exchange, LinkExchange, SendOnly,
//     DrainStray, and through them every command), from clearing the queues
//     to the end of its read or write;
//   - the implementations' own Open and Close (SerialPort, SimulatedPort,
//     TracingPort), SerialPort::SetBaudRate, and SerialPort's Connected,
//     Name and DeviceLost (another thread may be opening the port).
// Nothing else locks it and nothing above link/ calls ClearQueues, WriteAll
// or Read directly, so the services thread, a transfer and the port dialog
// never overlap in mid-exchange. ClearQueues, WriteAll and Read expect the
// caller to hold the lock.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace gktlink {

enum class OpenError {
    None,
    NoSuchPort,       // the device does not exist
    PermissionDenied, // the user may not open it (not in the device's group)
    Busy,             // another program holds it
    NotSerialPort,    // it exists but is no terminal device
    Other,
};

class Port {
  public:
    virtual ~Port() = default;

    // Opens the port by name ("COM2" stands for /dev/ttyS1; device paths as
    // they are). The rate stays what was set; 8N1, no flow control.
    virtual OpenError Open(const std::string& name) = 0;
    virtual void Close() = 0;
    // False once the device has gone away (DeviceLost), though the name stays
    // and Close/Open still work.
    virtual bool Connected() const = 0;
    virtual std::string Name() const = 0;

    // Drops whatever waits in the receive and transmit queues.
    virtual void ClearQueues() = 0;
    // Writes all bytes within the write time-out (base + per character);
    // false when they could not all be written (the device went away).
    virtual bool WriteAll(const uint8_t* data, size_t size) = 0;
    // Reads up to size bytes within the read time-out for that many
    // characters (base + per character) and returns the count received;
    // fewer than size means the time-out ran out or the device went away.
    virtual size_t Read(uint8_t* data, size_t size) = 0;
    virtual void SetBaudRate(int baud) = 0;
    virtual int BaudRate() const = 0;
    // True once the device has gone away while open (an adapter pulled out,
    // the other end of a pseudo-terminal closed): reads and writes fail
    // until the port is opened again.
    virtual bool DeviceLost() const { return false; }
    // Why the last opening failed; None after one that succeeded (or none).
    virtual OpenError LastOpenError() const { return OpenError::None; }

    // Read time-out: base + perChar * count milliseconds; write likewise.
    void SetTimeouts(int readBaseMs, int readPerCharMs, int writeBaseMs, int writePerCharMs) {
        readBaseMs_ = readBaseMs;
        readPerCharMs_ = readPerCharMs;
        writeBaseMs_ = writeBaseMs;
        writePerCharMs_ = writePerCharMs;
    }
    int ReadTimeoutMs(size_t count) const { return readBaseMs_ + readPerCharMs_ * int(count); }
    int WriteTimeoutMs(size_t count) const { return writeBaseMs_ + writePerCharMs_ * int(count); }

    // Held for a whole exchange, and by opening, closing and renaming.
    std::recursive_mutex& Lock() const { return lock_; }

  private:
    // 250 ms plus 5 ms per character for reading, 200 ms plus 15 ms per
    // character for writing.
    int readBaseMs_ = 250;
    int readPerCharMs_ = 5;
    int writeBaseMs_ = 200;
    int writePerCharMs_ = 15;
    mutable std::recursive_mutex lock_;
};

// The user's messages for these errors are in common/porttexts.h.

} // namespace gktlink

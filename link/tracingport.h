#pragma once
// A port that passes everything to another port and writes each character
// sent and received, time-stamped, in hexadecimal, to a trace file or to an
// exchange log in memory: the one place where a line is traced, whoever
// talks over it.
//
//   0.000000 open /dev/pts/3
//   0.000105 clear
//   0.000130 > 32 31 44 46 0D
//   0.052411 < 32 31 30 34 ... 0D (23 of 23)
//   0.612000 < (0 of 15, time-out)
//   1.204000 close
//
// Every line is flushed as it is written; a trace that could not be written
// whole is told by TraceError, so that nobody takes a cut trace for the whole
// conversation.

#include "link/exchangelog.h"
#include "link/port.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace gktlink {

class TracingPort : public Port {
  public:
    // trace stays owned by the caller and must outlive this port.
    TracingPort(Port& inner, std::FILE* trace);
    // The lines go to log, which must outlive this port.
    TracingPort(Port& inner, ExchangeLog& log);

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

    // 0 while every line reached the trace file; else the error number of
    // the first line that did not.
    int TraceError() const { return traceError_; }
    // The port the lines are about, and the log they go to (or none).
    Port& Inner() const { return inner_; }
    const ExchangeLog* Log() const { return log_; }

  private:
    void SyncTimeouts();
    std::string Stamp() const;
    static std::string Bytes(const uint8_t* data, size_t size);
    void Emit(std::string line);

    Port& inner_;
    std::FILE* trace_ = nullptr;
    ExchangeLog* log_ = nullptr;
    bool open_ = false; // opened, not closed since: a close is traced once
    int traceError_ = 0;
    std::chrono::steady_clock::time_point start_;
};

} // namespace gktlink

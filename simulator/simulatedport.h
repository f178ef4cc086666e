#pragma once
// A Port that talks to an in-process Controller model directly: the link
// layer, the transfers and the windows can run against a controller without
// hardware and without a pseudo-terminal.
//
// Timing: the same time-outs as a real port, but nothing waits. The port
// keeps a virtual clock (NowMs) that advances by the line time of what is
// written (10 bits per character at the port's rate), by the line time of a
// reply that is read whole, and by the full read time-out when a read comes
// up short. The model sees that clock, so its fast mode ends after its quiet
// time of virtual quiet, and characters sent at a rate the model is not
// listening at are lost as on a real line.
//
//   gktsim::Controller controller;            // memories 0xFF, "QN.01.03", state 4
//   controller.faults.shortReplies = 2;       // optional faults
//   gktsim::SimulatedPort port(controller);
//   port.Open("COM2");                        // any name; FailOpen() to refuse
//   ... run a transfer over port ...
//   controller.Count("write1");               // what the model saw
//
// The model's disconnect fault makes the port lost (DeviceLost, no longer
// Connected): writes fail and reads return nothing more. Thread-safe for one user at a time (each
// call locks); read the model only when no transfer runs.

#include "link/port.h"
#include "simulator/controller.h"

#include <deque>
#include <mutex>
#include <vector>

namespace gktsim {

class SimulatedPort : public gktlink::Port {
  public:
    explicit SimulatedPort(Controller& controller);

    // The next openings fail with this error (None: they succeed again).
    void FailOpen(gktlink::OpenError error) { failOpen_ = error; }
    // The device goes away as an adapter pulled out: the port is lost (not
    // Connected) and every opening fails with NoSuchPort until Plug().
    void Unplug();
    // The device is back under its name: the next opening succeeds.
    void Plug();
    // Virtual time spent on the line since construction, in milliseconds.
    double NowMs() const;

    gktlink::OpenError Open(const std::string& name) override;
    void Close() override;
    bool Connected() const override;
    std::string Name() const override;
    void ClearQueues() override;
    bool WriteAll(const uint8_t* data, size_t size) override;
    size_t Read(uint8_t* data, size_t size) override;
    void SetBaudRate(int baud) override;
    int BaudRate() const override;
    bool DeviceLost() const override;
    gktlink::OpenError LastOpenError() const override;

  private:
    static double CharMs(int baud) { return 10000.0 / baud; }

    Controller& controller_;
    mutable std::mutex mutex_;
    gktlink::OpenError failOpen_ = gktlink::OpenError::None;
    gktlink::OpenError lastOpen_ = gktlink::OpenError::None;
    bool open_ = false;
    bool lost_ = false;
    bool unplugged_ = false;
    std::string name_;
    int baud_ = 4800;
    double now_ = 0;
    std::deque<uint8_t> received_;
    std::vector<uint8_t> reply_;
};

} // namespace gktsim

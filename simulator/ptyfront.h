#pragma once
// The controller model on a pseudo-terminal. The master side is this front's;
// programs open the slave path like any serial port. The slave is kept open
// here too, so the line survives clients coming and going. The rate a client
// set on the slave is read back through the master: the model hears only
// characters sent at the rate it listens at.
//
// With pacing, characters reach the model and replies leave it at the line
// rate (10 bits per character), so timing and benchmarks match a real line;
// without it replies go out at once (after the reply latency, if one is set).

#include "simulator/controller.h"

#include <atomic>
#include <deque>
#include <string>

namespace gktsim {

class PtyFront {
  public:
    PtyFront(Controller& controller, bool pace, bool anyRate = false);
    ~PtyFront();
    PtyFront(const PtyFront&) = delete;
    PtyFront& operator=(const PtyFront&) = delete;

    // Each reply is held this long after its last character left the line
    // and then handed over at once, as a USB adapter's latency timer holds
    // a short reply (16 ms by default on an FTDI, 1 ms at low latency).
    void SetReplyLatency(double ms) { replyLatencyMs_ = ms; }

    // Creates the pseudo-terminal in raw mode; false with a message on error.
    bool Open(std::string& error);
    const std::string& SlavePath() const { return slavePath_; }
    // Serves the line until stop is set or the model's disconnect fault fires
    // (then both ends are closed, so clients see the device vanish).
    void Run(const std::atomic<bool>& stop);
    void Close();

  private:
    double NowMs() const;
    int ClientRate() const;
    void Flush(double nowMs);

    Controller& controller_;
    bool pace_;
    bool anyRate_;
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    double lineIn_ = 0;  // when the last character received is through the line
    double lineOut_ = 0; // when the last character queued leaves the line
    double replyLatencyMs_ = 0;
    std::deque<std::pair<double, uint8_t>> pending_;
};

} // namespace gktsim

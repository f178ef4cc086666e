// The client's own turnaround per exchange: for each of the six transfers,
// the time from the moment the last character of a reply has been read to
// the moment the next request starts going out (clearing the queues, the
// checks of the reply, storing it, building the next request, reporting
// progress), measured in this process around the real serial port code
// against gkt4100-sim on a pseudo-terminal, unpaced (it answers at once).
//   turnaround_bench PORT      (the simulator's pseudo-terminal)

#include "configurator/core/block.h"
#include "configurator/core/configtransfer.h"
#include "configurator/core/modemeeprom.h"
#include "link/serialport.h"
#include "voice/core/voicebank.h"
#include "voice/core/voicetransfer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Forwards to the serial port and notes when a read got all it asked for and
// when the next write starts.
class StampingPort : public gktlink::Port {
  public:
    explicit StampingPort(gktlink::Port& inner) : inner_(inner) {}
    std::vector<double> turnaroundUs;

    gktlink::OpenError Open(const std::string& name) override {
        Sync();
        return inner_.Open(name);
    }
    void Close() override { inner_.Close(); }
    bool Connected() const override { return inner_.Connected(); }
    std::string Name() const override { return inner_.Name(); }
    void ClearQueues() override { inner_.ClearQueues(); }
    bool WriteAll(const uint8_t* data, size_t size) override {
        if (replied_) {
            turnaroundUs.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - replyAt_).count());
            replied_ = false;
        }
        Sync();
        return inner_.WriteAll(data, size);
    }
    size_t Read(uint8_t* data, size_t size) override {
        Sync();
        const size_t got = inner_.Read(data, size);
        replyAt_ = Clock::now();
        replied_ = got == size;
        return got;
    }
    void SetBaudRate(int baud) override { inner_.SetBaudRate(baud); }
    int BaudRate() const override { return inner_.BaudRate(); }

  private:
    // The transfers set their time-outs on this port; the inner one uses them.
    void Sync() {
        inner_.SetTimeouts(ReadTimeoutMs(0), ReadTimeoutMs(1) - ReadTimeoutMs(0), WriteTimeoutMs(0),
                           WriteTimeoutMs(1) - WriteTimeoutMs(0));
    }
    gktlink::Port& inner_;
    Clock::time_point replyAt_;
    bool replied_ = false;
};

struct Quiet : gktlink::TransferStatus {
    void SetStatus(const std::string&, gktlink::StatusColour) override {}
    void SetProgressMax(int) override {}
    void SetProgress(int) override {}
    void SetFirmwareId(const std::string&) override {}
    void LinkFailed(const gktlink::LinkFailure&) override {}
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p / 100.0 * double(v.size())));
    return v[i];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: turnaround_bench PORT\n");
        return 2;
    }
    using gktlink::TransferMode;
    gktlink::SerialPort serial;
    StampingPort port(serial);
    if (port.Open(argv[1]) != gktlink::OpenError::None) {
        std::fprintf(stderr, "turnaround_bench: cannot open %s\n", argv[1]);
        return 2;
    }
    Quiet status;
    int failures = 0;
    auto report = [&](const char* name) {
        std::printf("%-20s %5zu exchanges: turnaround median %6.1f us, 99th percentile %6.1f us\n", name,
                    port.turnaroundUs.size(), Percentile(port.turnaroundUs, 50),
                    Percentile(port.turnaroundUs, 99));
        port.turnaroundUs.clear();
    };

    config::ConfigImage image;
    config::SetDefaultsAll(image);
    Modemeeprom::ClearConnectionTypes(image.connections);
    const std::pair<TransferMode, const char*> configRuns[] = {
        {TransferMode::Program, "configuration program"},
        {TransferMode::Read, "configuration read"},
        {TransferMode::Compare, "configuration compare"}};
    for (const auto& [mode, name] : configRuns) {
        port.SetBaudRate(4800);
        port.SetTimeouts(250, 5, 200, 15);
        failures +=
            config::RunConfigurationTransfer(mode, image, port, status) != gktlink::TransferOutcome::Success;
        report(name);
    }

    voice::VoiceBank working, receive;
    working.ClearSlot(0);
    for (uint32_t i = 0; i < voice::kSampleCapacity; ++i)
        working.AddSample(0, int16_t((i * 7919) & 0x3FFF));
    working.BuildImage();
    const std::pair<TransferMode, const char*> voiceRuns[] = {{TransferMode::Program, "voice program"},
                                                              {TransferMode::Read, "voice read"},
                                                              {TransferMode::Compare, "voice compare"}};
    for (const auto& [mode, name] : voiceRuns) {
        voice::TransferControls controls;
        failures += voice::RunVoiceTransfer(port, status, mode, working, receive, controls) !=
                    gktlink::TransferOutcome::Success;
        report(name);
    }
    port.Close();
    if (failures)
        std::fprintf(stderr, "turnaround_bench: %d transfers failed\n", failures);
    return failures == 0 ? 0 : 1;
}

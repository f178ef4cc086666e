// The voice memory transfer of a full memory against the in-process
// controller model: the time the line needs at its real rates (4800 baud for
// identification, 115200 baud in the fast mode), as the simulated port counts
// it, and the computer time the transfer code itself takes.

#include "common/linktexts.h"
#include "simulator/controller.h"
#include "simulator/simulatedport.h"
#include "voice/core/voicetransfer.h"

#include <chrono>
#include <cstdio>

namespace {

struct Quiet : linktexts::TextStatus {
    std::string last;
    void SetStatus(const std::string& text, gktlink::StatusColour) override { last = text; }
    void SetProgressMax(int) override {}
    void SetProgress(int) override {}
    void SetFirmwareId(const std::string&) override {}
};

} // namespace

int main() {
    using namespace voice;
    using gktlink::TransferMode;
    VoiceBank working, receive;
    working.ClearSlot(0);
    for (uint32_t i = 0; i < kSampleCapacity; ++i)
        working.AddSample(0, int16_t((i * 7919) & 0x3FFF));
    working.BuildImage();

    int failures = 0;
    const std::pair<TransferMode, const char*> runs[] = {{TransferMode::Program, "program and verify"},
                                                         {TransferMode::Compare, "compare"},
                                                         {TransferMode::Read, "read"}};
    for (const auto& [mode, name] : runs) {
        gktsim::Controller controller;
        if (mode != TransferMode::Program)
            std::copy(working.Image.begin(), working.Image.end(), controller.memory2.begin() + kVoiceAddress);
        gktsim::SimulatedPort port(controller);
        port.Open("sim");
        Quiet status;
        TransferControls controls;
        const auto a = std::chrono::steady_clock::now();
        const auto result = RunVoiceTransfer(port, status, mode, working, receive, controls);
        const double wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
        std::printf("%-19s full memory: line time %.1f s at the real rates, computer time %.0f ms (%s)\n",
                    name, port.NowMs() / 1000.0, wallMs, status.last.c_str());
        failures += result != gktlink::TransferOutcome::Success;
    }
    return failures == 0 ? 0 : 1;
}

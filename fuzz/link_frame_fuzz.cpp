// Fuzzes both ends of the link's frame parsing: the controller model's
// request parser (text frames, "FPRG", raw fast-mode frames) and the
// program side's reply checks of the identification and the memory commands.

#include "link/commands.h"
#include "link/exchange.h"
#include "simulator/controller.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A list of accepted identifiers, as a program hands it in.
constexpr std::string_view kAccepted[2] = {"QN.01.03", " E.02.03"};

// Answers every request with the fuzzer's bytes, a piece at a time.
class FuzzPort : public gktlink::Port {
  public:
    FuzzPort(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    gktlink::OpenError Open(const std::string&) override { return gktlink::OpenError::None; }
    void Close() override {}
    bool Connected() const override { return true; }
    std::string Name() const override { return "fuzz"; }
    void ClearQueues() override {}
    bool WriteAll(const uint8_t*, size_t) override { return true; }
    size_t Read(uint8_t* out, size_t n) override {
        const size_t k = std::min(n, size_ - at_);
        std::copy(data_ + at_, data_ + at_ + k, out);
        at_ += k;
        return k;
    }
    void SetBaudRate(int) override {}
    int BaudRate() const override { return 4800; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

struct NullStatus : gktlink::TransferStatus {
    void SetStatus(const std::string&, gktlink::StatusColour) override {}
    void SetProgressMax(int) override {}
    void SetProgress(int) override {}
    void SetFirmwareId(const std::string&) override {}
    void LinkFailed(const gktlink::LinkFailure&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        gktsim::Controller controller;
        std::vector<uint8_t> out;
        double now = 0;
        // The bits of the first byte pick, piece by piece, the rate the model
        // listens at, the other rate (noise) or an unknown rate; now and then
        // the line stays quiet long enough to end the fast mode.
        const unsigned pick = size ? data[0] : 0;
        for (size_t i = 0, k = 0; i < size; i += 64, ++k, now += k % 5 == 4 ? 2500 : 100) {
            const size_t n = std::min<size_t>(64, size - i);
            const int rate = controller.LineRate(now);
            const int other = rate == gktsim::Controller::kTextRate ? gktsim::Controller::kFastRate
                                                                    : gktsim::Controller::kTextRate;
            const unsigned bits = (pick >> (2 * (k % 4))) & 3;
            controller.Receive(data + i, n, bits == 2 ? other : bits == 3 ? 0 : rate, now, out);
        }
    }
    {
        FuzzPort port(data, size);
        NullStatus status;
        uint8_t buffer[600];
        gktlink::IdentifyController(port, kAccepted, status);
        gktlink::ReadMemory1(port, 0, 300, buffer, status);
        gktlink::WriteMemory2(port, 512, 40, buffer, status);
        gktlink::ReadMemory2(port, 1024, 600, buffer, status);
    }
    {
        // The page-service replies, the data taken as one reply text.
        const char* text = reinterpret_cast<const char*>(data);
        gktlink::ParseIdentifyReply(text, size);
        gktlink::ParsePinReply(text, size);
        gktlink::ParseRegisterReply(text, size);
        gktlink::ParseClockReply(text, size);
        gktlink::ParseInputReply(text, size, size ? data[0] & 7 : 0);
        gktlink::ParseKeyReply(text, size);
        gktlink::ShowableIdentifier(std::string_view(text, std::min<size_t>(size, 8)));
    }
    return 0;
}

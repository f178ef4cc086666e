// Memory of the voice programmer's two banks: the peak resident size of the
// process after constructing them, after filling the working bank's whole
// voice memory and building and parsing its image, and after copying it into
// the receive bank.

#include "voice/core/voicebank.h"

#include <cstdio>
#include <memory>
#include <sys/resource.h>

namespace {

long PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

size_t SlotBytes(const voice::VoiceBank& b) {
    size_t n = 0;
    for (const auto& s : b.Slots)
        n += s.Data.capacity();
    return n;
}

} // namespace

int main() {
    using namespace voice;
    const long base = PeakKb();
    std::printf("peak resident size at start: %ld KB\n", base);
    auto working = std::make_unique<VoiceBank>();
    auto receive = std::make_unique<VoiceBank>();
    std::printf("two empty banks: peak %ld KB (+%ld KB), slot buffers %zu bytes\n", PeakKb(), PeakKb() - base,
                SlotBytes(*working) + SlotBytes(*receive));

    // The whole memory in the 35 event slots, as an import fills them: each
    // slot reserved for its phrase, then filled sample by sample.
    for (int k = 0; k < kEventCount; ++k) {
        const uint32_t n =
            k + 1 < kEventCount ? kSampleCapacity / kEventCount / 2 * 2 : working->FreeSamples();
        working->ClearSlot(uint8_t(k));
        working->ReserveSlot(uint8_t(k), n);
        for (uint32_t i = 0; i < n; ++i)
            working->AddSample(uint8_t(k), int16_t((i * 7919) & 0x3FFF));
    }
    working->BuildImage();
    working->ParseImage();
    receive->CopyImageFrom(*working);
    std::printf("full working bank (%u samples), image built and parsed, copied: peak %ld KB (+%ld KB), "
                "slot buffers %zu bytes\n",
                working->UsedSamples(), PeakKb(), PeakKb() - base, SlotBytes(*working) + SlotBytes(*receive));
    std::printf("for scale: one image is %zu KB; 80 full-size slot buffers would be %zu KB\n",
                kVoiceImageSize / 1024, 80 * kVoiceImageSize / 1024);
    return 0;
}

#include "voice/core/voicedocument.h"

#include "voice/core/voicefile.h"

#include <algorithm>

namespace voice {

int VoiceDocument::Listen(Listener listener) {
    return listeners_.Add(std::move(listener));
}

void VoiceDocument::Unlisten(int id) {
    listeners_.Remove(id);
}

VoiceDocument::Snapshot VoiceDocument::Take() const {
    Snapshot s;
    s.phrases.reserve(bank_.Slots.size());
    for (const VoiceSlot& slot : bank_.Slots)
        s.phrases.emplace_back(slot.Count, slot.Data);
    return s;
}

std::vector<int> VoiceDocument::ChangedSince(const Snapshot& before) const {
    std::vector<int> changed;
    for (size_t i = 0; i < bank_.Slots.size(); ++i) {
        const VoiceSlot& now = bank_.Slots[i];
        const auto& [count, data] = before.phrases[i];
        // Only the codes of the phrase count; a buffer may hold spare bytes.
        const size_t bytes = (size_t(count) + 1) / 2;
        const bool same = now.Count == count && now.Data.size() >= bytes && data.size() >= bytes &&
                          std::equal(data.begin(), data.begin() + long(bytes), now.Data.begin());
        if (!same)
            changed.push_back(int(i));
    }
    return changed;
}

void VoiceDocument::Announce(VoiceChangeKind kind, std::vector<int> events) {
    listeners_.Tell(VoiceChange{kind, std::move(events)});
}

void VoiceDocument::Edit(VoiceChangeKind kind, const std::function<void(VoiceBank&)>& change) {
    const Snapshot before = Take();
    change(bank_);
    std::vector<int> changed = ChangedSince(before);
    if (!changed.empty())
        Announce(kind, std::move(changed));
}

void VoiceDocument::Clear() {
    const Snapshot before = Take();
    bank_.ClearSlots();
    bank_.BuildImage();
    Announce(VoiceChangeKind::Clear, ChangedSince(before));
}

int VoiceDocument::Load(const std::string& path) {
    const Snapshot before = Take();
    const int result = LoadVoiceFile(path, bank_.Image);
    if (result != 0)
        return result;
    bank_.ParseImage();
    Announce(VoiceChangeKind::Open, ChangedSince(before));
    return result;
}

void VoiceDocument::ApplyImage(const std::vector<uint8_t>& image, VoiceChangeKind kind) {
    Edit(kind, [&](VoiceBank& bank) {
        std::copy(image.begin(), image.begin() + long(std::min(image.size(), bank.Image.size())),
                  bank.Image.begin());
        bank.ParseImage();
    });
}

} // namespace voice

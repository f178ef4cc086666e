/*
 * Every change to the phrases follows one pattern: Take copies each slot's count and codes, the
 * change runs on the bank, ChangedSince compares slot by slot, and Changed stores the differing
 * slots' old and new phrases as one history step before announcing them. Undo and Redo hand a
 * stored step to Restore, which writes those phrases back, rebuilds the image and announces
 * without recording anything. Clear and Restore rebuild the image from the slots, while Load and
 * ApplyImage parse the slots from it.
 */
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

// Copies each slot's count and whole buffer, spare bytes included, because ChangedSince looks only
// at the bytes the count covers.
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
        // Slots are equal only when the counts match and both buffers hold at least the covered
        // bytes with the same values. A count of 5 compares 3 whole bytes, and a buffer shorter
        // than that counts as changed.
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

// The cost the history charges a step against kUndoBytes: the struct, plus for each phrase its
// count, its buffer's capacity (not its size) and an int for its event.
size_t VoiceDocument::Bytes(const Phrases& phrases) {
    size_t bytes = sizeof(Phrases);
    for (const auto& [count, data] : phrases.phrases)
        bytes += sizeof(count) + data.capacity() + sizeof(int);
    return bytes;
}

void VoiceDocument::Changed(VoiceChangeKind kind, Snapshot& before) {
    std::vector<int> changed = ChangedSince(before);
    if (!changed.empty()) {
        Phrases was;
        Phrases is;
        was.events = changed;
        is.events = changed;
        for (const int event : changed) {
            const VoiceSlot& slot = bank_.Slots[size_t(event)];
            auto& [count, data] = before.phrases[size_t(event)];
            // The old buffer is cut to the bytes its count covers and moved into the step, which
            // leaves before spent for those events.
            data.resize((size_t(count) + 1) / 2);
            was.phrases.emplace_back(count, std::move(data));
            // The new phrase is copied rather than moved because the bank keeps its buffer. The
            // copy is capped at the buffer's size.
            is.phrases.emplace_back(
                slot.Count,
                std::vector<uint8_t>(slot.Data.begin(),
                                     slot.Data.begin() +
                                         long(std::min(slot.Data.size(), (size_t(slot.Count) + 1) / 2))));
        }
        // A single step holds the same event list twice: the phrases before the change, for Undo,
        // and after it, for Redo.
        history_.Record(std::move(was), std::move(is));
    }
    // Emptying the set is told also when it was empty.
    if (!changed.empty() || kind == VoiceChangeKind::Clear || kind == VoiceChangeKind::Open)
        Announce(kind, std::move(changed));
}

void VoiceDocument::Edit(VoiceChangeKind kind, const std::function<void(VoiceBank&)>& change) {
    Snapshot before = Take();
    change(bank_);
    Changed(kind, before);
}

void VoiceDocument::Clear() {
    Snapshot before = Take();
    bank_.ClearSlots();
    // The image is rebuilt so it matches the emptied slots before the change is announced.
    bank_.BuildImage();
    Changed(VoiceChangeKind::Clear, before);
}

int VoiceDocument::Load(const std::string& path) {
    Snapshot before = Take();
    // LoadVoiceFile writes straight into the bank's image but only on success. On failure the
    // snapshot is dropped, the slots stay as they were, and nothing is recorded or told.
    const int result = LoadVoiceFile(path, bank_.Image);
    if (result != 0)
        return result;
    bank_.ParseImage();
    Changed(VoiceChangeKind::Open, before);
    return result;
}

// Puts back one step's phrases without going through Changed, so taking a change back or making it
// again never records a new step. Events outside the step keep their phrases.
bool VoiceDocument::Restore(const Phrases* phrases, VoiceChangeKind kind) {
    if (phrases == nullptr)
        return false;
    for (size_t i = 0; i < phrases->events.size(); ++i) {
        VoiceSlot& slot = bank_.Slots[size_t(phrases->events[i])];
        slot.Count = phrases->phrases[i].first;
        slot.Data = phrases->phrases[i].second;
    }
    bank_.BuildImage();
    Announce(kind, phrases->events);
    return true;
}

bool VoiceDocument::Undo() {
    return Restore(history_.Undo(), VoiceChangeKind::Undo);
}

bool VoiceDocument::Redo() {
    return Restore(history_.Redo(), VoiceChangeKind::Redo);
}

void VoiceDocument::ApplyImage(const std::vector<uint8_t>& image, VoiceChangeKind kind) {
    Edit(kind, [&](VoiceBank& bank) {
        // At most the bank image's length is copied, so a shorter image leaves the tail of the old
        // one in place before parsing. Going through Edit makes an applied read undoable like any
        // other edit.
        std::copy(image.begin(), image.begin() + long(std::min(image.size(), bank.Image.size())),
                  bank.Image.begin());
        bank.ParseImage();
    });
}

} // namespace voice

#pragma once
// The voice document: the working set of phrases a voice programmer window
// edits, and the one way to change it. Every change (a phrase imported or
// deleted, the set emptied, a file opened, a read from the controller) goes
// through it, and it tells its listeners which events' phrases changed, so
// that the window, an editor and whatever keeps a history of the changes
// listen to one announcement.
//
// Worker threads never see the document: a transfer gets a copy of the image
// (Image after BuildImage) and hands back the image it read, which the
// window's thread applies (ApplyImage).

#include "common/listeners.h"
#include "common/undohistory.h"
#include "voice/core/voicebank.h"

#include <functional>
#include <string>
#include <vector>

namespace voice {

// Why the phrases changed.
enum class VoiceChangeKind {
    Import,   // a phrase was stored into an event
    Delete,   // an event was emptied
    Clear,    // every event was emptied
    Open,     // a file was loaded
    Transfer, // a read from the controller was applied
    Undo,     // a change was taken back
    Redo,     // a change taken back was made again
};

struct VoiceChange {
    VoiceChangeKind kind;
    std::vector<int> events; // the slots whose phrase changed, in order; empty when none did
};

class VoiceDocument {
  public:
    using Listener = std::function<void(const VoiceChange&)>;

    const VoiceBank& Bank() const { return bank_; }

    // Listeners are told after the change, in the order they were added.
    int Listen(Listener listener);
    void Unlisten(int id);

    // Changes the phrases in place; announced only when a phrase changed.
    void Edit(VoiceChangeKind kind, const std::function<void(VoiceBank&)>& change);
    // Empties every event (announced as Clear, also when they were empty).
    void Clear();
    // Loads a voice file: the phrases are replaced only by a whole, valid
    // file (announced as Open); otherwise nothing changes and nothing is
    // told. The result is LoadVoiceFile's.
    int Load(const std::string& path);
    // The phrases become those of a voice memory image (announced as kind
    // when a phrase changed).
    void ApplyImage(const std::vector<uint8_t>& image, VoiceChangeKind kind);
    // Writes the image from the phrases (before a save or a transfer); the
    // phrases do not change, so nothing is announced.
    void BuildImage() { bank_.BuildImage(); }

    // Every change that altered a phrase is one step that can be taken back
    // (Undo) and made again (Redo); a new change drops what could be made
    // again. A step keeps only the phrases it changed; the history keeps at
    // most kUndoSteps steps and kUndoBytes of phrases, dropping the oldest.
    // Each is announced as its own kind; false when there was nothing to take
    // back or make again.
    static constexpr size_t kUndoSteps = 100;
    static constexpr size_t kUndoBytes = size_t(50) << 20;
    bool CanUndo() const { return history_.CanUndo(); }
    bool CanRedo() const { return history_.CanRedo(); }
    bool Undo();
    bool Redo();
    // Nothing to take back or make again (what a window starts with).
    void ForgetHistory() { history_.Clear(); }

  private:
    struct Snapshot {
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> phrases;
    };
    // The phrases of some events, as a step of the history keeps them.
    struct Phrases {
        std::vector<int> events;
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> phrases;
    };
    Snapshot Take() const;
    std::vector<int> ChangedSince(const Snapshot& before) const;
    // Announces a change made since before, and keeps it as a step.
    void Changed(VoiceChangeKind kind, Snapshot& before);
    void Announce(VoiceChangeKind kind, std::vector<int> events);
    bool Restore(const Phrases* phrases, VoiceChangeKind kind);
    static size_t Bytes(const Phrases& phrases);

    VoiceBank bank_;
    common::UndoHistory<Phrases> history_{kUndoSteps, kUndoBytes, &VoiceDocument::Bytes};
    common::Listeners<VoiceChange> listeners_;
};

} // namespace voice

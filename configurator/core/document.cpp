/*
 * Keeps the one configuration image, its undo history and its listeners, and routes every change
 * through Replace, Edit or Restore. Each of these measures the change with Compare before
 * announcing it. Only Replace and Edit record a step in the history, so Undo and Redo move through
 * it without adding to it.
 */
#include "configurator/core/document.h"

#include "configurator/core/cntfile.h"
#include "configurator/core/modemeeprom.h"

#include <algorithm>

namespace config {

Document::Document() {
    // No listener can be registered yet, so the cleared image is never announced.
    ClearAll(image_);
}

int Document::Listen(Listener listener) {
    return listeners_.Add(std::move(listener));
}

void Document::Unlisten(int id) {
    listeners_.Remove(id);
}

std::vector<BlockChange> Document::Compare(const ConfigImage& before, const ConfigImage& after) {
    std::vector<BlockChange> changes;
    for (const BlockInfo& block : kBlocks) {
        const uint8_t* a = BlockBytes(before, block.kind);
        const uint8_t* b = BlockBytes(after, block.kind);
        // Scanning in from both ends gives one span per block. If bytes 3 and 10 differ, the span
        // starts at 3 with a count of 8, even when the bytes between them are equal.
        size_t first = 0;
        while (first < kBlockSize && a[first] == b[first])
            ++first;
        if (first == kBlockSize)
            continue;
        size_t last = kBlockSize - 1;
        // This loop cannot run below first, because byte first is already known to differ.
        while (a[last] == b[last])
            --last;
        changes.push_back({block.kind, first, last - first + 1});
    }
    return changes;
}

void Document::Announce(ChangeKind kind, std::vector<BlockChange> blocks) {
    listeners_.Tell(DocumentChange{kind, std::move(blocks)});
}

void Document::Replace(const ConfigImage& image, ChangeKind kind) {
    std::vector<BlockChange> blocks = Compare(image_, image);
    if (!blocks.empty())
        history_.Record(image_, image);
    image_ = image;
    Announce(kind, std::move(blocks));
}

void Document::Edit(ChangeKind kind, const std::function<void(ConfigImage&)>& change) {
    const ConfigImage before = image_;
    change(image_);
    std::vector<BlockChange> blocks = Compare(before, image_);
    if (!blocks.empty()) {
        history_.Record(before, image_);
        Announce(kind, std::move(blocks));
    }
}

void Document::Restore(const ConfigImage& image, ChangeKind kind) {
    // Nothing is recorded in the history here, so taking a step back does not itself become a
    // step. The change is announced even when no byte changed.
    std::vector<BlockChange> blocks = Compare(image_, image);
    image_ = image;
    Announce(kind, std::move(blocks));
}

bool Document::Undo() {
    const ConfigImage* before = history_.Undo();
    if (before == nullptr)
        return false;
    Restore(*before, ChangeKind::Undo);
    return true;
}

bool Document::Redo() {
    const ConfigImage* after = history_.Redo();
    if (after == nullptr)
        return false;
    Restore(*after, ChangeKind::Redo);
    return true;
}

void Document::SetDefaults() {
    ConfigImage image = image_;
    SetDefaultsAll(image);
    Replace(image, ChangeKind::Defaults);
}

int Document::Load(const std::string& path) {
    ConfigImage image = image_;
    const int result = LoadConfiguration(image, path);
    if (result == kCntOk)
        Replace(image, ChangeKind::Open);
    return result;
}

void Document::ClearConnectionTypes() {
    Edit(ChangeKind::ConnectionTypesCleared,
         [](ConfigImage& image) { Modemeeprom::ClearConnectionTypes(image.connections); });
}

} // namespace config

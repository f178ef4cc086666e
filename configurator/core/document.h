#pragma once
// The configuration document: the one configuration image a programmer
// window edits, and the one way to change it. Every change (a page stored,
// the factory configuration, a file opened, what a transfer hands back, the
// controller's values taken, the connection types cleared before
// programming) goes through it, and it tells its listeners which bytes of
// which blocks changed. The pages, the window's state and whatever keeps a
// history of the changes listen to that one announcement.
//
// Worker threads never see the document: they get a copy (Copy) and hand
// back a value, which the window's thread applies (Replace).

#include "common/listeners.h"
#include "common/undohistory.h"
#include "configurator/core/block.h"

#include <functional>
#include <string>
#include <vector>

namespace config {

// Why the image changed.
enum class ChangeKind {
    PageStore,              // the controls of a page went into the image
    Defaults,               // the factory configuration was set
    Open,                   // a file was loaded
    Transfer,               // a transfer handed back its image (a read, the controller's own byte)
    TakeValues,             // rows of the differences were given the controller's values
    ConnectionTypesCleared, // before programming
    TableImport,            // telephone numbers or keys imported from a table file
    Recovery,               // the recovery copy of a run that did not close cleanly was taken
    Undo,                   // a change was taken back
    Redo                    // a change taken back was made again
};

// One block's changed bytes: from the first that differs to the last that
// differs, both included.
struct BlockChange {
    BlockKind block;
    size_t first = 0;
    size_t count = 0;
};

struct DocumentChange {
    ChangeKind kind;
    std::vector<BlockChange> blocks; // transfer order; empty when no byte changed
};

class Document {
  public:
    // How many changes can be taken back (an image is about a kilobyte).
    static constexpr size_t kUndoSteps = 500;

    using Listener = std::function<void(const DocumentChange&)>;

    // A new document holds cleared blocks (ClearAll).
    Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const ConfigImage& Image() const { return image_; }
    // What a worker thread is given.
    ConfigImage Copy() const { return image_; }

    // Listeners are told after the change, in the order they were added.
    int Listen(Listener listener);
    void Unlisten(int id);

    // The image becomes image. Announced even when no byte changed (a file
    // opened that holds what is on screen is still a file opened).
    void Replace(const ConfigImage& image, ChangeKind kind);
    // Changes the image in place; announced only when a byte changed.
    void Edit(ChangeKind kind, const std::function<void(ConfigImage&)>& change);

    // The factory configuration (announced as Defaults).
    void SetDefaults();
    // Loads a .cnt file: the image is replaced only by a whole, valid file
    // (announced as Open); otherwise nothing changes and nothing is told.
    // The result is LoadConfiguration's.
    int Load(const std::string& path);
    // Clears the connection type of all eight connections.
    void ClearConnectionTypes();

    // Every change that altered a byte is one step that can be taken back
    // (Undo) and made again (Redo); a new change drops what could be made
    // again. Each is announced as its own kind; false when there was nothing
    // to take back or make again.
    bool CanUndo() const { return history_.CanUndo(); }
    bool CanRedo() const { return history_.CanRedo(); }
    bool Undo();
    bool Redo();
    // Nothing to take back or make again (what a window starts with).
    void ForgetHistory() { history_.Clear(); }

    // The image for controls bound to its fields (the editor's pages): they
    // read it at any time and write it only from inside Edit, so that every
    // write is announced.
    ConfigImage& BoundImage() { return image_; }

    // The bytes in which two images differ, block by block.
    static std::vector<BlockChange> Compare(const ConfigImage& before, const ConfigImage& after);

  private:
    void Announce(ChangeKind kind, std::vector<BlockChange> blocks);
    void Restore(const ConfigImage& image, ChangeKind kind);

    ConfigImage image_;
    common::UndoHistory<ConfigImage> history_{kUndoSteps, size_t(-1),
                                              [](const ConfigImage&) { return size_t(0); }};
    common::Listeners<DocumentChange> listeners_;
};

} // namespace config

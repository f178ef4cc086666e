/*
 * Queues a transfer's reports under a mutex on whatever thread makes them, and replays them as
 * signals on the object's thread. Post appends each update and schedules a queued Flush only when
 * the queue was empty. Flush swaps the whole queue out under the lock and emits outside it, so a
 * worker posting meanwhile starts a new run with its own Flush.
 */
#include "gui/queuedtransferstatus.h"

#include <QMetaObject>

namespace gui {

QueuedTransferStatus::QueuedTransferStatus(QObject* parent) : QObject(parent) {}

QueuedTransferStatus::~QueuedTransferStatus() = default;

void QueuedTransferStatus::SetStatus(const std::string& text, gktlink::StatusColour colour) {
    Post({Kind::Status, 0, colour, text});
}

void QueuedTransferStatus::SetProgressMax(int max) {
    Post({Kind::ProgressMax, max, {}, {}});
}

void QueuedTransferStatus::SetProgress(int position) {
    Post({Kind::Progress, position, {}, {}});
}

void QueuedTransferStatus::SetFirmwareId(const std::string& id) {
    Post({Kind::FirmwareId, 0, {}, id});
}

void QueuedTransferStatus::Post(Update update) {
    bool first = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        // Only a progress update directly after another progress merges: positions 10, 20 and 30
        // queued in a row leave one entry holding 30, while Progress, Status, Progress keeps both
        // positions.
        if (update.kind == Kind::Progress && !pending_.empty() && pending_.back().kind == Kind::Progress) {
            // Not shown yet and nothing after it: the newer position replaces it.
            pending_.back().value = update.value;
            return;
        }
        first = pending_.empty();
        pending_.push_back(std::move(update));
    }
    // One delivery call for a run of updates; a later one is posted once the
    // window's thread has taken these.
    if (first)
        QMetaObject::invokeMethod(this, &QueuedTransferStatus::Flush, Qt::QueuedConnection);
}

void QueuedTransferStatus::Flush() {
    std::vector<Update> updates;
    {
        std::lock_guard<std::mutex> g(lock_);
        // The swap leaves pending_ empty, so the next Post schedules a fresh Flush.
        updates.swap(pending_);
    }
    for (const Update& u : updates) {
        switch (u.kind) {
        case Kind::Status:
            emit StatusChanged(QString::fromStdString(u.text), u.colour);
            break;
        case Kind::ProgressMax:
            emit ProgressMaxChanged(u.value);
            break;
        case Kind::Progress:
            emit ProgressChanged(u.value);
            break;
        case Kind::FirmwareId:
            emit FirmwareIdChanged(QString::fromStdString(u.text));
            break;
        }
    }
}

} // namespace gui

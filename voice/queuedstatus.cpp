/*
 * Passes a transfer thread's reports to the dialog's thread with queued calls. Status texts are
 * each posted as they come, keeping their order. Progress values are stored in atomics and at most
 * one progress update waits in the queue. Firmware identifiers are posted to context_ and handed
 * to the sink there.
 */
#include "voice/queuedstatus.h"

#include "voice/readwriteaction.h"

#include <QColor>

namespace vokalo {

QueuedStatus::QueuedStatus(TFormReadWriteAtion* dialog, QObject* context,
                           std::function<void(const QString&)> firmwareSink)
    : dialog_(dialog), context_(context), firmwareSink_(std::move(firmwareSink)) {}

void QueuedStatus::SetStatus(const std::string& text, gktlink::StatusColour colour) {
    const QString shown = QString::fromStdString(text);
    // The dialog is the context: an update still queued when the dialog is
    // deleted is dropped with it.
    QMetaObject::invokeMethod(
        dialog_,
        [d = dialog_, shown, colour] {
            if (colour == gktlink::StatusColour::Normal) {
                d->ShowStatus(shown, nullptr);
            } else {
                // Red gives red; any other non-Normal colour gives blue.
                const QColor c = colour == gktlink::StatusColour::Red ? QColor(Qt::red) : QColor(Qt::blue);
                d->ShowStatus(shown, &c);
            }
        },
        Qt::QueuedConnection);
}

void QueuedStatus::SetProgressMax(int max) {
    max_ = max;
    PostProgress();
}

void QueuedStatus::SetProgress(int position) {
    position_ = position;
    PostProgress();
}

void QueuedStatus::PostProgress() {
    // exchange returns the previous flag: if an update is already queued it will read the newest
    // values, so SetProgress(10) then SetProgress(20) before it runs shows 20 once.
    if (posted_.exchange(true))
        return;
    QMetaObject::invokeMethod(
        dialog_,
        [this] {
            // The flag is cleared before the values are read, so a report arriving meanwhile posts
            // a fresh update instead of being lost.
            posted_ = false;
            dialog_->SetProgressMax(max_.load());
            dialog_->SetProgress(position_.load());
        },
        Qt::QueuedConnection);
}

void QueuedStatus::SetFirmwareId(const std::string& id) {
    QMetaObject::invokeMethod(
        context_, [sink = firmwareSink_, shown = QString::fromStdString(id)] { sink(shown); },
        Qt::QueuedConnection);
}

} // namespace vokalo

#pragma once
// Hands what a transfer thread reports over to the window's thread: status
// texts in the order made, the progress bar coalesced (at most one update
// waits in the event queue, showing the latest position when it runs), the
// firmware identifier to the window's panel. Nothing here touches a widget
// from the transfer thread.

#include "link/transferstatus.h"

#include <QObject>

#include <atomic>
#include <functional>

namespace vokalo {

class TFormReadWriteAtion;

class QueuedStatus : public gktlink::TransferStatus {
  public:
    // firmwareSink runs on the context's thread with each identifier.
    QueuedStatus(TFormReadWriteAtion* dialog, QObject* context,
                 std::function<void(const QString&)> firmwareSink);

    void SetStatus(const std::string& text, gktlink::StatusColour colour) override;
    void SetProgressMax(int max) override;
    void SetProgress(int position) override;
    void SetFirmwareId(const std::string& id) override;

  private:
    void PostProgress();

    TFormReadWriteAtion* dialog_;
    QObject* context_;
    std::function<void(const QString&)> firmwareSink_;
    std::atomic<int> max_{0};
    std::atomic<int> position_{0};
    std::atomic<bool> posted_{false};
};

} // namespace vokalo

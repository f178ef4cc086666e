#pragma once
// Hands what a transfer reports on its worker thread to the window's thread.
// The worker calls the TransferStatus operations; the window receives the
// signals on its own thread, in the order the calls were made. Progress
// positions that follow each other without anything between them are merged
// into the last one (a voice transfer reports thousands), so the window is
// never flooded; every text, colour, maximum and identifier arrives, and so
// does the last position.

#include "common/linktexts.h"
#include "link/transferstatus.h"

#include <QObject>
#include <QString>

#include <mutex>
#include <string>
#include <vector>

namespace gui {

class QueuedTransferStatus : public QObject, public linktexts::TextStatus {
    Q_OBJECT
  public:
    // Lives on the window's thread; the signals are emitted there.
    explicit QueuedTransferStatus(QObject* parent = nullptr);
    ~QueuedTransferStatus() override;

    // Any thread.
    void SetStatus(const std::string& text, gktlink::StatusColour colour) override;
    void SetProgressMax(int max) override;
    void SetProgress(int position) override;
    void SetFirmwareId(const std::string& id) override;

    // Window's thread: delivers what is waiting now (e.g. after the worker
    // ended, before the dialog closes).
    void Flush();

  signals:
    void StatusChanged(const QString& text, gktlink::StatusColour colour);
    void ProgressMaxChanged(int max);
    void ProgressChanged(int position);
    void FirmwareIdChanged(const QString& id);

  private:
    enum class Kind { Status, ProgressMax, Progress, FirmwareId };
    struct Update {
        Kind kind;
        int value = 0;
        gktlink::StatusColour colour = gktlink::StatusColour::Normal;
        std::string text;
    };
    void Post(Update update);

    std::mutex lock_;
    std::vector<Update> pending_;
};

} // namespace gui

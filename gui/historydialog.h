#pragma once
// "История": the copies the transfers kept of what they wrote or read, newest
// first (date and time, operation, firmware, port, size), and how much of the
// history is kept. "Открыть" (or a double click) chooses a copy; the program
// then opens it as it opens any file.

#include "common/history.h"
#include "link/transfer.h"

#include <QDialog>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace gui {

// What the first status panel shows for a configuration or voice set opened
// from the history: where it came from ("История: Чтение 2026-12-12
// 21:47:00"). Such a set has no file name of its own, so that saving it never
// writes the copy again.
QString HistoryOriginText(const history::Entry& entry);
bool IsHistoryOrigin(const QString& panelText);
// True when a save would write into the history folder; the programs refuse
// it with HistorySaveRefusedText().
bool InHistoryFolder(const QString& path);
QString HistorySaveRefusedText();

// The history's operation of a transfer mode.
history::Operation HistoryOperation(gktlink::TransferMode mode);

class HistoryDialog : public QDialog {
    Q_OBJECT
  public:
    // dir "" is the user's history folder.
    HistoryDialog(history::Kind kind, const history::Limits& limits = {}, const std::string& dir = {},
                  QWidget* parent = nullptr);

    QTreeWidget* List() const { return list_; }
    QPushButton* OpenButton() const { return open_; }
    const std::vector<history::Entry>& Entries() const { return entries_; }
    // The copy chosen with "Открыть", after the dialog was accepted.
    std::optional<history::Entry> Chosen() const { return chosen_; }
    // Chooses the entry of a row and accepts.
    void OpenRow(int row);

    // "Программирование" ..., as the list shows it.
    static QString OperationText(history::Operation operation);

  private:
    std::vector<history::Entry> entries_;
    std::optional<history::Entry> chosen_;
    QTreeWidget* list_ = nullptr;
    QPushButton* open_ = nullptr;
};

} // namespace gui

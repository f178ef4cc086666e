#pragma once
// The findings of the configuration checks: page, severity and what is wrong;
// choosing a finding shows its page.

#include "configurator/core/checks.h"

#include <QDialog>

#include <functional>
#include <vector>

class QLabel;
class QTreeWidget;

namespace ostrel {

class TChecksDialog : public QDialog {
    Q_OBJECT
  public:
    // pageName gives a tree index's caption.
    TChecksDialog(std::vector<config::Finding> findings, std::function<QString(int)> pageName,
                  QWidget* parent = nullptr);
    QTreeWidget* List() const { return list_; }

  signals:
    void PageChosen(int index);
    // The same choice with the field and its record (field: a config::FieldId),
    // for the window to focus the control; sent after PageChosen.
    void FieldChosen(int index, int field, int record);

  private:
    std::vector<config::Finding> findings_;
    QTreeWidget* list_ = nullptr;
};

} // namespace ostrel

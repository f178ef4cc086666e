#pragma once
// Find: part of a control's caption or of a value (a telephone number, a
// user name, a key code) gives the fields that hold it with their pages;
// choosing one shows its page.

#include "configurator/core/report.h"

#include <QDialog>

#include <functional>
#include <vector>

class QLineEdit;
class QTreeWidget;

namespace ostrel {

class TFindDialog : public QDialog {
    Q_OBJECT
  public:
    // pageName gives a tree index's caption.
    TFindDialog(std::vector<config::ShownField> fields, std::function<QString(int)> pageName,
                QWidget* parent = nullptr);
    QLineEdit* Text() const { return text_; }
    QTreeWidget* List() const { return list_; }

  signals:
    void PageChosen(int index);
    // The same choice with the field and its record (field: a config::FieldId),
    // for the window to focus the control; sent after PageChosen.
    void FieldChosen(int index, int field, int record);

  private:
    void Filter();

    std::vector<config::ShownField> fields_;
    std::function<QString(int)> pageName_;
    QLineEdit* text_ = nullptr;
    QTreeWidget* list_ = nullptr;
};

} // namespace ostrel

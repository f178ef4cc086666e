#pragma once
// "Различия с контроллером": the fields in which the window's configuration
// and the controller's (as the last read, compare or program run read it)
// differ, one row each: page, field, value here, value in the controller.
// Choosing a row asks the window to show its page; "Взять значения
// контроллера" gives the chosen rows the controller's values.

#include "configurator/core/difference.h"
#include "configurator/core/document.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace ostrel {

class TDifferencesDialog : public QDialog {
    Q_OBJECT
  public:
    // document holds the window's configuration, changed by the take
    // button; pageName gives a tree index's caption.
    TDifferencesDialog(config::Document& document, const config::ControllerImage& controller,
                       std::function<QString(int)> pageName, QWidget* parent = nullptr);
    ~TDifferencesDialog() override;

    QTreeWidget* List() const { return list_; }
    QPushButton* TakeButton() const { return take_; }
    const std::vector<config::Difference>& Rows() const { return rows_; }
    // Lists the differences anew.
    void Refresh();
    // Gives the selected rows the controller's values.
    void TakeSelected();

  signals:
    // A row of a field was chosen: the window shows that page.
    void PageChosen(int index);
    // The configuration changed: the window shows its page anew.
    void ValuesTaken();

  private:
    config::Document& document_;
    // Any change of the document while the list is open (a step taken back
    // or made again included) lists the differences anew.
    int listening_ = -1;
    const config::ControllerImage& controller_;
    std::function<QString(int)> pageName_;
    std::vector<config::Difference> rows_;
    QTreeWidget* list_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* take_ = nullptr;
};

} // namespace ostrel

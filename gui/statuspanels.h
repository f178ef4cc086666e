#pragma once
// The status bar of a main window as a row of fixed panels: framed labels
// side by side in one sunken row, always visible. Status tips (the hints of
// actions, menus and buttons under the mouse) never replace them: the hints
// are tool tips only. A panel that names a file elides the middle of a long
// path, so the file name stays readable, and shows the whole path as its tool
// tip.

#include <QLabel>
#include <QObject>
#include <QString>

#include <vector>

class QMainWindow;

namespace gui {

// A label that draws its text elided when it does not fit; text() stays whole.
class ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);
    // The text as drawn in the present width.
    QString ShownText() const;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Qt::TextElideMode mode_;
};

struct StatusPanelLayout {
    int width;               // pixels; 0: the panel takes the rest of the row
    Qt::Alignment alignment; // horizontal alignment of the text
    bool filePath = false;   // elide in the middle, full text as tool tip
};

class StatusPanels : public QObject {
    Q_OBJECT
  public:
    // Builds the panels into window's status bar, named StatusPanel0, 1, ...
    StatusPanels(QMainWindow* window, const std::vector<StatusPanelLayout>& panels);

    int Count() const { return int(labels_.size()); }
    QString Text(int panel) const;
    void SetText(int panel, const QString& text);
    ElidedLabel* Panel(int panel) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::vector<ElidedLabel*> labels_;
    std::vector<bool> filePath_;
};

} // namespace gui

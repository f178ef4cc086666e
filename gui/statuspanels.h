#pragma once
// The status bar of a main window as a row of fixed panels: framed labels
// side by side in one sunken row, always visible. Status tips (the hints of
// actions, menus and buttons under the mouse) never replace them: the hints
// are tool tips only. Panels keep their widths: a text that does not fit is
// elided (a file's path in the middle, so the file name stays readable,
// other texts at the end) and every panel has its whole text as its tool
// tip. The port panel shows the port's short name (the device's kernel name)
// and its full name as the tool tip.

#include <QLabel>
#include <QObject>
#include <QString>

#include <string>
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
    bool filePath = false;   // elide in the middle (else at the end)
};

class StatusPanels : public QObject {
    Q_OBJECT
  public:
    // Builds the panels into window's status bar, named StatusPanel0, 1, ...
    StatusPanels(QMainWindow* window, const std::vector<StatusPanelLayout>& panels);

    int Count() const { return int(labels_.size()); }
    QString Text(int panel) const;
    // The last text that was not blank, though the panel may be empty now
    // (the controller's identifier after the controller stopped answering).
    QString LastShown(int panel) const;
    // The tool tip is the whole text, or toolTip when given.
    void SetText(int panel, const QString& text, const QString& toolTip = QString());
    // The port panel: the short name of an open port, "NC" when it is not
    // open; the full name as the tool tip, and hint on the lines below it.
    void SetPort(int panel, const std::string& portName, bool open, const std::string& hint = {});
    ElidedLabel* Panel(int panel) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::vector<ElidedLabel*> labels_;
    std::vector<QString> lastShown_;
};

} // namespace gui

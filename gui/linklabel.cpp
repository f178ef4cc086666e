/*
 * Turns a label into a click source. The release handler decides whether the release counts as a
 * click before the base class handles it, then signals. The link label styles itself and opens its
 * address on its own click signal.
 */
#include "gui/linklabel.h"

#include <QDesktopServices>
#include <QMouseEvent>

namespace gui {

ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A release of another button, or one outside the label after the press was dragged away, is
    // no click.
    const bool inside = event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    QLabel::mouseReleaseEvent(event);
    if (inside)
        emit clicked();
}

LinkLabel::LinkLabel(const QString& text, const QUrl& url, QWidget* parent)
    : ClickLabel(text, parent), url_(url) {
    setCursor(Qt::PointingHandCursor);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    setPalette(pal);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    connect(this, &ClickLabel::clicked, this, [this] { QDesktopServices::openUrl(url_); });
}

} // namespace gui

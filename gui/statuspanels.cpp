#include "gui/statuspanels.h"

#include "common/portname.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>

namespace gui {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), mode_(mode) {}

QString ElidedLabel::ShownText() const {
    return fontMetrics().elidedText(text(), mode_, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const {
    // Any width will do: the text is elided to fit.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), ShownText(),
                          foregroundRole());
}

StatusPanels::StatusPanels(QMainWindow* window, const std::vector<StatusPanelLayout>& panels)
    : QObject(window) {
    QStatusBar* bar = window->statusBar();
    bar->setSizeGripEnabled(false);
    // The bar draws no frames of its own around its widgets: one sunken row
    // in which neighbouring panels share a separator line.
    bar->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
    auto* row = new QFrame(bar);
    row->setObjectName(QStringLiteral("StatusPanelRow"));
    row->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    row->setLineWidth(1);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    for (size_t i = 0; i < panels.size(); ++i) {
        if (i > 0) {
            auto* line = new QFrame(row);
            line->setFrameStyle(QFrame::VLine | QFrame::Sunken);
            line->setLineWidth(1);
            line->setFixedWidth(2);
            layout->addWidget(line);
        }
        const StatusPanelLayout& panel = panels[i];
        auto* label = new ElidedLabel(panel.filePath ? Qt::ElideMiddle : Qt::ElideRight, row);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setAlignment(panel.alignment | Qt::AlignVCenter);
        label->setContentsMargins(3, 1, 3, 1);
        if (panel.width > 0)
            label->setFixedWidth(panel.width);
        layout->addWidget(label, panel.width > 0 ? 0 : 1);
        labels_.push_back(label);
        lastShown_.emplace_back();
    }
    // A permanent widget is never hidden by a status message.
    bar->addPermanentWidget(row, 1);

    // Hints are tool tips only: no status tips on the window's actions, and
    // none that a menu, a tool button or a control sends is shown.
    for (QAction* action : window->findChildren<QAction*>())
        action->setStatusTip(QString());
    window->installEventFilter(this);
}

QString StatusPanels::Text(int panel) const {
    return panel >= 0 && panel < Count() ? labels_[size_t(panel)]->text() : QString();
}

void StatusPanels::SetText(int panel, const QString& text, const QString& toolTip) {
    if (panel < 0 || panel >= Count())
        return;
    labels_[size_t(panel)]->setText(text);
    labels_[size_t(panel)]->setToolTip(toolTip.isEmpty() ? text : toolTip);
    if (!text.trimmed().isEmpty())
        lastShown_[size_t(panel)] = text;
}

QString StatusPanels::LastShown(int panel) const {
    return panel >= 0 && panel < Count() ? lastShown_[size_t(panel)] : QString();
}

void StatusPanels::SetPort(int panel, const std::string& portName, bool open, const std::string& hint) {
    SetText(panel, open ? QString::fromStdString(portname::ShortName(portName)) : QStringLiteral("NC"),
            hint.empty() ? QString::fromStdString(portName)
                         // As paragraphs, which a tool tip wraps: the hint is a long line.
                         : QStringLiteral("<p>%1</p><p>%2</p>")
                               .arg(QString::fromStdString(portName).toHtmlEscaped(),
                                    QString::fromStdString(hint).toHtmlEscaped()));
}

ElidedLabel* StatusPanels::Panel(int panel) const {
    return panel >= 0 && panel < Count() ? labels_[size_t(panel)] : nullptr;
}

bool StatusPanels::eventFilter(QObject* watched, QEvent* event) {
    // Status tips travel up to the main window, which would show them over
    // the panels: they stop here.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace gui

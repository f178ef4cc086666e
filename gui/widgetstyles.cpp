#include "gui/widgetstyles.h"

#include <QApplication>
#include <QComboBox>
#include <QProgressBar>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionProgressBar>

#include <algorithm>

namespace gui {

namespace {

// The application's style, for one widget that owns it (the proxy owns its
// base, and the application's style must stay the application's).
template <class Style> void UseOwnStyle(QWidget* widget) {
    auto* style = new Style(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(widget);
    widget->setStyle(style);
}

// A combo box's list as an ordinary drop-down list, which keeps to
// maxVisibleItems().
class DropDownListStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A progress above the minimum drawn as at least one block (and a few
// pixels) of the bar.
class AnyProgressStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
        if (element != CE_ProgressBarContents || bar == nullptr || bar->progress <= bar->minimum ||
            bar->maximum <= bar->minimum) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const qint64 span = qint64(bar->maximum) - bar->minimum;
        const int width = std::max(1, bar->rect.width());
        const int leastPixels = std::max(pixelMetric(PM_ProgressBarChunkWidth, option, widget), 4) + 2;
        const qint64 least = (span * leastPixels + width - 1) / width;
        QStyleOptionProgressBar shown(*bar);
        shown.progress =
            int(std::min<qint64>(bar->maximum, std::max<qint64>(bar->progress, bar->minimum + least)));
        QProxyStyle::drawControl(element, &shown, painter, widget);
    }
};

} // namespace

void KeepMaxVisibleItems(QComboBox* box) {
    UseOwnStyle<DropDownListStyle>(box);
}

void ShowAnyProgress(QProgressBar* bar) {
    UseOwnStyle<AnyProgressStyle>(bar);
}

} // namespace gui

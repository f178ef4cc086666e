/*
 * Draws one phrase of 16-bit samples as a minimum/maximum envelope per pixel column, with a time
 * axis below it and a selection made with the mouse. SetPhrase, Select and the mouse handlers
 * store the samples or the two selection ends, repaint and emit SelectionChanged. Plot gives the
 * drawing rectangle, and SampleAt and XOf map between pixel x and sample index in proportion to
 * pcm_.size() across it.
 */
#include "voice/waveform.h"

#include "voice/core/voicebank.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vokalo {

WaveformView::WaveformView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Waveform"));
    setMinimumSize(320, 120);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void WaveformView::SetPhrase(std::vector<int16_t> pcm) {
    pcm_ = std::move(pcm);
    // A new phrase drops the old selection, whose indices would point into different samples.
    anchor_ = end_ = 0;
    update();
    emit SelectionChanged();
}

void WaveformView::Select(size_t from, size_t to) {
    // Ends are clamped to the sample count but not ordered; SelectionFrom and SelectionTo sort
    // them.
    anchor_ = std::min(from, pcm_.size());
    end_ = std::min(to, pcm_.size());
    update();
    emit SelectionChanged();
}

QRect WaveformView::Plot() const {
    // Below the plot, the time axis and its labels.
    const int axis = fontMetrics().height() + 6;
    // 4 px margin on each side; the bottom also reserves one text line plus 6 px for ticks and
    // labels.
    return rect().adjusted(4, 4, -4, -axis);
}

size_t WaveformView::SampleAt(int x) const {
    const QRect plot = Plot();
    if (pcm_.empty() || plot.width() <= 0)
        return 0;
    // Example: plot left 4, width 312, x = 160 gives share 0.5, so 8000 samples yield 4000; x past
    // the right edge clamps to pcm_.size(), the exclusive end.
    const double share = std::clamp(double(x - plot.left()) / plot.width(), 0.0, 1.0);
    return size_t(std::lround(share * double(pcm_.size())));
}

int WaveformView::XOf(size_t sample) const {
    const QRect plot = Plot();
    if (pcm_.empty())
        return plot.left();
    // Inverse of SampleAt: sample pcm_.size() lands on plot.left() + width.
    return plot.left() + int(std::lround(double(sample) / double(pcm_.size()) * plot.width()));
}

void WaveformView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect plot = Plot();
    p.fillRect(plot, palette().base());
    p.setPen(palette().mid().color());
    p.drawRect(plot.adjusted(0, 0, -1, -1));
    if (pcm_.empty()) {
        p.setPen(palette().text().color());
        p.drawText(plot, Qt::AlignCenter, QStringLiteral("Нет звукового фрагмента"));
        return;
    }
    const int mid = plot.center().y();
    p.drawLine(plot.left(), mid, plot.right(), mid);
    if (HasSelection())
        p.fillRect(QRect(QPoint(XOf(SelectionFrom()), plot.top()), QPoint(XOf(SelectionTo()), plot.bottom())),
                   palette().highlight().color().lighter(160));
    // Each pixel column shows the lowest and highest sample it covers.
    p.setPen(palette().highlight().color().darker(130));
    const double half = plot.height() / 2.0 - 1;
    for (int x = 0; x < plot.width(); ++x) {
        const size_t from = size_t(double(x) / plot.width() * double(pcm_.size()));
        // Each column covers [from, to) with at least one sample; with 100 samples over 300 px,
        // column 0 gets from 0 and to 1.
        const size_t to = std::max(from + 1, size_t(double(x + 1) / plot.width() * double(pcm_.size())));
        const auto [lo, hi] = std::minmax_element(pcm_.begin() + ptrdiff_t(from),
                                                  pcm_.begin() + ptrdiff_t(std::min(to, pcm_.size())));
        // Full scale 32768 reaches half the height, and since y grows downward the highest sample
        // is drawn above mid.
        p.drawLine(plot.left() + x, mid - int(*hi / 32768.0 * half), plot.left() + x,
                   mid - int(*lo / 32768.0 * half));
    }
    // The time axis: a tick at a round step giving labels room.
    const double seconds = double(pcm_.size()) / voice::kSampleRate;
    double step = 0.01;
    // Picks the first step whose tick count times a sample label width fits the plot; 2 s on 312
    // px with 40 px labels stops at 0.5 (4 × 40 = 160); 60 is kept if none fit.
    for (double s : {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 30.0, 60.0}) {
        step = s;
        if (seconds / s * fontMetrics().horizontalAdvance(QStringLiteral("00,00 ")) < plot.width())
            break;
    }
    p.setPen(palette().text().color());
    // Numbers as the durations beside them are written: the user's regional settings.
    const QLocale locale = QLocale::system();
    // The tolerance keeps the final tick when repeated addition of step lands just past the
    // duration.
    for (double t = 0; t <= seconds + 1e-9; t += step) {
        const int x = XOf(size_t(std::lround(t * voice::kSampleRate)));
        p.drawLine(x, plot.bottom(), x, plot.bottom() + 3);
        const QString label = locale.toString(t, 'f', step < 0.1 ? 2 : (step < 1 ? 1 : 0));
        const int w = fontMetrics().horizontalAdvance(label);
        // Clamping keeps labels at both ends fully inside the widget.
        p.drawText(std::clamp(x - w / 2, 0, width() - w), plot.bottom() + 4 + fontMetrics().ascent(), label);
    }
}

void WaveformView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    anchor_ = end_ = SampleAt(event->position().toPoint().x());
    update();
    emit SelectionChanged();
}

void WaveformView::mouseMoveEvent(QMouseEvent* event) {
    // buttons() reports held buttons, which is what a drag needs, since a move event has no
    // triggering button.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Only end_ follows the mouse, so dragging left of the press point still selects between the
    // two.
    end_ = SampleAt(event->position().toPoint().x());
    update();
    emit SelectionChanged();
}

} // namespace vokalo

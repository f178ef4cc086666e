/*
 * Draws one bar split into pieces, one per voice slot, whose widths are each slot's sample count
 * on the scale of voice::kSampleCapacity, so a full memory fills the bar. SetSlots stores the
 * counts and the selected slot and asks for a repaint only when either changed; SetBank feeds it
 * the counts read from a bank. Piece lays the pieces end to end from the left in slot order and is
 * used both by paintEvent and by callers that need to know where a slot is drawn.
 */
#include "voice/memorymap.h"

#include <QPainter>

#include <algorithm>

namespace vokalo {

MemoryMap::MemoryMap(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MemoryMap"));
    // Matches the fixed height the main window gives its own map, so the bar is never squeezed
    // below it.
    setMinimumHeight(8);
    setToolTip(QStringLiteral("Доля каждого события в памяти контроллера"));
}

void MemoryMap::SetSlots(const std::vector<uint32_t>& counts, int selected) {
    // An unchanged call schedules no repaint, so callers may call this on every refresh.
    if (counts == counts_ && selected == selected_)
        return;
    counts_ = counts;
    selected_ = selected;
    update();
}

void MemoryMap::SetBank(const voice::VoiceBank& bank, int selected) {
    std::vector<uint32_t> counts;
    counts.reserve(bank.Slots.size());
    for (const voice::VoiceSlot& slot : bank.Slots)
        counts.push_back(slot.Count);
    SetSlots(counts, selected);
}

QRectF MemoryMap::Piece(int slot) const {
    // Out-of-range slots and slots with no samples get an empty rectangle, which paintEvent skips.
    if (slot < 0 || size_t(slot) >= counts_.size() || counts_[size_t(slot)] == 0)
        return {};
    const QRect bar = Bar();
    const double scale = double(bar.width()) / voice::kSampleCapacity;
    double at = 0;
    // Earlier pieces are summed in double so rounding does not accumulate: counts {100, 0, 50} put
    // slot 2 at 100 * scale, slot 1 adding nothing.
    for (int k = 0; k < slot; ++k)
        at += counts_[size_t(k)] * scale;
    // However short, a phrase takes at least a pixel, so it can be seen.
    return {bar.left() + at, double(bar.top()), std::max(1.0, counts_[size_t(slot)] * scale),
            double(bar.height())};
}

void MemoryMap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Bar is one pixel narrower and shorter than the widget so the outline drawn at the end stays
    // inside it.
    const QRect bar = Bar();
    p.fillRect(bar, palette().base());
    for (size_t k = 0; k < counts_.size(); ++k) {
        const QRectF piece = Piece(int(k));
        if (piece.isEmpty())
            continue;
        // Neighbours alternate between two shades; the selected event stands out.
        const bool chosen = int(k) == selected_;
        // The shade follows the slot index, so it stays the same for a slot whatever the counts of
        // the others.
        p.fillRect(piece, chosen ? palette().highlight().color()
                                 : (k % 2 ? QColor(150, 170, 200) : QColor(120, 145, 185)));
    }
    p.setPen(palette().mid().color());
    p.drawRect(bar);
}

} // namespace vokalo

#pragma once
// The memory map: each event's share of the controller's whole voice memory
// as a piece of one bar, in slot order, on the scale of the memory indicator
// (a full memory fills the bar), the selected event marked.

#include "voice/core/voicebank.h"

#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace vokalo {

class MemoryMap : public QWidget {
    Q_OBJECT
  public:
    explicit MemoryMap(QWidget* parent = nullptr);
    // Each slot's samples and the selected event (-1 for none).
    void SetSlots(const std::vector<uint32_t>& counts, int selected);
    // The same from a bank: every slot's count.
    void SetBank(const voice::VoiceBank& bank, int selected);
    const std::vector<uint32_t>& Counts() const { return counts_; }
    int Selected() const { return selected_; }
    // Where the slot's piece is drawn; empty for an empty slot.
    QRectF Piece(int slot) const;
    QSize sizeHint() const override { return {560, 22}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect Bar() const { return rect().adjusted(0, 0, -1, -1); }

    std::vector<uint32_t> counts_;
    int selected_ = -1;
};

} // namespace vokalo

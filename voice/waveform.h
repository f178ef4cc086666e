#pragma once
// The waveform of one phrase (8000 samples per second, as the controller
// plays it) with its time axis in seconds and a selection made with the
// mouse.

#include <QWidget>

#include <cstdint>
#include <vector>

namespace vokalo {

class WaveformView : public QWidget {
    Q_OBJECT
  public:
    explicit WaveformView(QWidget* parent = nullptr);

    void SetPhrase(std::vector<int16_t> pcm);
    const std::vector<int16_t>& Phrase() const { return pcm_; }
    // The selected samples [from, to); empty when nothing is selected.
    size_t SelectionFrom() const { return std::min(anchor_, end_); }
    size_t SelectionTo() const { return std::max(anchor_, end_); }
    bool HasSelection() const { return SelectionTo() > SelectionFrom(); }
    void Select(size_t from, size_t to);

    QSize sizeHint() const override { return {560, 180}; }

  signals:
    void SelectionChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    QRect Plot() const;
    size_t SampleAt(int x) const;
    int XOf(size_t sample) const;

    std::vector<int16_t> pcm_;
    size_t anchor_ = 0;
    size_t end_ = 0;
};

} // namespace vokalo

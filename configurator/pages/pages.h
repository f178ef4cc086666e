#pragma once
// The configuration pages of the editor window: the page panels, their
// controls, moving them into the configuration image (StorePage) and filling
// them from it (ShowPage), and the page controls with behaviour of their own.
// The window (TForm1) owns one TPages and places its panels in the page area.

#include "configurator/core/block.h"

#include <QColor>
#include <QObject>
#include <QWidget>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

// Request and state flags the pages hand to the controller services thread.
struct PageRequests {
    std::atomic<bool> clockEditActive{false};
    std::atomic<bool> setClockRequested{false};
    std::atomic<bool> sendPinRequested{false};

    // The clock text is written before setClockRequested is set and read by
    // the services thread after it has seen the flag; a copy under the lock.
    void SetClockText(const std::string& text) {
        std::lock_guard<std::mutex> g(clockLock_);
        clockText_ = text;
    }
    std::string ClockText() const {
        std::lock_guard<std::mutex> g(clockLock_);
        return clockText_;
    }

private:
    mutable std::mutex clockLock_;
    std::string clockText_;
};

class TPages : public QObject {
    Q_OBJECT
public:
    // The panels are created as children of pageArea. selectedIndex gives the
    // tree index of the selected node (-1 for none).
    TPages(config::ConfigImage& image, PageRequests& requests, QWidget* pageArea,
           std::function<int()> selectedIndex);

    // The panel of a tree index 0 to 29; several indexes share a panel. The
    // three picture pages (0, 13, 22) are the window's: nullptr here.
    QWidget* PanelFor(int index) const;

    // Controls of the page into the image / from the image. Indexes 0, 13,
    // 22 and every index outside 0 to 29 do nothing.
    void StorePage(int index);
    void ShowPage(int index);

    // Key table headers, row numbers and column widths (before page 12 is shown).
    void PrepareKeyTable();
    // Barrier and present-value labels in volts or percent for the selected page.
    void UpdateBarrierLabels();
    // Colour of the present-value label from the value, the barriers and the level.
    void UpdateCurrentValueColour();

private:
    config::ConfigImage& image_;
    PageRequests& requests_;
    QWidget* pageArea_;
    std::function<int()> selectedIndex_;
};

#pragma once
// Brings a window in front of the user: restored when minimised, raised and
// given the keyboard. For another start's request to show the running copy.

#include <QWidget>

namespace gui {

inline void BringForward(QWidget* window) {
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

} // namespace gui

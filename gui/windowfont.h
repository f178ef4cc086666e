#pragma once
// The main windows and the About dialogs have fixed sizes and fixed
// arrangements, so they use one font size whatever the desktop's default is.

#include <QFont>
#include <QWidget>

namespace gui {

constexpr int kWindowFontPointSize = 8;

inline void UseWindowFont(QWidget* window) {
    QFont font = window->font();
    font.setPointSize(kWindowFontPointSize);
    window->setFont(font);
}

} // namespace gui

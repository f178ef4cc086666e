#pragma once
// The main window and the About dialog have fixed sizes and fixed
// arrangements, so they use one font size whatever the desktop's default is.

#include <QFont>
#include <QWidget>

constexpr int kWindowFontPointSize = 8;

inline void UseWindowFont(QWidget* window) {
    QFont font = window->font();
    font.setPointSize(kWindowFontPointSize);
    window->setFont(font);
}

#pragma once
// The program's artwork lives in a static library, where nothing would pull
// it in: register it before the first window. Safe to call more than once.

class QWidget;

namespace vokalo {

void InitVokaloResources();

// The windows have fixed sizes and arrangements, so they use one font size
// whatever the desktop's default is.
void UseVokaloFont(QWidget* window);

} // namespace vokalo

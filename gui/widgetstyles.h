#pragma once
// Where a style's way of drawing a control would hide what the control says,
// that control gets the application's style with the one difference needed.

class QComboBox;
class QProgressBar;

namespace gui {

// The combo box's list shows at most maxVisibleItems() entries, scrolling
// the rest: some styles (Fusion among them) otherwise open the list over
// the whole screen, centred on the current entry.
void KeepMaxVisibleItems(QComboBox* box);

// Any value above the minimum shows on the bar, as at least a sliver: some
// styles draw the bar in whole blocks and show nothing until the value fills
// the first one. The value itself is not changed.
void ShowAnyProgress(QProgressBar* bar);

} // namespace gui

#pragma once
// The programs' own icons (SVG resources), read when first drawn rather than
// when made: a window makes its actions' icons before it shows, but draws
// only those on its tool bar, each at one size, for its first picture. Each
// file is read once and every size is drawn from it once (kept in the
// pixmap cache); disabled and selected looks come from the style.

#include <QIcon>
#include <QString>

namespace gui {

QIcon ProgramIcon(const QString& svgResource);

} // namespace gui

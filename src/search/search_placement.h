#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace SearchPlacement {

// Where the search window goes the first time, in the screen's available area: beside the
// main window rather than over the card it opens, to its right where the screen has room,
// else below it, else as low as it fits. Never larger than that area and never past it,
// whatever the scale. `frame` is what the window manager draws around the window; the
// rectangles of the main window and the screen include it, the answer does not.
QRect place(const QRect& screen, const QRect& mainFrame, const QSize& wanted, const QMargins& frame);

} // namespace SearchPlacement

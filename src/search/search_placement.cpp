/*
 * Fits the window with its frame into the screen, trying the right of the main window, then below
 * it, then sliding it back inside.
 */
#include "search_placement.h"

#include <algorithm>

namespace SearchPlacement {

QRect place(const QRect& screen, const QRect& mainFrame, const QSize& wanted, const QMargins& frame)
{
    constexpr int kGap = 8;
    // Narrower or lower than this beside the main window, the results are no use there.
    constexpr int kNarrowest = 560;
    constexpr int kLowest = 240;
    const QSize outer = QRect(QPoint(), wanted).marginsAdded(frame).size().boundedTo(screen.size());
    // QRect's right is its last pixel, hence the 1. With a main window ending at 1199 and a screen
    // at 1919, this starts at 1208 and is cut to 712 wide, which passes 560.
    QRect at(QPoint(mainFrame.right() + 1 + kGap, mainFrame.top()), outer);
    at.setRight(std::min(at.right(), screen.right()));
    if (at.width() < std::min(kNarrowest, outer.width())) {
        at = QRect(QPoint(mainFrame.left(), mainFrame.bottom() + 1 + kGap), outer);
        at.setBottom(std::min(at.bottom(), screen.bottom()));
        if (at.height() < std::min(kLowest, outer.height()))
            at.setSize(outer);
    }
    // These shifts keep the size, already bounded by the screen.
    if (at.right() > screen.right())
        at.moveRight(screen.right());
    if (at.left() < screen.left())
        at.moveLeft(screen.left());
    if (at.bottom() > screen.bottom())
        at.moveBottom(screen.bottom());
    if (at.top() < screen.top())
        at.moveTop(screen.top());
    return at.marginsRemoved(frame);
}

} // namespace SearchPlacement

#include "close_button.h"

#include <array>
#include <utility>

Close::Close(QWidget* parent)
    : ImageButton(QSize(22, 20), parent)
{
}

void Close::drawGlyph(QImage& surface, bool pressed) const
{
    // Three parallel strokes each way make the X thick; sunk, it moves 2 pixels down-right.
    static constexpr std::array<std::pair<QPoint, QPoint>, 6> strokes = {{
        {{5, 4}, {16, 15}},
        {{5, 5}, {15, 15}},
        {{6, 4}, {16, 14}},
        {{5, 14}, {16, 3}},
        {{6, 14}, {16, 4}},
        {{5, 13}, {15, 3}},
    }};
    const QPoint shift = pressed ? QPoint(2, 2) : QPoint(0, 0);
    for (const auto& [from, to] : strokes)
        drawLine(surface, from + shift, to + shift, qRgb(0, 0, 0));
}

/*
 * Builds the arrow picture from a letter map once, in the constructor, and keeps it as a pixmap in
 * a hidden child label. Each time ImageButton draws a look, it has already filled the face and
 * drawn the frame, and drawGlyph copies the pixmap on top.
 */
#include "back_button.h"

#include <QLabel>
#include <QPainter>
#include <array>

QImage Back::arrowBitmap()
{
    // One string per pixel row, one letter per pixel. The image size below has to match these 13
    // rows of 15, as the loops index the strings by it.
    static constexpr std::array<const char*, 13> rows = {
        "......K........", ".....AK........", "....AEK........", "...AEDK........", "..AEDDKAAAAAAAK",
        ".AEDCDDDDDDDDBK", "AEDCCCCCCCCCCBK", ".KBCCBBBBBBBBBK", "..KBCBKKKKKKKKK", "...KBBK........",
        "....KBK........", ".....KK........", "......K........",
    };
    QImage image(15, 13, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A dot matches no case and keeps this grey, so the background is a fixed colour that
            // does not follow the palette.
            QRgb colour = qRgb(192, 192, 192);
            switch (rows[static_cast<std::size_t>(y)][x]) {
            case 'K':
                colour = qRgb(0, 0, 0);
                break;
            case 'A':
                colour = qRgb(51, 102, 255);
                break;
            case 'B':
                colour = qRgb(51, 153, 255);
                break;
            case 'C':
                colour = qRgb(51, 204, 255);
                break;
            case 'D':
                colour = qRgb(153, 255, 255);
                break;
            case 'E':
                colour = qRgb(204, 255, 255);
                break;
            default:
                break;
            }
            image.setPixel(x, y, colour);
        }
    }
    return image;
}

Back::Back(QWidget* parent)
    : ImageButton(QSize(27, 28), parent)
    , Image1(new QLabel(this))
{
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap::fromImage(arrowBitmap()));
    Image1->hide();
}

void Back::drawGlyph(QImage& surface, bool pressed) const
{
    // Copied opaquely, background and all.
    QPainter painter(&surface);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Sunk, the arrow moves 2 pixels right and down; from (8, 9) it ends at column 22, row 21,
    // still inside the 27 x 28 button.
    painter.drawPixmap(pressed ? QPoint(8, 9) : QPoint(6, 7), Image1->pixmap());
}

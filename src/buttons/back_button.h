#pragma once

#include "image_button.h"

class QLabel;

// The left-arrow button (27 x 28).
class Back : public ImageButton
{
    Q_OBJECT
public:
    explicit Back(QWidget* parent = nullptr);

    // The 15 x 13 arrow picture, on its own light grey background.
    static QImage arrowBitmap();

private:
    void drawGlyph(QImage& surface, bool pressed) const override;

    // Holds the arrow for the drawing routines; never shown itself.
    QLabel* Image1 = nullptr;
};

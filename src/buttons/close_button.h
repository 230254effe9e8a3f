/*
 * Declares a button that supplies only its size and glyph; mouse handling, frame and CLICKED come
 * from ImageButton.
 */
#pragma once

#include "image_button.h"

// The X button (22 x 20).
class Close : public ImageButton
{
    Q_OBJECT
public:
    explicit Close(QWidget* parent = nullptr);

private:
    void drawGlyph(QImage& surface, bool pressed) const override;
};

#pragma once

#include "image_button.h"

// The left-arrow button (27 x 28).
class Back : public ImageButton
{
    Q_OBJECT
public:
    explicit Back(QWidget* parent = nullptr);
};

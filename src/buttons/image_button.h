#pragma once

#include <QWidget>

// A small self-drawn push button that raises CLICKED; Back and Close differ only in
// size and glyph.
class ImageButton : public QWidget
{
    Q_OBJECT
public:
    bool Pressed() const;

Q_SIGNALS:
    void CLICKED();
};

#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>

class QTimer;

// A small self-drawn push button that raises CLICKED; Back and Close differ only in
// size and glyph.
class ImageButton : public QWidget
{
    Q_OBJECT
public:
    bool Pressed() const;

    // Where the buttons read the pointer's screen position. The handlers take the pointer
    // from here rather than from the mouse event, so a test can put the pointer anywhere.
    using PointerSource = std::function<QPoint()>;
    static QPoint pointerPosition();
    // An empty source goes back to QCursor::pos().
    static void setPointerSource(PointerSource source);

    // Puts a source in place for one scope and restores the previous one after it.
    class ScopedPointerSource
    {
    public:
        explicit ScopedPointerSource(PointerSource source);
        ~ScopedPointerSource();
        ScopedPointerSource(const ScopedPointerSource&) = delete;
        ScopedPointerSource& operator=(const ScopedPointerSource&) = delete;

    private:
        PointerSource m_previous;
    };

Q_SIGNALS:
    void CLICKED();

protected:
    ImageButton(QSize fixedSize, QWidget* parent);

    // A one-pixel line from `from` up to but not including `to`, clipped to the surface.
    // Only horizontal, vertical and 45-degree lines are drawn by the buttons.
    static void drawLine(QImage& surface, QPoint from, QPoint to, QRgb colour);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Look { Raised, Sunken };

    // The glyph goes over the frame; pressed tells which look is being drawn.
    virtual void drawGlyph(QImage& surface, bool pressed) const = 0;

    void DrawRaised();
    void DrawPressed();
    void draw(Look look);
    void takeCursorPt();
    bool cursorInside() const;
    void Timer1Timer();

    QSize m_fixedSize;
    bool m_pressed = false;
    QPoint CursorPt;
    QTimer* Timer1 = nullptr;
    QImage m_surface;
    Look m_look = Look::Raised;
};

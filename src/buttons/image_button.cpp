#include "image_button.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <cstdlib>
#include <utility>

namespace {

ImageButton::PointerSource& pointerSource()
{
    static ImageButton::PointerSource source;
    return source;
}

} // namespace

void ImageButton::drawLine(QImage& surface, QPoint from, QPoint to, QRgb colour)
{
    // Integer Bresenham; the end point itself stays unpainted, as the frame and the X
    // are laid out for a line primitive that stops one pixel short.
    int x = from.x();
    int y = from.y();
    const int dx = std::abs(to.x() - x);
    const int dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1;
    const int sy = y < to.y() ? 1 : -1;
    int err = dx + dy;
    while (x != to.x() || y != to.y()) {
        if (surface.valid(x, y))
            surface.setPixel(x, y, colour);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

ImageButton::ImageButton(QSize fixedSize, QWidget* parent)
    : QWidget(parent)
    , m_fixedSize(fixedSize)
    , Timer1(new QTimer(this))
{
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, &ImageButton::Timer1Timer);

    // Moves must arrive without a button held too: hovering after a click is what
    // brings the raised look back.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(m_fixedSize);
}

bool ImageButton::Pressed() const
{
    return m_pressed;
}

QPoint ImageButton::pointerPosition()
{
    const auto& source = pointerSource();
    return source ? source() : QCursor::pos();
}

void ImageButton::setPointerSource(PointerSource source)
{
    pointerSource() = std::move(source);
}

ImageButton::ScopedPointerSource::ScopedPointerSource(PointerSource source)
    : m_previous(std::exchange(pointerSource(), std::move(source)))
{
}

ImageButton::ScopedPointerSource::~ScopedPointerSource()
{
    pointerSource() = std::move(m_previous);
}

void ImageButton::paintEvent(QPaintEvent*)
{
    // The looks are drawn only by DrawRaised and DrawPressed; a repaint shows what they left.
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_surface);
}

void ImageButton::resizeEvent(QResizeEvent*)
{
    if (size() != m_fixedSize || minimumSize() != m_fixedSize || maximumSize() != m_fixedSize)
        setFixedSize(m_fixedSize);
    DrawRaised();
}

void ImageButton::changeEvent(QEvent* event)
{
    // The backing image holds the old colours until it is drawn again.
    if (event->type() == QEvent::PaletteChange && !m_surface.isNull())
        draw(m_look);
    QWidget::changeEvent(event);
}

void ImageButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    DrawPressed();
    Timer1->start();
}

void ImageButton::mouseMoveEvent(QMouseEvent*)
{
    takeCursorPt();
    if (cursorInside()) {
        if (m_pressed)
            DrawPressed();
        else
            DrawRaised();
    } else if (m_pressed) {
        DrawRaised();
    }
}

void ImageButton::mouseReleaseEvent(QMouseEvent*)
{
    takeCursorPt();
    if (cursorInside() && m_pressed) {
        // The container may close or even delete this button from its handler.
        const QPointer<ImageButton> self(this);
        Q_EMIT CLICKED();
        if (!self)
            return;
    }
    m_pressed = false;
}

void ImageButton::Timer1Timer()
{
    if (m_pressed)
        return;
    takeCursorPt();
    if (!cursorInside()) {
        Timer1->stop();
        DrawRaised();
        m_pressed = false;
    }
}

void ImageButton::takeCursorPt()
{
    CursorPt = mapFromGlobal(pointerPosition());
}

bool ImageButton::cursorInside() const
{
    // Both bounds inclusive: the column and the row just past the drawn area count as inside.
    return CursorPt.x() >= 0 && CursorPt.x() <= width() && CursorPt.y() >= 0 && CursorPt.y() <= height();
}

void ImageButton::DrawRaised()
{
    draw(Look::Raised);
}

void ImageButton::DrawPressed()
{
    draw(Look::Sunken);
}

void ImageButton::draw(Look look)
{
    // Palette roles standing for the desktop colours: Button is the button face, Midlight
    // the 3-D light and Dark the darker grey the frame uses for its shadow.
    const QPalette& pal = palette();
    const QRgb face = pal.color(QPalette::Button).rgb();
    const QRgb light = pal.color(QPalette::Midlight).rgb();
    const QRgb shadow = pal.color(QPalette::Dark).rgb();
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    const bool raised = look == Look::Raised;

    if (m_surface.size() != size())
        m_surface = QImage(size(), QImage::Format_RGB32);
    m_surface.fill(face);

    const int sw = m_surface.width();
    const int sh = m_surface.height();
    drawLine(m_surface, {0, 0}, {0, sh - 1}, raised ? white : shadow);
    drawLine(m_surface, {0, 0}, {sw - 1, 0}, raised ? white : shadow);
    drawLine(m_surface, {1, 1}, {1, sh - 2}, raised ? light : black);
    drawLine(m_surface, {1, 1}, {sw - 2, 1}, raised ? light : black);
    drawLine(m_surface, {1, sh - 2}, {sw - 2, sh - 2}, raised ? shadow : white);
    drawLine(m_surface, {0, sh - 1}, {sw, sh - 1}, raised ? black : light);
    drawLine(m_surface, {sw - 2, 1}, {sw - 2, sh - 1}, raised ? shadow : white);
    drawLine(m_surface, {sw - 1, 0}, {sw - 1, sh}, raised ? black : light);
    drawGlyph(m_surface, !raised);

    m_look = look;
    update();
}

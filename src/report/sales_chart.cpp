/*
 * Draws the sum per month as bars with a value axis and labels. The layout method works out the
 * plot area, the axis scale and the labels for a given size, and painting, bar positions and label
 * queries all go through it, so they agree at the same size. Nothing it finds is kept: new months
 * are stored and a repaint is requested. The screen and the printed image share one paint method
 * and differ in size and pixel density.
 */
#include "sales_chart.h"

#include "report_texts.h"
#include "user_texts.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Passed to niceStep as the number of steps to aim for; the grid lines drawn follow from the
// layout's step and top.
constexpr int kTicks = 5;
constexpr int kMargin = 8;

} // namespace

SalesChart::SalesChart(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ReportChart"));
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(480, 260);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void SalesChart::setMonths(std::vector<SalesReport::Month> months)
{
    m_months = std::move(months);
    update();
}

std::vector<double> SalesChart::sums() const
{
    std::vector<double> out;
    for (const SalesReport::Month& m : m_months)
        out.push_back(m.figures.sum.toRoubles());
    return out;
}

QStringList SalesChart::labels(QSize size) const
{
    // A default QSize counts as empty and stands for the widget's present size.
    QStringList out;
    for (const auto& label : layout(size.isEmpty() ? this->size() : size).labels)
        out.append(label.first);
    return out;
}

ChartLabels::Unit SalesChart::unit(QSize size) const
{
    return layout(size.isEmpty() ? this->size() : size).unit;
}

SalesChart::Layout SalesChart::layout(QSize size) const
{
    const QFontMetricsF fm(font());
    Layout out;
    double topSum = 0;
    for (const SalesReport::Month& m : m_months)
        topSum = std::max(topSum, m.figures.sum.toRoubles());
    out.step = ChartLabels::niceStep(topSum, kTicks);
    // The axis ends at the first multiple of the step that reaches the largest sum: 1234 with a
    // step of 500 gives ceil(2.468) * 500 = 1500. With no sales the top is one step, so dividing
    // by it stays possible.
    out.top =
        std::max<qint64>(out.step, static_cast<qint64>(std::ceil(topSum / static_cast<double>(out.step))) * out.step);

    // The top value is taken as the widest number on the axis, and the plot starts to the right of
    // it.
    const double axisWidth = fm.horizontalAdvance(ChartLabels::groupedNumber(out.top));
    const double lineHeight = fm.height();
    out.plot = QRectF(kMargin + axisWidth + kMargin, kMargin + lineHeight + kMargin, 0, 0);
    out.plot.setRight(size.width() - kMargin - 1);
    out.plot.setBottom(size.height() - kMargin - lineHeight - kMargin / 2.0);
    // Leaves before the division by the number of months; callers get the scale but no labels.
    if (m_months.empty() || out.plot.width() <= 0)
        return out;

    const double perMonth = out.plot.width() / static_cast<double>(m_months.size());
    auto widest = [&](ChartLabels::Unit unit) {
        double w = 0;
        for (const ChartLabels::Label& l : ChartLabels::labels(m_months, unit))
            w = std::max(w, fm.horizontalAdvance(l.text));
        return static_cast<int>(std::ceil(w));
    };
    using ChartLabels::Unit;
    // The widths must stand in the order months, quarters, years, finest unit first.
    out.unit = ChartLabels::choose(perMonth, {widest(Unit::Months), widest(Unit::Quarters), widest(Unit::Years)});

    // Far enough to the left that the first label is always drawn.
    double lastRight = -1e9;
    for (const ChartLabels::Label& l : ChartLabels::labels(m_months, out.unit)) {
        const double w = fm.horizontalAdvance(l.text);
        // A label stands under the middle of its run of months: first 2, count 3 and 40 pixels a
        // month put it (2 + 1.5) * 40 = 140 from the left edge. The inner max below keeps the
        // clamp's bounds in order when a label is wider than the plot.
        const double centre = out.plot.left() + (l.first + l.count / 2.0) * perMonth;
        // A run cut by the period's ends keeps its label inside the chart.
        const double left =
            std::clamp(centre - w / 2, out.plot.left(), std::max(out.plot.left(), out.plot.right() - w));
        // A label left out does not move lastRight, so the next one is measured against the last
        // label drawn.
        if (left < lastRight + ChartLabels::kGap)
            continue;
        out.labels.emplace_back(l.text, left);
        lastRight = left + w;
    }
    return out;
}

QRectF SalesChart::barRect(int i, QSize size) const
{
    const Layout l = layout(size);
    if (i < 0 || i >= static_cast<int>(m_months.size()) || l.plot.width() <= 0)
        return {};
    const double perMonth = l.plot.width() / static_cast<double>(m_months.size());
    // A bar takes 70% of its month's space, 28 of 40 pixels with 6 free on each side, and is at
    // least one pixel wide when the period is long.
    const double width = std::max(1.0, perMonth * 0.7);
    const double height =
        m_months[static_cast<size_t>(i)].figures.sum.toRoubles() / static_cast<double>(l.top) * l.plot.height();
    return {l.plot.left() + i * perMonth + (perMonth - width) / 2, l.plot.bottom() - height, width, height};
}

void SalesChart::paint(QPainter& painter, QSize size) const
{
    const Layout l = layout(size);
    const QFontMetricsF fm(font());
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    painter.setFont(font());
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, kMargin, size.width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop,
                     UserTexts::text(ReportTexts::kChartTitle));
    // A size too small for a plot still gets the white ground and the title.
    if (l.plot.width() <= 0 || l.plot.height() <= 0)
        return;

    // The top is a multiple of the step, so the last line falls exactly on it. The step must be
    // above zero or the loop would not end.
    for (qint64 v = 0; v <= l.top; v += l.step) {
        const double y = l.plot.bottom() - static_cast<double>(v) / static_cast<double>(l.top) * l.plot.height();
        painter.setPen(QColor(0xdd, 0xdd, 0xdd));
        painter.drawLine(QPointF(l.plot.left(), y), QPointF(l.plot.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, y - fm.height() / 2, l.plot.left() - kMargin, fm.height()),
                         Qt::AlignRight | Qt::AlignVCenter, ChartLabels::groupedNumber(v));
    }
    // Bars come after the grid lines, to cover them, and before the axes, which stay visible over
    // them.
    for (int i = 0; i < static_cast<int>(m_months.size()); ++i)
        painter.fillRect(barRect(i, size), barColor());
    painter.setPen(Qt::black);
    painter.drawLine(l.plot.bottomLeft(), l.plot.bottomRight());
    painter.drawLine(l.plot.bottomLeft(), l.plot.topLeft());
    // drawText takes the baseline at this point, hence the ascent added to the top of the label.
    for (const auto& [label, left] : l.labels)
        painter.drawText(QPointF(left, l.plot.bottom() + kMargin / 2.0 + fm.ascent()), label);
}

void SalesChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, size());
}

QImage SalesChart::image(QSize size) const
{
    // At 720 by 320 the image has 1440 by 640 pixels, while the ratio lets paint go on working in
    // 720 by 320. A new QImage holds undefined pixels, which paint covers by filling the whole
    // area first.
    QImage out(size * 2, QImage::Format_RGB32);
    out.setDevicePixelRatio(2);
    QPainter painter(&out);
    paint(painter, size);
    return out;
}

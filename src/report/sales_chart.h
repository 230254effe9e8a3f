#pragma once

#include "chart_labels.h"
#include "sales_report.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <vector>

class QPainter;

// The sum per month as bars, drawn by the program itself on screen and for print: a value
// axis in whole roubles and labels under the bars in the finest unit that fits.
class SalesChart : public QWidget
{
    Q_OBJECT
public:
    explicit SalesChart(QWidget* parent = nullptr);

    void setMonths(std::vector<SalesReport::Month> months);
    // The bars' heights in roubles, in order.
    std::vector<double> sums() const;
    // The labels written under the bars at `size` (the widget's own by default).
    QStringList labels(QSize size = {}) const;
    ChartLabels::Unit unit(QSize size = {}) const;
    // Where bar `i` stands at `size`.
    QRectF barRect(int i, QSize size) const;

    // The chart drawn at `size` at twice the pixels, for print.
    QImage image(QSize size) const;

    static QColor barColor() { return QColor(0x3b, 0x6e, 0xa5); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout
    {
        QRectF plot;
        qint64 step = 1;
        qint64 top = 1;
        ChartLabels::Unit unit = ChartLabels::Unit::Months;
        // The labels drawn, each with its left edge; those that would overlap are left out.
        std::vector<std::pair<QString, double>> labels;
    };
    Layout layout(QSize size) const;
    void paint(QPainter& painter, QSize size) const;

    std::vector<SalesReport::Month> m_months;
};

#pragma once

#include "sales_report.h"

#include <QString>
#include <vector>

// What the sales chart writes under its bars and beside its value axis; Qt Core only, so the
// choice can be checked without drawing.
namespace ChartLabels {

enum class Unit { Months, Quarters, Years };

// The widest label of each unit for the months shown, in pixels of the chart's font.
struct Widths
{
    int month = 0;
    int quarter = 0;
    int year = 0;
};

// Free space kept between two labels, in pixels.
inline constexpr int kGap = 8;

// The finest unit whose labels fit whole under their bars when each month gets
// `pixelsPerMonth`; years when nothing finer fits (the chart then leaves out years that
// would overlap, never shortening one).
Unit choose(double pixelsPerMonth, const Widths& widths);

struct Label
{
    QString text;
    int first = 0; // the first month under it, an index into the months shown
    int count = 0; // how many months it stands for
};

// One label per run of months in the same month, quarter or year. The year is named only
// when the months span more than one.
std::vector<Label> labels(const std::vector<SalesReport::Month>& months, Unit unit);

// Whole roubles with their thousands apart, as the sums in the tables: "1 000 000".
QString groupedNumber(qint64 value);

// A step of 1, 2 or 5 times a power of ten giving at most `ticks` steps up to `top`.
qint64 niceStep(double top, int ticks);

} // namespace ChartLabels

/*
 * Chooses the time unit for a chart's labels, builds those labels, and works out the number text
 * and step size for a value axis. The functions keep no state between calls. labels() relies on
 * its months coming in date order, since it compares only the first month with the last and each
 * month with the label before it.
 */
#include "chart_labels.h"

#include "report_texts.h"
#include "user_texts.h"

#include <cmath>

namespace ChartLabels {

using UserTexts::text;

Unit choose(double pixelsPerMonth, const Widths& widths)
{
    // A 32-pixel month name just fits 40 pixels per month, as 32 + 8 <= 40. The year width is not
    // tested, because years are the fallback.
    if (widths.month + kGap <= pixelsPerMonth)
        return Unit::Months;
    if (widths.quarter + kGap <= 3 * pixelsPerMonth)
        return Unit::Quarters;
    return Unit::Years;
}

std::vector<Label> labels(const std::vector<SalesReport::Month>& months, Unit unit)
{
    std::vector<Label> out;
    if (months.empty())
        return out;
    const bool severalYears = months.front().year != months.back().year;
    auto groupOf = [unit](const SalesReport::Month& m) {
        switch (unit) {
        case Unit::Months:
            // Counting months across years keeps equal months of different years apart: December
            // 2023 gives 24287, January 2024 gives 24288.
            return m.year * 12 + m.month - 1;
        case Unit::Quarters:
            return m.year * 4 + (m.month - 1) / 3;
        case Unit::Years:
            break;
        }
        return m.year;
    };
    auto textOf = [&](const SalesReport::Month& m) {
        QString year = QString::number(m.year);
        switch (unit) {
        case Unit::Months: {
            const QString name = text(ReportTexts::kShortMonths[m.month - 1]);
            return severalYears ? name + u' ' + year : name;
        }
        case Unit::Quarters: {
            const QString quarter = text(ReportTexts::kQuarter).arg((m.month - 1) / 3 + 1);
            return severalYears ? quarter + u' ' + year : quarter;
        }
        case Unit::Years:
            break;
        }
        return year;
    };
    for (int i = 0; i < static_cast<int>(months.size()); ++i) {
        const SalesReport::Month& m = months[static_cast<size_t>(i)];
        // Only neighbours are merged. November, December and January by quarter give {first 0,
        // count 2} and {first 2, count 1}.
        if (!out.empty() && groupOf(months[static_cast<size_t>(out.back().first)]) == groupOf(m))
            ++out.back().count;
        else
            out.push_back({textOf(m), i, 1});
    }
    return out;
}

QString groupedNumber(qint64 value)
{
    const QString digits = QString::number(value < 0 ? -value : value);
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // Counts the digits still to come, so 1234567 is split before the 2 and before the 5.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QChar(0x00A0);
        out += digits[i];
    }
    return value < 0 ? u'-' + out : out;
}

qint64 niceStep(double top, int ticks)
{
    // Written as a negation so that NaN is caught here too.
    if (!(top > 0) || ticks < 1)
        return 1;
    const double raw = top / ticks;
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (;;) {
        // For top 70 and 4 ticks, raw is 17.5 and power 10: 10 is too small, 20 is taken. A raw of
        // 60 passes 10, 20 and 50, then gets 100 on the next round.
        for (double m : {1.0, 2.0, 5.0}) {
            if (m * power >= raw)
                return std::max<qint64>(1, std::llround(m * power));
        }
        power *= 10;
    }
}

} // namespace ChartLabels

/*
 * Checks the report's chart from its arithmetic to its pixels. The first tests call the
 * ChartLabels functions directly with given widths and sums; the later ones give months to a
 * SalesChart and ask it for its unit, its labels or a drawn image. monthsFrom builds the months
 * for both kinds of test, and the two bar helpers find bars in an image by their exact colour, so
 * they work only while that colour is used for nothing else on the lines they scan.
 */
#include "chart_labels.h"
#include "sales_chart.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using ChartLabels::Unit;

// Makes Unit a type that the data columns below can carry. It stands outside the unnamed namespace
// because the macro specialises a Qt template.
Q_DECLARE_METATYPE(ChartLabels::Unit)

namespace {

// Every month from (year, month) on, `count` of them, the sums in roubles where given.
std::vector<SalesReport::Month> monthsFrom(int year, int month, int count, const QList<qint64>& roubles = {})
{
    std::vector<SalesReport::Month> out;
    for (int i = 0; i < count; ++i) {
        // Months are counted from year 0 so that the step over New Year needs no special case.
        // From November 2005, i = 2 gives 2005 * 12 + 10 + 2 = 24072, which is year 2006 and
        // remainder 0, so January.
        const int index = year * 12 + month - 1 + i;
        SalesReport::Month m {index / 12, index % 12 + 1, {}};
        // value() gives 0 past the end of the list, so months without a given sum have no sales,
        // and no purchase either.
        m.figures.sum = Money::fromKopecks(roubles.value(i) * 100);
        m.figures.purchases = roubles.value(i) > 0 ? 1 : 0;
        out.push_back(m);
    }
    return out;
}

// The runs of bar colour along row `y`: their middles, left to right.
QList<int> barsAlongRow(const QImage& image, int y)
{
    QList<int> out;
    int start = -1;
    // Goes one step past the last column, where bar is false without reading a pixel, so that a
    // bar touching the right edge is closed as well.
    for (int x = 0; x <= image.width(); ++x) {
        const bool bar = x < image.width() && image.pixelColor(x, y) == SalesChart::barColor();
        if (bar && start < 0)
            start = x;
        if (!bar && start >= 0) {
            // x is already the first column after the run. A bar over columns 10 to 19 ends at x =
            // 20 and gives (10 + 19) / 2 = 14.
            out.append((start + x - 1) / 2);
            start = -1;
        }
    }
    return out;
}

// Counts the pixels of bar colour in one column, each true adding 1. This equals the bar's height
// because a column crosses one bar at most.
int barHeightAt(const QImage& image, int x)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += image.pixelColor(x, y) == SalesChart::barColor();
    return n;
}

} // namespace

// The report's chart: which labels fit under the bars, the value axis, and bars drawn where
// the sums are.
class TestSalesChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unitChosen_data()
    {
        QTest::addColumn<double>("pixelsPerMonth");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("quarter");
        QTest::addColumn<int>("year");
        QTest::addColumn<Unit>("unit");
        // The widths are those of a month, a quarter and a year label, and the rows put the gap
        // between labels at 8 pixels. A month label needs 24 + 8 = 32, so 32 fits and 31 does not.
        // A quarter has three months' room: 3 * 26 = 78 is just 70 + 8, while 3 * 25 = 75 is
        // short.
        QTest::newRow("a year in a wide chart") << 50.0 << 24 << 36 << 28 << Unit::Months;
        QTest::newRow("a month label with its gap just fits") << 32.0 << 24 << 36 << 28 << Unit::Months;
        QTest::newRow("a pixel short: quarters") << 31.0 << 24 << 36 << 28 << Unit::Quarters;
        QTest::newRow("months named with the year") << 40.0 << 56 << 70 << 28 << Unit::Quarters;
        QTest::newRow("a quarter just fits") << 26.0 << 56 << 70 << 28 << Unit::Quarters;
        QTest::newRow("quarters too narrow: years") << 25.0 << 56 << 70 << 28 << Unit::Years;
        QTest::newRow("even years too narrow: still years") << 1.0 << 56 << 70 << 28 << Unit::Years;
    }
    void unitChosen()
    {
        QFETCH(double, pixelsPerMonth);
        QFETCH(int, month);
        QFETCH(int, quarter);
        QFETCH(int, year);
        QFETCH(Unit, unit);
        QCOMPARE(ChartLabels::choose(pixelsPerMonth, {month, quarter, year}), unit);
    }

    void labelsOfASpan_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("count");
        QTest::addColumn<Unit>("unit");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("counts");
        QTest::newRow("a year's months") << 2006 << 1 << 12 << Unit::Months
                                         << QStringList {u"янв"_s, u"фев"_s, u"мар"_s, u"апр"_s, u"май"_s, u"июн"_s,
                                                         u"июл"_s, u"авг"_s, u"сен"_s, u"окт"_s, u"ноя"_s, u"дек"_s}
                                         << QList<int> {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        // A span inside one calendar year leaves the year out of its month and quarter labels; a
        // span that crosses New Year names it in each.
        QTest::newRow("months across a new year")
            << 2005 << 11 << 3 << Unit::Months << QStringList {u"ноя 2005"_s, u"дек 2005"_s, u"янв 2006"_s}
            << QList<int> {1, 1, 1};
        QTest::newRow("a year's quarters")
            << 2006 << 1 << 12 << Unit::Quarters << QStringList {u"1 кв."_s, u"2 кв."_s, u"3 кв."_s, u"4 кв."_s}
            << QList<int> {3, 3, 3, 3};
        // A quarter or year cut by the period covers just the months inside it. March 2005 is
        // alone in its quarter and so is January 2007, with seven whole quarters between: 1 + 7 *
        // 3 + 1 = 23.
        QTest::newRow("quarters cut by the period")
            << 2005 << 3 << 23 << Unit::Quarters
            << QStringList {u"1 кв. 2005"_s, u"2 кв. 2005"_s, u"3 кв. 2005"_s, u"4 кв. 2005"_s, u"1 кв. 2006"_s,
                            u"2 кв. 2006"_s, u"3 кв. 2006"_s, u"4 кв. 2006"_s, u"1 кв. 2007"_s}
            << QList<int> {1, 3, 3, 3, 3, 3, 3, 3, 1};
        QTest::newRow("years") << 2005 << 3 << 23 << Unit::Years << QStringList {u"2005"_s, u"2006"_s, u"2007"_s}
                               << QList<int> {10, 12, 1};
        QTest::newRow("one month") << 2006 << 5 << 1 << Unit::Years << QStringList {u"2006"_s} << QList<int> {1};
    }
    void labelsOfASpan()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, count);
        QFETCH(Unit, unit);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, counts);
        QStringList gotTexts;
        QList<int> gotCounts;
        int next = 0;
        for (const ChartLabels::Label& l : ChartLabels::labels(monthsFrom(year, month, count), unit)) {
            // Each label has to start where the one before it ended, so the labels cover the
            // months from 0 with no gap and no overlap.
            QCOMPARE(l.first, next);
            next += l.count;
            gotTexts.append(l.text);
            gotCounts.append(l.count);
        }
        QCOMPARE(gotTexts, texts);
        QCOMPARE(gotCounts, counts);
    }

    void groupedNumber_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << u"0"_s;
        QTest::newRow("three digits") << qint64(999) << u"999"_s;
        QTest::newRow("thousand") << qint64(1000) << u"1\u00A0000"_s;
        QTest::newRow("five digits") << qint64(12345) << u"12\u00A0345"_s;
        QTest::newRow("million") << qint64(1000000) << u"1\u00A0000\u00A0000"_s;
    }
    void groupedNumber()
    {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(ChartLabels::groupedNumber(value), text);
    }

    // The rows agree with one rule: the smallest of 1, 2 or 5 times a power of ten that reaches
    // the top in five steps, and at least 1. Top 12 needs 2.4 a step and gets 5; 3500.5 needs
    // 700.1 and gets 1000; 1000 needs exactly 200.
    void niceStep_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<qint64>("step");
        QTest::newRow("nothing sold") << 0.0 << qint64(1);
        QTest::newRow("a rouble") << 1.0 << qint64(1);
        QTest::newRow("twelve") << 12.0 << qint64(5);
        QTest::newRow("a thousand exactly") << 1000.0 << qint64(200);
        QTest::newRow("the fixture's year") << 3500.5 << qint64(1000);
        QTest::newRow("millions") << 2400000.0 << qint64(500000);
    }
    void niceStep()
    {
        QFETCH(double, top);
        QFETCH(qint64, step);
        QCOMPARE(ChartLabels::niceStep(top, 5), step);
    }

    // In the chart's own font: what fits, and never a label cut short.
    void unitForTheWidth_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("width");
        QTest::addColumn<Unit>("unit");
        QTest::newRow("a year, the window's width") << 2006 << 1 << 12 << 720 << Unit::Months;
        QTest::newRow("a year, the narrowest chart") << 2006 << 1 << 12 << 480 << Unit::Months;
        QTest::newRow("two years") << 2005 << 3 << 23 << 720 << Unit::Quarters;
        QTest::newRow("ten years") << 1997 << 1 << 120 << 720 << Unit::Years;
        QTest::newRow("forty years, narrow") << 1980 << 1 << 480 << 480 << Unit::Years;
    }
    void unitForTheWidth()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, count);
        QFETCH(int, width);
        QFETCH(Unit, unit);
        SalesChart chart;
        chart.setMonths(monthsFrom(year, month, count));
        const QSize size(width, 300);
        // The size is passed in, so the chart is measured without being shown.
        QCOMPARE(chart.unit(size), unit);
        const QStringList shown = chart.labels(size);
        QVERIFY(!shown.isEmpty());
        const auto all = ChartLabels::labels(monthsFrom(year, month, count), unit);
        for (const QString& label : shown) {
            QVERIFY2(std::any_of(all.begin(), all.end(), [&](const auto& l) { return l.text == label; }),
                     qPrintable(label));
        }
        // Months and quarters may lose two labels at most, so of the nine quarters in 23 months at
        // least seven are shown. Years may be thinned out further. The cast keeps the subtraction
        // signed.
        if (unit != Unit::Years)
            QVERIFY(shown.size() >= static_cast<int>(all.size()) - 2);
    }

    void barsWhereTheSumsAre()
    {
        SalesChart chart;
        chart.setMonths(monthsFrom(2006, 1, 4, {0, 1000, 0, 500}));
        const QSize size(400, 300);
        const QImage image = chart.image(size);
        // The image has two pixels for each unit of size, which is why every coordinate taken from
        // barRect below is doubled.
        QCOMPARE(image.size(), size * 2);
        // Just above the axis: two bars, the second month's left of the fourth's.
        const int baseline = qRound(chart.barRect(1, size).bottom() * 2);
        // Three pixels above the foot of the bars, a row low enough to cross both of them.
        const QList<int> bars = barsAlongRow(image, baseline - 3);
        QCOMPARE(bars.size(), 2);
        QVERIFY(bars[0] < image.width() / 2);
        QVERIFY(bars[1] > image.width() / 2);
        // Half the sum, half the height.
        const int tall = barHeightAt(image, bars[0]);
        const int half = barHeightAt(image, bars[1]);
        QVERIFY2(tall > image.height() / 3, qPrintable(QString::number(tall)));
        // 500 is half of 1000, so twice the shorter bar should equal the taller one. The 3 pixels
        // allow for rounding at the edges.
        QVERIFY2(qAbs(tall - 2 * half) <= 3, qPrintable(u"%1 %2"_s.arg(tall).arg(half)));
        // The empty months draw nothing over their place.
        QCOMPARE(barHeightAt(image, qRound(chart.barRect(0, size).center().x() * 2)), 0);
        QCOMPARE(barHeightAt(image, qRound(chart.barRect(2, size).center().x() * 2)), 0);
    }

    void shownOnScreen()
    {
        SalesChart chart;
        chart.setMonths(monthsFrom(2006, 1, 2, {300, 0}));
        chart.resize(480, 260);
        const QImage image = chart.grab().toImage();
        // Looks halfway up the first bar. grab() draws at the device's own pixel ratio, so that
        // ratio is used here and not the factor of 2 of image().
        QVERIFY(!barsAlongRow(image, qRound(chart.barRect(0, chart.size()).center().y() * image.devicePixelRatio()))
                     .isEmpty());
        QCOMPARE(chart.labels(), (QStringList {u"янв"_s, u"фев"_s}));
    }
};

QTEST_MAIN(TestSalesChart)
#include "test_sales_chart.moc"

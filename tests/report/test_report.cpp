/*
 * Tests what SalesReport::build makes of a stream of purchases, and how the result looks as CSV
 * and as a printed PDF. Purchases come from the fixture folder by way of cardFolderPurchases, or
 * from small lists wrapped by sourceOf, and both reach build in the same form. The buyer index is
 * the only state the slots share: initTestCase fills it, and QtTest runs that first and skips the
 * other slots if it fails. Expected sums are mostly written as whole kopecks, so 460299 stands for
 * 4602,99.
 */
#include "buyer_index.h"
#include "buyer_index_oracle.h"
#include "card_folder_source.h"
#include "csv_reader.h"
#include "report_document.h"
#include "sales_report.h"

#include <QApplication>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// TALLYROLL_TEST_DATA must name the test data folder. Unset, it reads as empty and the path
// becomes /sales/Baza/ at the root.
QString fixtureBaza()
{
    return qEnvironmentVariable("TALLYROLL_TEST_DATA") + u"/sales/Baza/"_s;
}

const Sales::Period k2006 {QDate(2006, 1, 1), QDate(2006, 12, 31)};

SalesFigures figures(qint64 purchases, qint64 items, qint64 kopecks)
{
    return {purchases, items, Money::fromKopecks(kopecks)};
}

// Matches the name exactly, letter case included, and returns null when there is none. The pointer
// leads into r.goods, so it is good only while the report lives and its list is unchanged.
const SalesReport::Goods* goodsNamed(const SalesReport& r, const QString& name)
{
    for (const SalesReport::Goods& g : r.goods) {
        if (g.name == name)
            return &g;
    }
    return nullptr;
}

// The month counts from 0, so 0 is January and 11 is December. Each item adds two lines, a name
// and a number, because a pair of lines makes one item: afterSaleRecords expects one item from
// "Телевизор" and "SN1".
IndexedPurchase
purchase(const QString& day, int month, const QString& year, const QString& tovar, const QString& summa, int items = 0)
{
    IndexedPurchase p;
    p.day = day;
    p.month = month;
    p.year = year;
    p.goods = tovar;
    p.sum = summa;
    for (int i = 0; i < items; ++i)
        p.itemLines << u"Изделие"_s << QString::number(i);
    return p;
}

PurchaseSource sourceOf(const QList<IndexedPurchase>& list)
{
    // The list is captured by value, so the source stays usable after a temporary list passed to
    // sourceOf is gone. It visits the purchases in list order, and can be run more than once.
    return [list](const PurchaseVisitor& visit) {
        for (const IndexedPurchase& p : list)
            visit(p);
    };
}

} // namespace

// The sales report's figures: per month and per goods, fractions, other years and dates
// that cannot be read.
class TestReport : public QObject
{
    Q_OBJECT

    BuyerIndex m_buyers;

private Q_SLOTS:
    void initTestCase() { QVERIFY(BuyerIndexOracle::rebuild(m_buyers, fixtureBaza())); }

    void fixtureYear()
    {
        const SalesReport r = SalesReport::build(cardFolderPurchases(m_buyers, fixtureBaza()), k2006);
        // 2500 + 990 + 12,50 + 1000,50 + 99,99; the 2005 and 2007 purchases are outside.
        QCOMPARE(r.total, figures(5, 6, 460299));
        // "??" for a day and 31 February: counted apart, whatever the period.
        QCOMPARE(r.undated, qint64(2));

        // A month without sales still gets its entry, so within one calendar year the index is the
        // month number less one.
        QCOMPARE(r.months.size(), size_t(12));
        for (int m = 0; m < 12; ++m) {
            QCOMPARE(r.months[size_t(m)].year, 2006);
            QCOMPARE(r.months[size_t(m)].month, m + 1);
        }
        QCOMPARE(r.months[0].figures, figures(1, 0, 99000));
        // June holds 2500 and 12,50, which makes 251250 kopecks; December holds 1000,50 and 99,99,
        // which makes 110049.
        QCOMPARE(r.months[5].figures, figures(2, 4, 251250));
        QCOMPARE(r.months[11].figures, figures(2, 2, 110049));
        for (int m : {1, 2, 3, 4, 6, 7, 8, 9, 10})
            QCOMPARE(r.months[size_t(m)].figures, SalesFigures());

        QCOMPARE(r.goods.size(), size_t(4));
        // "Телевизор" and "телевизор" are one goods, under the spelling met first.
        QVERIFY(goodsNamed(r, u"Телевизор"_s));
        // Both spellings add up here: 2500 from June and 1000,50 from December give 350050
        // kopecks.
        QCOMPARE(goodsNamed(r, u"Телевизор"_s)->figures, figures(2, 3, 350050));
        QVERIFY(goodsNamed(r, u"Утюг"_s));
        QCOMPARE(goodsNamed(r, u"Утюг"_s)->figures, figures(1, 0, 99000));
        QVERIFY(goodsNamed(r, u"Чайник \"Витязь\""_s));
        QCOMPARE(goodsNamed(r, u"Чайник \"Витязь\""_s)->figures, figures(1, 2, 1250));
        QVERIFY(goodsNamed(r, u"Фен"_s));
        QCOMPARE(goodsNamed(r, u"Фен"_s)->figures, figures(1, 1, 9999));
    }

    void periodAcrossYears()
    {
        const SalesReport r =
            SalesReport::build(cardFolderPurchases(m_buyers, fixtureBaza()), {QDate(2005, 3, 10), QDate(2007, 1, 1)});
        // The wider period adds one purchase of 3000,00 from 2005 and one of 50,00 from 2007 to
        // the five of 2006.
        QCOMPARE(r.total, figures(7, 8, 460299 + 300000 + 5000));
        // Ten months from March 2005, twelve of 2006 and one of 2007. A month that the period only
        // partly covers has a full entry.
        QCOMPARE(r.months.size(), size_t(23));
        QCOMPARE(r.months.front().year, 2005);
        QCOMPARE(r.months.front().month, 3);
        QCOMPARE(r.months.front().figures, figures(1, 1, 300000));
        QCOMPARE(r.months.back().year, 2007);
        // The period ends on 1 January 2007, so a purchase counted in this month must be dated
        // that very day: the end date belongs to the period.
        QCOMPARE(r.months.back().figures, figures(1, 1, 5000));
        QCOMPARE(goodsNamed(r, u"Фен"_s)->figures, figures(2, 2, 14999));
    }

    void purchasesInMemory_data()
    {
        QTest::addColumn<QList<IndexedPurchase>>("purchases");
        QTest::addColumn<qint64>("kopecks");
        QTest::addColumn<qint64>("undated");
        // 10, 20 and 1250 kopecks make 1280. Comma and point both separate the fraction, and a
        // single digit after it means tens of kopecks.
        QTest::newRow("fractions add up exactly")
            << QList<IndexedPurchase> {purchase(u"1"_s, 0, u"2006"_s, u"A"_s, u"0,10"_s),
                                       purchase(u"2"_s, 0, u"2006"_s, u"A"_s, u"0.20"_s),
                                       purchase(u"3"_s, 0, u"2006"_s, u"A"_s, u"12,5"_s)}
            << qint64(1280) << qint64(0);
        // The purchase with the unreadable sum adds nothing, but does not make the report fail or
        // count as undated. The leading zero of "0150" does not turn it into an octal number: it
        // is 150,00.
        QTest::newRow("a sum that is no number counts as none")
            << QList<IndexedPurchase> {purchase(u"1"_s, 0, u"2006"_s, u"A"_s, u"сто"_s),
                                       purchase(u"1"_s, 0, u"2006"_s, u"A"_s, u"0150"_s)}
            << qint64(15000) << qint64(0);
        // Only months 0 to 11 exist, so 12 and -1 make a purchase undated and its sum stays out of
        // the total. Of the three, one 5,00 is left.
        QTest::newRow("month of a damaged card")
            << QList<IndexedPurchase> {purchase(u"1"_s, 12, u"2006"_s, u"A"_s, u"5"_s),
                                       purchase(u"1"_s, -1, u"2006"_s, u"A"_s, u"5"_s),
                                       purchase(u"1"_s, 0, u"2006"_s, u"A"_s, u"5"_s)}
            << qint64(500) << qint64(2);
        QTest::newRow("empty year") << QList<IndexedPurchase> {purchase(u"1"_s, 0, QString(), u"A"_s, u"5"_s)}
                                    << qint64(0) << qint64(1);
    }
    void purchasesInMemory()
    {
        QFETCH(QList<IndexedPurchase>, purchases);
        QFETCH(qint64, kopecks);
        QFETCH(qint64, undated);
        const SalesReport r = SalesReport::build(sourceOf(purchases), k2006);
        QCOMPARE(r.total.sum, Money::fromKopecks(kopecks));
        QCOMPARE(r.undated, undated);
        // The printed line about undated purchases only when there are such.
        QCOMPARE(ReportDocument::html(r).contains(u"без даты"_s), undated > 0);
        Money monthly;
        for (const auto& m : r.months)
            monthly += m.figures.sum;
        // The months must add up to the total again, so a dated purchase cannot be in one and
        // missing from the other, and an undated one is in neither.
        QCOMPARE(monthly, Money::fromKopecks(kopecks));
    }

    void totalsOfHugeSums_data()
    {
        QTest::addColumn<QStringList>("sums");
        QTest::addColumn<QString>("total");
        const QString huge = u"99999999999999999999"_s;
        // Each sum alone fits no 64-bit count of kopecks, and ten of the largest that do
        // fit would not either: the total is still the sum of what the cards hold.
        QTest::newRow("eleven huge sums") << QStringList(11, huge) << u"1099999999999999999989,00"_s;
        // 9223372036854775807 kopecks is the largest signed 64-bit value, so the second addition
        // already leaves that range.
        QTest::newRow("the largest count of kopecks, twice")
            << QStringList(2, u"92233720368547758,07"_s) << u"184467440737095516,14"_s;
        // The running total goes out of range and returns. Clamping or rounding on the way would
        // lose the 5,00.
        QTest::newRow("back within range") << QStringList {huge, u"5"_s, u"-"_s + huge} << u"5,00"_s;
    }
    void totalsOfHugeSums()
    {
        QFETCH(QStringList, sums);
        QFETCH(QString, total);
        QList<IndexedPurchase> purchases;
        for (const QString& sum : sums)
            purchases << purchase(u"1"_s, 0, u"2006"_s, u"A"_s, sum);
        const SalesReport r = SalesReport::build(sourceOf(purchases), k2006);
        const CsvRead csv = readCsv(r.toCsv().mid(3));
        QVERIFY(csv.ok);
        const QString count = QString::number(sums.size());
        // The purchases share one date and one goods name and have no item lines, so the total,
        // January and the goods row must show the same figures. A negative sum under an ordinary
        // name still counts as a purchase.
        QVERIFY(csv.rows.contains(QStringList {u"Итого"_s, count, u"0"_s, total}));
        QVERIFY(csv.rows.contains(QStringList {u"01.2006"_s, count, u"0"_s, total}));
        QVERIFY(csv.rows.contains(QStringList {u"A"_s, count, u"0"_s, total}));
    }

    // A refund counts against the sums of its month, not as a purchase; repairs and
    // exchanges are no sales, and are counted apart.
    void afterSaleRecords()
    {
        IndexedPurchase sale = purchase(u"5"_s, 0, u"2006"_s, u"Телевизор"_s, u"2500"_s);
        sale.itemLines = {u"Телевизор"_s, u"SN1"_s};
        IndexedPurchase back = purchase(u"7"_s, 1, u"2006"_s, u"¤Возврат¤"_s, u"-2000,5"_s);
        back.itemLines = {u"Телевизор"_s, u"SN1"_s};
        // Words after the closing ¤ are free text and must not stop the record from being
        // recognised.
        IndexedPurchase in = purchase(u"8"_s, 1, u"2006"_s, u"¤Приём в ремонт¤ нет звука"_s, u"0"_s);
        in.itemLines = {u"Телевизор"_s, u"SN1"_s};
        IndexedPurchase out = purchase(u"9"_s, 1, u"2006"_s, u"¤Выдача из ремонта¤"_s, u"0"_s);
        out.itemLines = {u"Телевизор"_s, u"SN1"_s};
        IndexedPurchase exchange = purchase(u"10"_s, 1, u"2006"_s, u"¤Обмен¤"_s, u"0"_s);
        // Two pairs of lines, yet this is one exchange and adds no items to the figures.
        exchange.itemLines = {u"Телевизор"_s, u"SN1"_s, u"Телевизор"_s, u"SN2"_s};
        // Typed by a clerk, a goods name of the same words is a sale like any other.
        const IndexedPurchase typed = purchase(u"11"_s, 1, u"2006"_s, u"Возврат"_s, u"10"_s);
        // A return outside the period is not counted.
        IndexedPurchase later = back;
        later.year = u"2007"_s;
        const SalesReport r = SalesReport::build(sourceOf({sale, back, in, out, exchange, typed, later}), k2006);
        // The two purchases are the television and the goods typed as "Возврат": 2500 - 2000,5 +
        // 10 = 509,5. The returned set is not taken off the item count, which stays 1.
        QCOMPARE(r.total, (SalesFigures {2, 1, Money::parse(u"509,5")}));
        QCOMPARE(r.months[0].figures, (SalesFigures {1, 1, Money::parse(u"2500")}));
        // February has the typed sale of 10 and the refund of 2000,5. A month's sum may therefore
        // be negative while its purchase count is not.
        QCOMPARE(r.months[1].figures, (SalesFigures {1, 0, Money::parse(u"-1990,5")}));
        QCOMPARE(r.returns, 1);
        QCOMPARE(r.exchanges, 1);
        QCOMPARE(r.repairsTaken, 1);
        QCOMPARE(r.repairsGiven, 1);
        QCOMPARE(r.afterSaleLine(), u"Возвратов: 1, обменов: 1, принято в ремонт: 1, выдано из ремонта: 1"_s);
        const CsvRead csv = readCsv(r.toCsv().mid(3));
        QVERIFY(csv.ok);
        // Three similar labels mean different things: "Возвраты" carries the refunded sum with no
        // purchases, "Возврат" is the clerk's goods name, and "Возвратов" is the number of
        // returns.
        QVERIFY(csv.rows.contains(QStringList {u"Возвраты"_s, u"0"_s, u"0"_s, u"-2000,50"_s}));
        QVERIFY(csv.rows.contains(QStringList {u"Возврат"_s, u"1"_s, u"0"_s, u"10,00"_s}));
        QVERIFY(csv.rows.contains(QStringList {u"Принято в ремонт"_s, u"1"_s}));
        QVERIFY(csv.rows.contains(QStringList {u"Возвратов"_s, u"1"_s}));
        // The ¤ marks are internal to the cards and must not open a row of the saved report.
        // value(0) gives an empty string for a row without cells, where at(0) would not be
        // allowed.
        for (const QStringList& row : csv.rows)
            QVERIFY2(!row.value(0).startsWith(u'¤'), qPrintable(row.join(u'|')));
        // Without records, nothing of them shows.
        QVERIFY(SalesReport::build(sourceOf({sale}), k2006).afterSaleLine().isEmpty());
    }

    void savedAsCsv()
    {
        const SalesReport r = SalesReport::build(cardFolderPurchases(m_buyers, fixtureBaza()), k2006);
        const QByteArray bytes = r.toCsv();
        // The UTF-8 byte order mark takes three bytes, which is why the tests hand readCsv the
        // text from byte 3 on.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const CsvRead csv = readCsv(bytes.mid(3));
        QVERIFY(csv.ok);
        QVERIFY(csv.rows.contains(QStringList {u"Период"_s, u"с 01.01.2006 по 31.12.2006"_s}));
        QVERIFY(csv.rows.contains(QStringList {u"Месяц"_s, u"Покупок"_s, u"Изделий"_s, u"Сумма"_s}));
        QVERIFY(csv.rows.contains(QStringList {u"06.2006"_s, u"2"_s, u"4"_s, u"2512,50"_s}));
        // The CSV keeps months without sales, unlike the printed table.
        QVERIFY(csv.rows.contains(QStringList {u"02.2006"_s, u"0"_s, u"0"_s, u"0,00"_s}));
        QVERIFY(csv.rows.contains(QStringList {u"Итого"_s, u"5"_s, u"6"_s, u"4602,99"_s}));
        QVERIFY(csv.rows.contains(QStringList {u"Без даты"_s, u"2"_s}));
        // The quotes in the name have to survive both the escaping on writing and the reading
        // back.
        QVERIFY(csv.rows.contains(QStringList {u"Чайник \"Витязь\""_s, u"1"_s, u"2"_s, u"12,50"_s}));
        QVERIFY(csv.rows.contains(QStringList {u"Телевизор"_s, u"2"_s, u"3"_s, u"3500,50"_s}));
    }

    void printedAsPdf()
    {
#ifdef Q_OS_WIN
        QSKIP("pdftotext cannot be run from a Windows program here");
#endif
        const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
        if (pdftotext.isEmpty())
            QFAIL("pdftotext (poppler-utils) is missing: scripts/deps.sh --test installs it");
        const SalesReport r = SalesReport::build(cardFolderPurchases(m_buyers, fixtureBaza()), k2006);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"report.pdf"_s);
        {
            // The inner block destroys the printer before pdftotext opens the file, so the PDF is
            // finished by then.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            QImage chart(640, 300, QImage::Format_RGB32);
            // A blank picture will do for the chart, since only the text of the PDF is examined.
            chart.fill(Qt::white);
            ReportDocument::print(r, chart, &printer);
        }
        QProcess p;
        // The final "-" sends the text to standard output, and -layout keeps the cells of a table
        // row on one line, in order.
        p.start(pdftotext, {u"-layout"_s, pdf, u"-"_s});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QString text = QString::fromUtf8(p.readAllStandardOutput());
        text.replace(QChar(0x00A0), u' ');
        // Runs of padding and line breaks shrink to single spaces, so a table row can be looked up
        // as plain text such as "Итого 5 6 4 602,99". The print groups thousands with a space,
        // which the CSV does not.
        text = text.simplified();
        for (const QString& want :
             {u"Отчёт о продажах"_s, u"с 01.01.2006 по 31.12.2006"_s,
              u"Покупок: 5, изделий: 6, на сумму 4 602,99 руб."_s, u"без даты: 2"_s, u"Январь 2006 1 0 990,00"_s,
              u"Июнь 2006 2 4 2 512,50"_s, u"Декабрь 2006 2 2 1 100,49"_s, u"Итого 5 6 4 602,99"_s,
              u"Телевизор 2 3 3 500,50"_s, u"Чайник \"Витязь\" 1 2 12,50"_s})
            QVERIFY2(text.contains(want), qPrintable(want + u" not in: "_s + text));
        // Months without a sale are left out of the printed table.
        QVERIFY(!text.contains(u"Февраль"_s));
    }
};

// Printing lays out text with fonts, which needs a GUI application object; QTEST_MAIN creates one,
// QTEST_GUILESS_MAIN would not.
QTEST_MAIN(TestReport)
#include "test_report.moc"

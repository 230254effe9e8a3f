/*
 * Checks the export of a period's purchases to a CSV table or an Excel book. Purchases come from a
 * PurchaseSource, a function that calls a visitor with each one, and are joined by row number to
 * the buyers of a BuyerIndex. The pieces are tried first: sums, dates, quoting. Whole exports are
 * then read back with readCsv or by Python. The last tests break the writing by a cancel, a full
 * disk, permissions or an armed system call, and look at the error told, the old contents and the
 * folder's entries.
 */
#include "atomic_write.h"
#include "buyer_index.h"
#include "buyer_index_oracle.h"
#include "card_folder.h"
#include "card_folder_source.h"
#include "card_format.h"
#include "card_scan.h"
#include "card_store.h"
#include "change_journal.h"
#include "change_notes.h"
#include "csv_reader.h"
#include "csv_text.h"
#include "exclusive_create.h"
#include "fault_seam.h"
#include "money.h"
#include "native_path.h"
#include "purchase_export.h"
#include "python_reader.h"
#include "safe_file.h"
#include "sale_figures.h"
#include "small_disk.h"
#include "test_files.h"
#include "xlsx_sheet.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// TALLYROLL_TEST_DATA has to name the test data folder; when it is unset the path becomes
// /sales/Baza/. The closing slash lets a card's name be appended directly.
QString fixtureBaza()
{
    return qEnvironmentVariable("TALLYROLL_TEST_DATA") + u"/sales/Baza/"_s;
}

// The column order the tests rely on when they pick fields by number: 5 is the goods, 6 the sum, 7
// the item, 8 its serial number.
const QStringList kHeader {
    u"Покупатель"_s, u"Домашний телефон"_s, u"Рабочий телефон"_s, u"Карточка"_s, u"Дата"_s, u"Товар"_s,
    u"Сумма"_s,      u"Изделие"_s,          u"Серийный номер"_s};

// Both ends belong to the period: a purchase of 31.12.2006 is expected in the export.
const Sales::Period k2006 {QDate(2006, 1, 1), QDate(2006, 12, 31)};

// Every purchase as it would come from the index, made up in memory.
PurchaseSource manyPurchases(int rows, int perRow)
{
    // Captures by value, because the returned function is called after manyPurchases has ended.
    // Days run from 1 to 28 and so exist in every month; months count from 0. The semicolon in the
    // goods and the quotes in the serial number make the CSV quote both fields in every row.
    // Callers pass an index to which no buyer was added, so these rows must also be exported
    // without one.
    return [rows, perRow](const PurchaseVisitor& visit) {
        for (int r = 0; r < rows; ++r) {
            for (int n = 0; n < perRow; ++n) {
                IndexedPurchase p;
                p.row = r;
                p.number = n;
                p.day = QString::number(1 + n % 28);
                p.month = n % 12;
                p.year = u"2006"_s;
                p.goods = u"Товар; №%1"_s.arg(n);
                p.sum = u"10,05"_s;
                p.itemLines = {u"Изделие"_s, u"S\"%1\""_s.arg(r)};
                visit(p);
            }
        }
    };
}

// Hidden entries are listed too, so a temporary file left behind under a name with a leading dot
// would be noticed.
QStringList entriesOf(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A shop whose texts start the way formulas do, in every column they can reach, with
// phones and serial numbers a spreadsheet would take for numbers.
const QString kHyperlink = u"=HYPERLINK(\"http://x\")"_s;
const QString kCalc = u"=cmd|' /C calc'!A0"_s;
// Starts with a minus as a negative sum does, but is no plain number, so the CSV must treat it as
// text to be guarded.
const QString kMinusCalc = u"-2+3+cmd|' /C calc'!A0"_s;

// Adds two buyers and returns purchases that name them by the fixed rows 0 and 1. The index must
// therefore be empty beforehand, and the export must be given the same one.
PurchaseSource trickyShop(BuyerIndex& buyers)
{
    int r = buyers.appendRow(u"00000001.dat"_s);
    buyers.rewriteRow(r, kHyperlink, u"Иван"_s, QString(), u"0123456"_s, u"+7 495 000"_s);
    r = buyers.appendRow(u"00000002.dat"_s);
    buyers.rewriteRow(r, u"Петров"_s, u"Пётр"_s, QString(), u"007"_s, QString());
    // Three purchases, which take four rows in a table: the first has two items, the second one,
    // the third none.
    return [](const PurchaseVisitor& visit) {
        IndexedPurchase p;
        p.day = u"15"_s;
        p.month = 5;
        p.year = u"2006"_s;
        p.goods = kCalc;
        p.sum = u"2500"_s;
        // The second item starts with a tab and with a carriage return, which a guard looking only
        // for = + - @ would miss.
        p.itemLines = {kMinusCalc, u"@SUM(A1)"_s, u"\tТаб"_s, u"\rВозврат"_s};
        visit(p);
        // Clears what the previous purchase set, so its month, day and items do not carry over.
        p = {};
        p.row = 1;
        p.year = u"2006"_s; // no day: undated
        p.goods = u"+Утюг"_s;
        p.sum = u"-12,50"_s;
        p.itemLines = {u"Утюг;2"_s, u"0012"_s};
        visit(p);
        p = {};
        p.row = 1;
        p.number = 1;
        // The month stays at its default, which counts as January: the tests expect 01.01.2006.
        p.day = u"1"_s;
        p.year = u"2006"_s;
        p.goods = u"@дом"_s;
        p.sum = u"1234567,89"_s;
        visit(p);
    };
}

// Anything but an array of arrays gives no rows or empty ones, so a wrong answer from Python ends
// in a failed comparison.
QList<QStringList> csvRowsOf(const QJsonDocument& json)
{
    QList<QStringList> rows;
    for (const auto& row : json.array()) {
        QStringList fields;
        for (const auto& field : row.toArray())
            fields.append(field.toString());
        rows.append(fields);
    }
    return rows;
}

// Each cell as openpyxl takes it: its kind, its value and its number format. A control
// character in a text is stored escaped ("_x000D_"), which Excel reads back and openpyxl
// leaves to its caller.
const QString kReadBook = uR"(
import datetime, json, sys, zipfile, openpyxl
from openpyxl.utils.escape import unescape
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = []
for row in sheet.iter_rows():
    cells = []
    for c in row:
        v = c.value
        if isinstance(v, datetime.datetime):
            v = v.date().isoformat()
        elif isinstance(v, str):
            v = unescape(v)
        cells.append(None if v is None else [c.data_type, v, c.number_format])
    rows.append(cells)
with zipfile.ZipFile(sys.argv[1]) as z:
    formulas = [n for n in z.namelist() if n.startswith('xl/worksheets/') and b'<f>' in z.read(n)]
print(json.dumps({'sheets': book.sheetnames, 'freeze': sheet.freeze_panes, 'rows': rows,
                  'formulas': formulas}, ensure_ascii=False))
)"_s;

// Python's own csv module as the judge: utf-8-sig drops the byte order mark, newline='' leaves
// line ends inside quotes untouched, and strict=True turns bad quoting into an error, which
// pythonReads reports as a failed run.
const QString kReadCsv = uR"(
import csv, json, sys
with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:
    print(json.dumps(list(csv.reader(f, delimiter=';', strict=True)), ensure_ascii=False))
)"_s;

// The expected cell in the form kReadBook prints: kind, value, number format. "@" is Excel's text
// format, which keeps 007 from turning into 7 when the cell is edited.
QJsonArray text(const QString& t)
{
    return {u"s"_s, t, u"@"_s};
}

// A number cell: the value is compared as a number, and the two decimals come only from the
// format.
QJsonArray money(double v)
{
    return {u"n"_s, v, u"#,##0.00"_s};
}

// The script cuts the time off and prints the ISO form, so "2006-06-15" is compared, whatever the
// display format.
QJsonArray date(const QString& iso)
{
    return {u"d"_s, iso, u"dd.mm.yyyy"_s};
}

} // namespace

// The accountant's CSV: what goes in each field, how it is quoted, and that nothing
// half-written is ever left.
class TestExport : public QObject
{
    Q_OBJECT

    // The same for a CSV table and a book for Excel.
    static void bothFormats()
    {
        // The extension of the name decides the format, so a row needs nothing but the name. Tests
        // using these rows must not assume the contents of one format.
        QTest::addColumn<QString>("name");
        QTest::newRow("csv") << u"p.csv"_s;
        QTest::newRow("xlsx") << u"p.xlsx"_s;
    }

private Q_SLOTS:
    void formatMoney_data()
    {
        QTest::addColumn<qint64>("kopecks");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << false << u"0,00"_s;
        QTest::newRow("kopecks only") << qint64(5) << false << u"0,05"_s;
        QTest::newRow("plain") << qint64(250000) << false << u"2500,00"_s;
        // 100000050 kopecks are 1 000 000 roubles and 50 kopecks; the thousands are parted by
        // no-break spaces, U+00A0, not by ordinary ones.
        QTest::newRow("grouped") << qint64(100000050) << true << u"1\u00A0000\u00A0000,50"_s;
        QTest::newRow("grouped short") << qint64(99900) << true << u"999,00"_s;
        // The sign stands once before the whole amount: -1250 gives -12,50, with no second minus
        // on the kopecks.
        QTest::newRow("negative") << qint64(-1250) << false << u"-12,50"_s;
    }
    void formatMoney()
    {
        QFETCH(qint64, kopecks);
        QFETCH(bool, grouped);
        QFETCH(QString, text);
        QCOMPARE(Sales::formatMoney(Money::fromKopecks(kopecks), grouped), text);
    }

    void sumColumn_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("field");
        QTest::newRow("whole") << u"2500"_s << u"2500,00"_s;
        // The blank in front and the letter behind are dropped, and the single decimal is filled
        // up: 12,5 becomes 12,50.
        QTest::newRow("text after") << u" 12,5р"_s << u"12,50"_s;
        // Once cut to 9223372036854775,00, a sum no bigger than any other.
        QTest::newRow("more digits than 64 bits hold") << u"99999999999999999999"_s << u"99999999999999999999,00"_s;
    }
    void sumColumn()
    {
        QFETCH(QString, stored);
        QFETCH(QString, field);
        IndexedPurchase p;
        p.goods = u"Утюг"_s;
        p.sum = stored;
        QByteArray out;
        // Called directly, appendPurchase writes the purchase's rows without heading or byte order
        // mark, so the output can go to readCsv as it is. The buyer is empty and the date is
        // handed in ready made.
        PurchaseExport::appendPurchase(out, BuyerEntry {}, p, QDate(2006, 3, 2));
        const CsvRead csv = readCsv(out);
        QVERIFY(csv.ok);
        QCOMPARE(csv.rows.size(), 1);
        QCOMPARE(csv.rows[0].value(6), field);
    }

    // A return's row says what it is and gives its refund as a negative sum, a number the
    // spreadsheet adds; a repair's row names its kind and the fault.
    void afterSaleRows_data()
    {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shownGoods");
        QTest::addColumn<QString>("field");
        // The marks around the kind are dropped. The negative sum comes out without an apostrophe
        // in front, since it is a plain number a spreadsheet may add up.
        QTest::newRow("return") << u"¤Возврат¤"_s << u"-2500,5"_s << u"Возврат"_s << u"-2500,50"_s;
        // Text behind the closing mark is the fault, joined to the kind with a colon and a blank.
        QTest::newRow("repair in") << u"¤Приём в ремонт¤ нет звука"_s << u"0"_s << u"Приём в ремонт: нет звука"_s
                                   << u"0,00"_s;
        // The same word without the marks is ordinary goods: the name stays as typed and the sum
        // stays positive.
        QTest::newRow("typed by the clerk") << u"Возврат"_s << u"5"_s << u"Возврат"_s << u"5,00"_s;
    }
    void afterSaleRows()
    {
        QFETCH(QString, goods);
        QFETCH(QString, stored);
        QFETCH(QString, shownGoods);
        QFETCH(QString, field);
        IndexedPurchase p;
        p.goods = goods;
        p.sum = stored;
        p.itemLines = {u"Телевизор"_s, u"SN123"_s};
        QByteArray out;
        PurchaseExport::appendPurchase(out, BuyerEntry {}, p, QDate(2006, 3, 2));
        const CsvRead csv = readCsv(out);
        QVERIFY(csv.ok);
        QCOMPARE(csv.rows.size(), 1);
        QCOMPARE(csv.rows[0].value(5), shownGoods);
        QCOMPARE(csv.rows[0].value(6), field);
        // The special goods text leaves the items alone; the serial number is still in the last
        // column.
        QCOMPARE(csv.rows[0].value(8), u"SN123"_s);
    }

    // Day and year are texts as typed, the month a number from 0, so 5 is June. What does not make
    // a real date has to give an invalid QDate, not the nearest date that exists.
    void purchaseDate_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QDate>("date");
        QTest::newRow("plain") << u"15"_s << 5 << u"2006"_s << QDate(2006, 6, 15);
        QTest::newRow("blanks and a leading zero") << u" 07 "_s << 0 << u"2006 "_s << QDate(2006, 1, 7);
        QTest::newRow("last of December") << u"31"_s << 11 << u"2006"_s << QDate(2006, 12, 31);
        // February has no 31st; the day must not run over into 3 March.
        QTest::newRow("31 February") << u"31"_s << 1 << u"2006"_s << QDate();
        QTest::newRow("29 February, leap year") << u"29"_s << 1 << u"2004"_s << QDate(2004, 2, 29);
        // A year divisible by 100 is a leap year only if 400 divides it too: 1900 has no 29
        // February, 2000 below has one.
        QTest::newRow("29 February, 1900") << u"29"_s << 1 << u"1900"_s << QDate();
        QTest::newRow("29 February, 2000") << u"29"_s << 1 << u"2000"_s << QDate(2000, 2, 29);
        QTest::newRow("31 April") << u"31"_s << 3 << u"2006"_s << QDate();
        QTest::newRow("30 April") << u"30"_s << 3 << u"2006"_s << QDate(2006, 4, 30);
        QTest::newRow("no month") << u"1"_s << -1 << u"2006"_s << QDate();
        QTest::newRow("month past December") << u"1"_s << 12 << u"2006"_s << QDate();
        QTest::newRow("empty day") << QString() << 0 << u"2006"_s << QDate();
        QTest::newRow("day with letters") << u"3x"_s << 0 << u"2006"_s << QDate();
        QTest::newRow("day zero") << u"0"_s << 0 << u"2006"_s << QDate();
        QTest::newRow("empty year") << u"1"_s << 0 << QString() << QDate();
        QTest::newRow("five-digit year") << u"1"_s << 0 << u"20060"_s << QDate();
    }
    void purchaseDate()
    {
        QFETCH(QString, day);
        QFETCH(int, month);
        QFETCH(QString, year);
        QFETCH(QDate, date);
        QCOMPARE(Sales::purchaseDate(day, month, year), date);
        // The key form must agree with the date form on every row; 0 is its answer for no date.
        QCOMPARE(Sales::purchaseDayKey(day, month, year), date.isValid() ? Sales::dayKey(date) : 0);
    }

    // Two steps are covered: a dangerous first character gets an apostrophe, then the field is
    // quoted if it holds a separator, a quote or a line end. A third column tells what a reader
    // gets where that differs from the text.
    void csvField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // What a reader of the file gets; the text itself unless said.
        QTest::addColumn<QString>("back");
        QTest::newRow("plain") << u"Утюг"_s << u"Утюг"_s.toUtf8() << QString();
        QTest::newRow("empty") << QString() << QByteArray() << QString();
        QTest::newRow("separator") << u"SN;42"_s << QByteArray("\"SN;42\"") << QString();
        // Inside a quoted field each quote is written twice, so the reader can tell it from the
        // closing one.
        QTest::newRow("quotes doubled") << u"Чайник \"Витязь\""_s << u"\"Чайник \"\"Витязь\"\"\""_s.toUtf8()
                                        << QString();
        QTest::newRow("line feed") << u"a\nb"_s << QByteArray("\"a\nb\"") << QString();
        QTest::newRow("carriage return") << u"a\rb"_s << QByteArray("\"a\rb\"") << QString();
        QTest::newRow("comma needs nothing") << u"1,5"_s << QByteArray("1,5") << QString();
        QTest::newRow("yo") << u"Ёлкина"_s << QByteArray("\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB8\xD0\xBD\xD0\xB0")
                            << QString();
        // What a spreadsheet would run gets an apostrophe in front, and is read as text.
        QTest::newRow("equals") << kCalc << u"'=cmd|' /C calc'!A0"_s.toUtf8() << u"'"_s + kCalc;
        QTest::newRow("plus") << u"+7 495 000"_s << QByteArray("'+7 495 000") << u"'+7 495 000"_s;
        QTest::newRow("minus") << kMinusCalc << u"'"_s.toUtf8() + kMinusCalc.toUtf8() << u"'"_s + kMinusCalc;
        QTest::newRow("minus alone") << u"-"_s << QByteArray("'-") << u"'-"_s;
        QTest::newRow("at") << u"@SUM(A1)"_s << QByteArray("'@SUM(A1)") << u"'@SUM(A1)"_s;
        QTest::newRow("tab") << u"\tx"_s << QByteArray("'\tx") << u"'\tx"_s;
        // The apostrophe goes inside the quotes, in front of the carriage return, and so is the
        // first character the spreadsheet sees.
        QTest::newRow("carriage return") << u"\rx"_s << QByteArray("\"'\rx\"") << u"'\rx"_s;
        QTest::newRow("equals and separator") << u"=1;2"_s << QByteArray("\"'=1;2\"") << u"'=1;2"_s;
        QTest::newRow("equals and quote") << u"=\"a\""_s << QByteArray("\"'=\"\"a\"\"\"") << u"'=\"a\""_s;
        // Not at the start, or a plain negative number (a sum): as it is.
        QTest::newRow("equals inside") << u"a=b"_s << QByteArray("a=b") << QString();
        QTest::newRow("blank before equals") << u" =1"_s << QByteArray(" =1") << QString();
        QTest::newRow("negative sum") << u"-12,50"_s << QByteArray("-12,50") << QString();
        QTest::newRow("negative, point") << u"-1.5"_s << QByteArray("-1.5") << QString();
        QTest::newRow("negative whole") << u"-5"_s << QByteArray("-5") << QString();
        // A plain negative number needs a digit after its comma: "-12,50" goes out unchanged,
        // "-5," gets the apostrophe.
        QTest::newRow("minus, comma, nothing") << u"-5,"_s << QByteArray("'-5,") << u"'-5,"_s;
        QTest::newRow("minus and letters") << u"-5 руб"_s << u"'-5 руб"_s.toUtf8() << u"'-5 руб"_s;
    }
    void csvField()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, back);
        // Null, not merely empty, stands for "the same as the text"; the rows leave the column
        // null where nothing is added.
        if (back.isNull())
            back = text;
        QByteArray out;
        CsvText::appendField(out, text);
        QCOMPARE(out, bytes);
        // And a reader gets the text back.
        QByteArray row;
        // The second field shows that the first one ended where it should: a separator left
        // unquoted would make three fields.
        CsvText::appendRow(row, {text, u"x"_s});
        const CsvRead read = readCsv(row);
        QVERIFY(read.ok);
        QCOMPARE(read.rows, (QList<QStringList> {{back, u"x"_s}}));
    }

    void csvReadByPython()
    {
        BuyerIndex buyers;
        const PurchaseSource shop = trickyShop(buyers);
        QTemporaryDir out;
        const QString path = out.filePath(u"p.csv"_s);
        const auto result = PurchaseExport::write(path, buyers, shop, k2006);
        QCOMPARE(result.error, FileError::None);
        // Purchases are counted, not rows: the first one takes two rows, so three purchases give
        // the four rows below the heading.
        QCOMPARE(result.counts.purchases, qint64(3));
        const PythonRead read = pythonReads(kReadCsv, path);
        QVERIFY2(read.ok(), qPrintable(read.why));
        const QString ivan = buyers.row(0).fullName;
        const QString petrov = buyers.row(1).fullName;
        // The full name starts with the surname, so the formula text really stands at the start of
        // the first field.
        QVERIFY(ivan.startsWith(kHyperlink));
        // The second row repeats buyer, card, date and goods but leaves the sum empty, so that
        // adding up the column counts the purchase once. The undated purchase is included although
        // no period can hold it.
        const QList<QStringList> expected {
            kHeader,
            {u"'"_s + ivan, u"0123456"_s, u"'+7 495 000"_s, u"00000001.dat"_s, u"15.06.2006"_s, u"'"_s + kCalc,
             u"2500,00"_s, u"'"_s + kMinusCalc, u"'@SUM(A1)"_s},
            {u"'"_s + ivan, u"0123456"_s, u"'+7 495 000"_s, u"00000001.dat"_s, u"15.06.2006"_s, u"'"_s + kCalc,
             QString(), u"'\tТаб"_s, u"'\rВозврат"_s},
            {petrov, u"007"_s, QString(), u"00000002.dat"_s, u"без даты"_s, u"'+Утюг"_s, u"-12,50"_s, u"Утюг;2"_s,
             u"0012"_s},
            {petrov, u"007"_s, QString(), u"00000002.dat"_s, u"01.01.2006"_s, u"'@дом"_s, u"1234567,89"_s, QString(),
             QString()},
        };
        QCOMPARE(csvRowsOf(read.json), expected);
    }

    void xlsxReadByOpenpyxl()
    {
        BuyerIndex buyers;
        const PurchaseSource shop = trickyShop(buyers);
        QTemporaryDir out;
        // The extension is matched without regard to case: .XLSX must give a book, not a CSV
        // table.
        const QString path = out.filePath(u"Продажи.XLSX"_s);
        const auto result = PurchaseExport::write(path, buyers, shop, k2006);
        QCOMPARE(result.error, FileError::None);
        QCOMPARE(result.counts.purchases, qint64(3));
        // Two items, one and none make three; a purchase without items still takes a row but adds
        // nothing here.
        QCOMPARE(result.counts.items, qint64(3));
        QCOMPARE(entriesOf(out.path()), QStringList {u"Продажи.XLSX"_s});
        const PythonRead read = pythonReads(kReadBook, path);
        QVERIFY2(read.ok(), qPrintable(read.why));
        const QJsonObject book = read.json.object();
        QCOMPARE(book[u"sheets"_s].toArray(), (QJsonArray {u"Покупки"_s}));
        // The heading row stays in sight.
        QCOMPARE(book[u"freeze"_s].toString(), u"A2"_s);
        // The script lists the sheets whose XML holds an <f> element, the one for formulas. An
        // empty list shows that texts starting with = were stored as strings.
        QCOMPARE(book[u"formulas"_s].toArray(), QJsonArray());

        const QJsonArray rows = book[u"rows"_s].toArray();
        // The heading and four rows, one for each item and one for the purchase that has none.
        QCOMPARE(rows.size(), 5);
        QJsonArray heading;
        for (const QString& c : kHeader)
            heading.append(QJsonArray {u"s"_s, c, u"General"_s});
        QCOMPARE(rows[0].toArray(), heading);
        // A null JSON value matches the None the script prints for a cell without a value, so an
        // empty phone must be an empty cell, not an empty text.
        const QJsonValue none;
        const QString ivan = buyers.row(0).fullName;
        const QString petrov = buyers.row(1).fullName;
        // Every text as typed, a text cell whatever it starts with; phones and serial
        // numbers keep their leading zeros, sums are numbers, dates dates.
        const QJsonArray expected[] = {
            {text(ivan), text(u"0123456"_s), text(u"+7 495 000"_s), text(u"00000001.dat"_s), date(u"2006-06-15"_s),
             text(kCalc), money(2500), text(kMinusCalc), text(u"@SUM(A1)"_s)},
            {text(ivan), text(u"0123456"_s), text(u"+7 495 000"_s), text(u"00000001.dat"_s), date(u"2006-06-15"_s),
             text(kCalc), none, text(u"\tТаб"_s), text(u"\rВозврат"_s)},
            {text(petrov), text(u"007"_s), none, text(u"00000002.dat"_s), text(u"без даты"_s), text(u"+Утюг"_s),
             money(-12.5), text(u"Утюг;2"_s), text(u"0012"_s)},
            {text(petrov), text(u"007"_s), none, text(u"00000002.dat"_s), date(u"2006-01-01"_s), text(u"@дом"_s),
             money(1234567.89), none, none},
        };
        for (int r = 0; r < 4; ++r)
            QCOMPARE(rows[r + 1].toArray(), expected[r]);
    }

    // Takes real card files from the folder through index and source to the finished table, and
    // compares every row of it.
    void fixtureFolder()
    {
        BuyerIndex buyers;
        QVERIFY(BuyerIndexOracle::rebuild(buyers, fixtureBaza()));
        QTemporaryDir out;
        const QString path = out.filePath(u"Продажи.csv"_s);
        const PurchaseExport::Result result =
            PurchaseExport::write(path, buyers, cardFolderPurchases(buyers, fixtureBaza()), k2006);
        QCOMPARE(result.error, FileError::None);
        QVERIFY(!result.cancelled);
        // Five purchases of 2006 and the two whose date cannot be read; 2005 and 2007 stay out.
        QCOMPARE(result.counts.purchases, qint64(7));
        // Seven purchases and seven items, yet nine rows: two purchases have two items and so a
        // second row, and two have none but still take one.
        QCOMPARE(result.counts.items, qint64(7));

        const QByteArray bytes = readBytes(path);
        // The byte order mark tells a spreadsheet that the text is UTF-8. readCsv is given what
        // follows it, or the mark would stick to the first heading.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const CsvRead csv = readCsv(bytes.mid(3));
        QVERIFY(csv.ok);
        QCOMPARE(csv.rows.value(0), kHeader);

        // Rows sorted the way the visit made them would depend on the folder's listing
        // order; they are compared as a set of whole rows.
        QList<QStringList> rows = csv.rows.mid(1);
        const QString petrov = u"Петров Иван Сергеевич"_s;
        const QString yolkina = u"Ёлкина Алёна Петровна"_s;
        const QString sidorov = u"Сидоров Пётр Ильич"_s;
        const QString tea = u"Чайник \"Витязь\""_s;
        QList<QStringList> expected {
            {petrov, u"1234567"_s, QString(), u"00000001.dat"_s, u"15.06.2006"_s, u"Телевизор"_s, u"2500,00"_s,
             u"Телевизор"_s, u"A100200"_s},
            {petrov, u"1234567"_s, QString(), u"00000001.dat"_s, u"15.06.2006"_s, u"Телевизор"_s, QString(), u"Пульт"_s,
             u"P-17"_s},
            {petrov, u"1234567"_s, QString(), u"00000001.dat"_s, u"03.01.2006"_s, u"Утюг"_s, u"990,00"_s, QString(),
             QString()},
            {yolkina, u"111-22-33"_s, u"222;333"_s, u"00000002.dat"_s, u"20.06.2006"_s, tea, u"12,50"_s, tea,
             u"SN;42"_s},
            {yolkina, u"111-22-33"_s, u"222;333"_s, u"00000002.dat"_s, u"20.06.2006"_s, tea, QString(), u"Подставка"_s,
             QString()},
            {yolkina, u"111-22-33"_s, u"222;333"_s, u"00000002.dat"_s, u"без даты"_s, u"Утюг"_s, u"100,50"_s, u"Утюг"_s,
             u"U-1"_s},
            {yolkina, u"111-22-33"_s, u"222;333"_s, u"00000002.dat"_s, u"без даты"_s, u"Пылесос"_s, u"150,00"_s,
             QString(), QString()},
            {sidorov, u"7654321"_s, u"111"_s, u"00000003.dat"_s, u"01.12.2006"_s, u"телевизор"_s, u"1000,50"_s,
             u"Телевизор"_s, u"B-2"_s},
            {sidorov, u"7654321"_s, u"111"_s, u"00000003.dat"_s, u"31.12.2006"_s, u"Фен"_s, u"99,99"_s, u"Фен"_s,
             u"F-1"_s},
        };
        // Any fixed order would do, as long as both lists are sorted by the same rule; the joined
        // text takes all columns into account.
        auto byText = [](const QStringList& a, const QStringList& b) { return a.join(u'|') < b.join(u'|'); };
        std::sort(rows.begin(), rows.end(), byText);
        std::sort(expected.begin(), expected.end(), byText);
        QCOMPARE(rows, expected);

        // A purchase's rows stay together, the sum on the first of them only.
        qsizetype stand = -1;
        for (qsizetype i = 0; i < csv.rows.size(); ++i) {
            if (csv.rows[i].value(7) == u"Подставка"_s)
                stand = i;
        }
        QVERIFY(stand > 1);
        QCOMPARE(csv.rows[stand - 1].value(7), tea);
        QCOMPARE(csv.rows[stand - 1].value(6), u"12,50"_s);

        // The sum column adds up to the takings.
        Money total;
        // Rows of further items have an empty sum and must add nothing.
        for (const QStringList& r : csv.rows.mid(1))
            total += Money::parse(r.value(6));
        // The seven sums in kopecks, undated purchases included; together 485349, that is 4853,49.
        QCOMPARE(total, Money::fromKopecks(250000 + 99000 + 1250 + 10050 + 15000 + 100050 + 9999));
    }

    void cardNamedInAnotherEncoding()
    {
        // A card copied from another system, its name in Windows-1251 bytes that are not
        // UTF-8: listed, exported and written under that very name.
        QTemporaryDir dir;
        const QString baza = dir.path() + u"/Baza/"_s;
        QVERIFY(QDir().mkpath(baza));
        // The month is stored as " 11 ", blanks and all, and exported as December. The " 2 "
        // stands right before the two item lines.
        const QByteArray card =
            cp1251Lines({u"Сидоров"_s, u"Пётр"_s, u"Ильич"_s, u"7654321"_s, QString(), u"1"_s, u" 0 "_s, u"1970"_s,
                         u"01"_s, u" 11 "_s, u"2006"_s, u"Фен"_s, u"99,99"_s, u" 2 "_s, u"Фен"_s, u"F-1"_s});
        const QByteArray rawName = "\xD1\xE8\xE4\xEE\xF0\xEE\xE2.dat";
        // The path is joined as bytes, because the name cannot be written as a UTF-8 string; the
        // folder part is encoded first for the same reason.
        const QByteArray native = Platform::encodePath(baza) + rawName;
        QCOMPARE(Platform::createExclusive(native, card, {}).error, 0);
        // A buyer with an ordinary card name and no purchases: listed by the scan, but without a
        // row in the export.
        QVERIFY(writeBytes(baza + u"00000001.dat"_s, cp1251Lines({u"Петров"_s, u"Иван"_s})));

        const CardScan::Result scan = CardScan::build(baza);
        QCOMPARE(scan.buyers->buyerCount(), 2);
        int row = -1;
        // The order of the rows may follow the folder's listing, so the buyer is looked up by
        // surname.
        for (int r = 0; r < 2; ++r) {
            if (scan.buyers->row(r).surname == u"Сидоров"_s)
                row = r;
        }
        QVERIFY(row >= 0);
        const QString fileName = scan.buyers->row(row).fileName;
        // The name held as a string must give back exactly the bytes on the disk, otherwise
        // opening the card would look for another file.
        QCOMPARE(Platform::encodePath(fileName), rawName);
        // For display each byte that could not be decoded is spelled as \x and two hex digits,
        // while the ASCII ending stays readable. This form is for reading; fileName is the one to
        // open with.
        QCOMPARE(CardFolder::shownName(fileName), u"\\xD1\\xE8\\xE4\\xEE\\xF0\\xEE\\xE2.dat"_s);

        QTemporaryDir out;
        const QString path = out.filePath(u"p.csv"_s);
        // Captures scan by reference, which must outlive the export; it does, being local to this
        // test.
        const PurchaseSource source = [&scan](const PurchaseVisitor& visit) { scan.search.forEachPurchase(visit); };
        const auto result = PurchaseExport::write(path, *scan.buyers, source, k2006);
        QCOMPARE(result.error, FileError::None);
        const CsvRead csv = readCsv(readBytes(path).mid(3));
        QVERIFY(csv.ok);
        QCOMPARE(
            csv.rows.mid(1),
            (QList<QStringList> {{u"Сидоров Пётр Ильич"_s, u"7654321"_s, QString(), CardFolder::shownName(fileName),
                                  u"01.12.2006"_s, u"Фен"_s, u"99,99"_s, u"Фен"_s, u"F-1"_s}}));

        // Opened and appended to by the name it was listed under: no second file appears.
        CardStore store(baza);
        OpenCard opened;
        QVERIFY(store.open(fileName, opened).ok());
        QCOMPARE(opened.data().purchases.size(), size_t(1));
        Purchase more;
        more.day = u"2"_s;
        more.month = 11;
        more.year = u"2006"_s;
        more.goods = u"Утюг"_s;
        more.sum = u"10"_s;
        QVERIFY(store.append(fileName, more).ok());
        // The card holds its old bytes followed by the encoded purchase: appending must not
        // rewrite what was there.
        QCOMPARE(SafeFile::readAll(baza + fileName).data, card + CardFile::encodePurchase(more));
        QVERIFY(ChangeNotes::finish());
        // Qt's own listing and removal cannot spell the name.
        Platform::FolderReader listing(Platform::encodePath(baza));
        QByteArrayList names;
        for (Platform::FolderReader::Entry e; listing.next(e);)
            names << QByteArray(e.name, static_cast<qsizetype>(e.length));
        // The raw listing may give the folder itself and its parent as well, which are not cards.
        names.removeAll(".");
        names.removeAll("..");
        // Every write of a card notes it in the folder's change journal.
        names.removeAll(ChangeJournal::kFileName);
        names.removeAll(ChangeJournal::kFileName + QByteArray(".lock"));
        // Bytes compare as unsigned, so "0" comes before 0xD1 and the expected order is fixed.
        std::sort(names.begin(), names.end());
        QCOMPARE(names, (QByteArrayList {"00000001.dat", rawName}));
        // Removed by its bytes here, since QTemporaryDir cleans up through Qt and would leave the
        // card, and with it the folder, behind.
        QCOMPARE(Platform::removeFile(native), 0);
    }

    void periodEnds_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<qint64>("purchases");
        // The two undated purchases always go along.
        QTest::newRow("one day, its first purchase") << QDate(2006, 6, 15) << QDate(2006, 6, 15) << qint64(3);
        // Two days over the turn of the year: one purchase on each, plus the two undated ones,
        // makes 4.
        QTest::newRow("the last day of a year") << QDate(2006, 12, 31) << QDate(2007, 1, 1) << qint64(4);
        QTest::newRow("nothing in it") << QDate(2000, 1, 1) << QDate(2000, 12, 31) << qint64(2);
        // The seven exported for 2006, undated ones among them, plus one of 2005 and one of 2007.
        QTest::newRow("all years") << QDate(1900, 1, 1) << QDate(2100, 1, 1) << qint64(9);
    }
    void periodEnds()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(qint64, purchases);
        BuyerIndex buyers;
        QVERIFY(BuyerIndexOracle::rebuild(buyers, fixtureBaza()));
        QTemporaryDir out;
        const QString path = out.filePath(u"p.csv"_s);
        const auto result = PurchaseExport::write(path, buyers, cardFolderPurchases(buyers, fixtureBaza()), {from, to});
        QCOMPARE(result.counts.purchases, purchases);
        const CsvRead csv = readCsv(readBytes(path).mid(3));
        QVERIFY(csv.ok);
        // The heading and at least one row for each purchase, so the table must have more lines
        // than purchases.
        QVERIFY(csv.rows.size() > purchases);
    }

    void manyRowsPastOneChunk()
    {
        // More than the piece written at a time, so the file is put together from several.
        BuyerIndex buyers;
        QTemporaryDir out;
        const QString path = out.filePath(u"big.csv"_s);
        const int rows = 3000;
        const int perRow = 12;
        const auto result = PurchaseExport::write(path, buyers, manyPurchases(rows, perRow), k2006);
        QCOMPARE(result.error, FileError::None);
        QCOMPARE(result.counts.purchases, qint64(rows * perRow));
        const QByteArray bytes = readBytes(path);
        // Guards the test itself: with less than 1 MiB the table might no longer be written in
        // several pieces.
        QVERIFY(bytes.size() > (1 << 20));
        const CsvRead csv = readCsv(bytes.mid(3));
        QVERIFY(csv.ok);
        // Each purchase has one item and so one row: 3000 * 12 and the heading make 36001. A piece
        // lost or written twice would change the count.
        QCOMPARE(csv.rows.size(), rows * perRow + 1);
        for (const QStringList& r : csv.rows.mid(1)) {
            QCOMPARE(r.size(), kHeader.size());
            QVERIFY(r[5].startsWith(u"Товар; №"_s));
            QCOMPARE(r[6], u"10,05"_s);
        }
        // The last row closes the table, so a final piece left unwritten would be noticed; the
        // serial number is S"2999", quotes undone.
        QCOMPARE(csv.rows.last()[8], u"S\"%1\""_s.arg(rows - 1));
        QCOMPARE(entriesOf(out.path()), QStringList {u"big.csv"_s});
    }

    void cancelKeepsTheOldFile_data() { bothFormats(); }
    void cancelKeepsTheOldFile()
    {
        QFETCH(QString, name);
        BuyerIndex buyers;
        QTemporaryDir out;
        const QString path = out.filePath(name);
        QVERIFY(writeBytes(path, "old"));
        int calls = 0;
        // The callback gets the buyer's row and answers whether to go on. It is called once for a
        // row, not for each purchase: rows 0 to 2000 make 2001 calls, the last of which returns
        // false.
        const auto result = PurchaseExport::write(path, buyers, manyPurchases(3000, 12), k2006, [&](int row) {
            ++calls;
            return row < 2000;
        });
        QVERIFY(result.cancelled);
        QCOMPARE(calls, 2001);
        // By then thousands of purchases have been visited, yet the old contents stand and no
        // partly written file lies beside them.
        QCOMPARE(readBytes(path), QByteArray("old"));
        QCOMPARE(entriesOf(out.path()), QStringList {name});
    }

    void replacingKeepsPermissions_data() { bothFormats(); }
    void replacingKeepsPermissions()
    {
        QFETCH(QString, name);
        BuyerIndex buyers;
        QTemporaryDir out;
        const QString path = out.filePath(name);
        QVERIFY(writeBytes(path, "old"));
        // The new contents arrive as another file renamed over the old one, so these permissions
        // have to be carried over; a newly made file would not have them by itself.
        const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(path, mode));
        const auto result = PurchaseExport::write(path, buyers, manyPurchases(2, 2), k2006);
        QCOMPARE(result.error, FileError::None);
        // An xlsx book is a zip archive and starts with PK; the CSV starts with its byte order
        // mark.
        QVERIFY(readBytes(path).startsWith(name.endsWith(u".csv"_s) ? "\xEF\xBB\xBF" : "PK"));
        // Qt's "current user" flags repeat the owner's; only owner, group and others count.
        QCOMPARE(QFile::permissions(path) & 0x7077, mode);
    }

    void writeProtectedFolder_data() { bothFormats(); }
    void writeProtectedFolder()
    {
        QFETCH(QString, name);
        BuyerIndex buyers;
        QTemporaryDir out;
        // The folder can be entered and listed but takes no new entry, so the temporary file
        // cannot be made. Root is not held back by these permissions, so this test needs an
        // ordinary user.
        QVERIFY(QFile::setPermissions(out.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const auto result =
            PurchaseExport::write(out.filePath(name), buyers, manyPurchases(1, 1), k2006, [](int) { return true; });
        // Given back before the comparisons: a failed QCOMPARE leaves the method at once, and
        // QTemporaryDir could then not clean up.
        QFile::setPermissions(out.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(result.error, FileError::WriteProtected);
        // A failed export counts nothing as exported, whatever was visited before.
        QCOMPARE(result.counts.purchases, qint64(0));
        QVERIFY(entriesOf(out.path()).isEmpty());
    }

    void fullDiskKeepsTheOldFile_data() { bothFormats(); }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(QString, name);
        SmallDisk disk(256);
        if (!disk.mounted())
            QSKIP(qPrintable(u"full-disk test skipped: "_s + disk.why()));
        const QString path = disk.path() + u'/' + name;
        // The old file has to be written while there is still room; only then is the disk filled.
        QVERIFY(writeBytes(path, "old"));
        QVERIFY(disk.fill());
        // Taken after filling, because the file that fills the disk lies in the same folder and
        // belongs to the expected entries.
        const QStringList before = entriesOf(disk.path());
        BuyerIndex buyers;
        // Megabytes of rows, written in pieces: the disk fills up on one of them.
        const auto result = PurchaseExport::write(path, buyers, manyPurchases(3000, 12), k2006);
        QCOMPARE(result.error, FileError::Other);
        QCOMPARE(result.counts.purchases, qint64(0));
        QCOMPARE(readBytes(path), QByteArray("old"));
        QCOMPARE(entriesOf(disk.path()), before);
    }

    void fullDiskOnTheLastPiece_data() { bothFormats(); }
    void fullDiskOnTheLastPiece()
    {
        QFETCH(QString, name);
        // A file small enough to be written in one piece, at the end: the disk refuses it
        // only as it is flushed and closed.
        SmallDisk disk(256);
        if (!disk.mounted())
            QSKIP(qPrintable(u"full-disk test skipped: "_s + disk.why()));
        const QString path = disk.path() + u'/' + name;
        QVERIFY(writeBytes(path, "old"));
        QVERIFY(disk.fill());
        const QStringList before = entriesOf(disk.path());
        BuyerIndex buyers;
        // Six purchases, a few hundred bytes of table: too little to reach the disk before the
        // end, unlike the 36000 of the test above.
        const auto result = PurchaseExport::write(path, buyers, manyPurchases(2, 3), k2006);
        QCOMPARE(result.error, FileError::Other);
        QCOMPARE(result.counts.purchases, qint64(0));
        QCOMPARE(readBytes(path), QByteArray("old"));
        QCOMPARE(entriesOf(disk.path()), before);
    }

    void failingCallKeepsTheOldFile_data()
    {
        using Platform::FaultSeam::Call;
        using Platform::FaultSeam::When;
        // Each row names one system call, which of its uses fails (counted from arming), the error
        // it gives, and whether it fails instead of being made or after it was made. The last
        // column tells whether the old contents must still be there.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("nth");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("after");
        QTest::addColumn<bool>("oldKept");
        for (const QString& name : {u"p.csv"_s, u"p.xlsx"_s}) {
            // Puts the file name before the description so that row names differ between the
            // formats. The enum travels as an int, which needs no metatype, and is cast back in
            // the test.
            const auto row = [&](const char* what, Call call, int nth, int error, When when, bool oldKept) {
                QTest::addRow("%s %s", qPrintable(name), what)
                    << name << static_cast<int>(call) << nth << error << (when == When::After) << oldKept;
            };
            row("first write, disk full", Call::Write, 1, ENOSPC, When::Before, true);
            // The first sync is the file's own, before the rename; the second, in the last row, is
            // the folder's, after it.
            row("file sync refused", Call::Fsync, 1, EIO, When::Before, true);
            row("file sync made but failed", Call::Fsync, 1, EIO, When::After, true);
            // The book is read back from its scratch folder first, and closed.
            row("close failed", Call::Close, name.endsWith(u".xlsx"_s) ? 2 : 1, EIO, When::After, true);
            row("rename refused", Call::Rename, 1, EIO, When::Before, true);
            // The new file is in place by then; the failure is still told.
            row("folder sync failed", Call::Fsync, 2, EIO, When::Before, false);
        }
    }

    void failingCallKeepsTheOldFile()
    {
        // Every failing call of the export's own writing fails the export: none is taken
        // for success, and before the rename the old file stays as it was.
        QFETCH(QString, name);
        QFETCH(int, call);
        QFETCH(int, nth);
        QFETCH(int, error);
        QFETCH(bool, after);
        QFETCH(bool, oldKept);
        QTemporaryDir out;
        const QString path = out.filePath(name);
        QVERIFY(writeBytes(path, "old"));
        BuyerIndex buyers;
        // Armed only now, so that writing the old file does not use up the count, and disarmed
        // right after the export, before the test reads anything back and before a check can leave
        // the method.
        Platform::FaultSeam::arm(static_cast<Platform::FaultSeam::Call>(call), nth, error,
                                 after ? Platform::FaultSeam::When::After : Platform::FaultSeam::When::Before);
        const auto result = PurchaseExport::write(path, buyers, manyPurchases(2, 3), k2006);
        Platform::FaultSeam::disarm();
        QVERIFY(result.error != FileError::None);
        QCOMPARE(result.counts.purchases, qint64(0));
        // False only for the failed folder sync: the rename is done by then, so the new contents
        // are in place although an error is returned.
        QCOMPARE(readBytes(path) == "old", oldKept);
        // The temporary file must be gone in every case, also when the call that failed was the
        // rename.
        QCOMPARE(entriesOf(out.path()), QStringList {name});
        // Unharmed, the same export goes through.
        QCOMPARE(PurchaseExport::write(path, buyers, manyPurchases(2, 3), k2006).error, FileError::None);
        QVERIFY(readBytes(path) != "old");
    }

    void bookFailsWhereItIsMade()
    {
        // The library makes the book in a scratch folder first; when that cannot be done,
        // nothing is put in place.
        SmallDisk disk(256);
        if (!disk.mounted())
            QSKIP(qPrintable(u"full-disk test skipped: "_s + disk.why()));
        // The old book lies on another disk with room to spare, so the failure can come only from
        // the scratch folder.
        QVERIFY(disk.fill());
        QTemporaryDir out;
        const QString path = out.filePath(u"p.xlsx"_s);
        QVERIFY(writeBytes(path, "old"));
        // qgetenv gives a null array for an unset variable and an empty one for an empty value;
        // the test needs the difference to put things back as they were.
        const QByteArray tmp = qgetenv("TMPDIR");
        // Set only after QTemporaryDir has made its folder, or that one would land on the full
        // disk too.
        qputenv("TMPDIR", QFile::encodeName(disk.path()));
        BuyerIndex buyers;
        const auto result = PurchaseExport::write(path, buyers, manyPurchases(300, 12), k2006);
        // Put back before the checks: they may leave the method, and later tests would then make
        // their temporary folders on a disk that is gone.
        if (tmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmp);
        QCOMPARE(result.error, FileError::Other);
        QCOMPARE(readBytes(path), QByteArray("old"));
        QCOMPARE(entriesOf(out.path()), QStringList {u"p.xlsx"_s});
        // Only the file that fills the disk is left: the half-made scratch folder was removed as
        // well.
        QCOMPARE(entriesOf(disk.path()), QStringList {u"filler"_s});
    }

    void bookOfTooManyRows()
    {
        // One row past what a sheet holds, after the heading.
        BuyerIndex buyers;
        // Being constexpr, the number can be used in the source below without a capture.
        constexpr int rows = XlsxSheet::kMaxRows;
        const PurchaseSource source = [](const PurchaseVisitor& visit) {
            // The purchase stays empty and so undated, which means it is exported for whatever
            // period is asked and each visit adds one row.
            IndexedPurchase p;
            for (int r = 0; r < rows; ++r)
                visit(p);
        };
        QTemporaryDir out;
        const QString path = out.filePath(u"p.xlsx"_s);
        QVERIFY(writeBytes(path, "old"));
        const auto result = PurchaseExport::write(path, buyers, source, k2006);
        // The flag tells this case from other failures, which also give FileError::Other; a caller
        // has to look at it first to name the reason.
        QVERIFY(result.tooManyRows);
        QCOMPARE(result.error, FileError::Other);
        QCOMPARE(readBytes(path), QByteArray("old"));
        QCOMPARE(entriesOf(out.path()), QStringList {u"p.xlsx"_s});
    }

    void folderInPlaceOfTheFile()
    {
        BuyerIndex buyers;
        QTemporaryDir out;
        // A file cannot be renamed over a folder, so the export has to fail at its last step at
        // the latest, and still clear its temporary file away.
        QVERIFY(QDir(out.path()).mkdir(u"p.csv"_s));
        const auto result = PurchaseExport::write(out.filePath(u"p.csv"_s), buyers, manyPurchases(1, 1), k2006);
        QVERIFY(result.error != FileError::None);
        QCOMPARE(entriesOf(out.path()), QStringList {u"p.csv"_s});
        QVERIFY(QFileInfo(out.filePath(u"p.csv"_s)).isDir());
    }
};

QTEST_GUILESS_MAIN(TestExport)
#include "test_export.moc"

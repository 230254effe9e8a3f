/*
 * Builds receipts without a window, draws them into PDF files, and checks both the fields of the
 * Receipt and the text and sheet sizes read back from the file. A test takes the fixture card,
 * often alters a purchase in it, passes it with the shop's settings and a number to
 * ReceiptText::make(), and gives the result to render(). The numbers are the test's own choice, as
 * no journal takes part. The PDFs lie in one folder shared by the whole class, so tests and rows
 * whose files should stay apart need different file names.
 */
#include "card_format.h"
#include "pdf_text.h"
#include "receipt.h"
#include "receipt_document.h"
#include "test_data.h"

#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Makes the enum usable as a column of test data, which Qt Test stores by meta type. The macro has
// to stand outside the unnamed namespace below.
Q_DECLARE_METATYPE(ReceiptPaper)

namespace {

// Has no seller, which threeItems() relies on when it counts the word. Tests that need other
// settings change a copy.
const AppSettings kShop {u"ООО «Ромашка»"_s, u"г. Тверь, ул. Советская, д. 5"_s,
                         u"6901012345"_s,    u"+7 (4822) 12-34-56"_s,
                         ReceiptPaper::A4,   100};

// Renders the receipt into a PDF file of the paper and returns its pages' text.
QStringList render(const Receipt& receipt, ReceiptPaper paper, const QString& pdf)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // The paper is set before anything is drawn. This call does not see the receipt, so the length
    // of a roll's piece can only be settled by print(), which does.
    ReceiptDocument::setUpPrinter(printer, paper);
    ReceiptDocument::print(receipt, paper, printer);
    return pdfPages(pdf);
}

// Decodes the file anew on each call, so a test may change its copy freely. Purchase 0 has three
// items and costs 2500; purchase 1 has no items and costs 990.5.
CardData petrov()
{
    return CardFile::decode(testData(u"print/card_three_items.dat"_s));
}

// Rows for the tests that run once per paper. Those tests put the paper's number into the file
// name so that one row does not overwrite another's PDF.
void addPapers()
{
    QTest::addColumn<ReceiptPaper>("paper");
    QTest::newRow("A4") << ReceiptPaper::A4;
    QTest::newRow("A5") << ReceiptPaper::A5;
    QTest::newRow("80 mm roll") << ReceiptPaper::Roll80;
}

} // namespace

class TestReceiptPdf : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void threeItems_data();
    void threeItems();
    void sumInWords_data();
    void sumInWords();
    void itemsOfOneNameShareALine_data();
    void itemsOfOneNameShareALine();
    void sellerIsNamedWhenSet();
    void rollLongerThanAMetreGoesOnOverPieces();
    void sixtyItemsGoOnOverPages_data();
    void sixtyItemsGoOnOverPages();
    void hugeTextsAreCut();
    void hugeSumIsCut();
    void returnIsADocumentOfItsOwn_data();
    void returnIsADocumentOfItsOwn();

private:
    // Lives as long as the test object and is then deleted with its contents, unless
    // initTestCase() has switched that off.
    QTemporaryDir m_dir;
};

void TestReceiptPdf::initTestCase()
{
    // A failure or skip in initTestCase() keeps Qt Test from running the other tests of the class,
    // so they need no checks of their own for the folder or the PDF tool.
    QVERIFY(m_dir.isValid());
    SKIP_WITHOUT_PDF_TEXT();
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(),
             "pdftotext is missing: scripts/deps.sh --test installs poppler-utils");
    // Being set is enough, even to an empty value: the PDFs then stay on disk to be looked at.
    if (qEnvironmentVariableIsSet("TALLYROLL_KEEP_PDF"))
        m_dir.setAutoRemove(false);
}

void TestReceiptPdf::threeItems_data()
{
    addPapers();
}

void TestReceiptPdf::threeItems()
{
    QFETCH(ReceiptPaper, paper);
    const CardData card = petrov();
    QCOMPARE(card.purchases.size(), size_t(2));
    const Receipt receipt = ReceiptText::make(kShop, card.card, 1, card.purchases[0]);
    const QString pdf = m_dir.filePath(u"three"_s + QString::number(int(paper)) + u".pdf"_s);
    const QStringList pages = render(receipt, paper, pdf);
    QCOMPARE(pages.size(), 1);
    if (paper == ReceiptPaper::Roll80) {
        // The roll's piece is as long as the receipt: about 11 cm of lines, no more.
        const QList<QSizeF> sizes = pdfPageSizesMm(pdf);
        // The sheet size is read from the PDF itself, so this also covers what the printer made of
        // the length it was given.
        QCOMPARE(sizes.size(), 1);
        QVERIFY2(qAbs(sizes[0].width() - 80) < 0.5, qPrintable(QString::number(sizes[0].width())));
        QVERIFY2(sizes[0].height() > 60 && sizes[0].height() < 160, qPrintable(QString::number(sizes[0].height())));
    }
    const QString& text = pages[0];
    for (const QString& expected : {u"ООО «Ромашка»"_s,
                                    u"Адрес: г. Тверь, ул. Советская, д. 5"_s,
                                    u"ИНН: 6901012345"_s,
                                    u"Телефон: +7 (4822) 12-34-56"_s,
                                    u"Товарный чек № 1 от 15 июня 2005 г."_s,
                                    u"Покупатель: Петров Иван Сергеевич"_s,
                                    u"Телефон покупателя: 1234567"_s,
                                    u"Товар: Телевизор"_s,
                                    u"Сумма: 2 500,00 руб."_s,
                                    u"Изделие"_s,
                                    u"Кол-во"_s,
                                    u"Серийный номер"_s,
                                    u"A100200"_s,
                                    u"P-17"_s,
                                    u"KR-9"_s,
                                    u"Кронштейн"_s,
                                    u"Итого: 2 500,00 руб."_s,
                                    u"Две тысячи пятьсот рублей 00 копеек"_s,
                                    u"Продавец"_s,
                                    u"Гарантия действительна при предъявлении этого чека."_s})
        QVERIFY2(text.contains(expected), qPrintable(expected + u"\nnot in:\n"_s + text));
    // The items in their order.
    QVERIFY(text.indexOf(u"A100200"_s) < text.indexOf(u"P-17"_s));
    QVERIFY(text.indexOf(u"P-17"_s) < text.indexOf(u"KR-9"_s));
    // No seller set: no line names one; the signature line stays.
    QCOMPARE(text.count(u"Продавец"_s), 1);
}

void TestReceiptPdf::itemsOfOneNameShareALine_data()
{
    // Item lines as the card holds them: name, serial number, ...
    QTest::addColumn<QStringList>("lines");
    // Lines are taken in pairs. L1, W1, L2 and L3 under the names Лампа, Шнур, Лампа, Лампа give
    // two entries: three lamps with their serials in card order, then one cord.
    QTest::addColumn<QStringList>("expected"); // "name | count | serial numbers"
    QTest::newRow("one of each") << QStringList {u"Телевизор"_s, u"A1"_s, u"Пульт"_s, u"P1"_s}
                                 << QStringList {u"Телевизор | 1 | A1"_s, u"Пульт | 1 | P1"_s};
    QTest::newRow("one name apart, in the order names first come")
        << QStringList {u"Лампа"_s, u"L1"_s, u"Шнур"_s, u"W1"_s, u"Лампа"_s, u"L2"_s, u"Лампа"_s, u"L3"_s}
        << QStringList {u"Лампа | 3 | L1, L2, L3"_s, u"Шнур | 1 | W1"_s};
    // An empty serial and one of a single blank both raise the count but add nothing to the list,
    // so three chairs show one number.
    QTest::newRow("items without a serial number count")
        << QStringList {u"Стул"_s, u""_s, u"Стул"_s, u" "_s, u"Стул"_s, u"S-3"_s} << QStringList {u"Стул | 3 | S-3"_s};
    QTest::newRow("names differing in case are two")
        << QStringList {u"лампа"_s, u"1"_s, u"Лампа"_s, u"2"_s} << QStringList {u"лампа | 1 | 1"_s, u"Лампа | 1 | 2"_s};
    // Three lines are one pair and a lone name. The lone name is dropped, so the count is 1 and
    // not 2.
    QTest::newRow("a stray last line has no partner")
        << QStringList {u"Лампа"_s, u"L1"_s, u"Лампа"_s} << QStringList {u"Лампа | 1 | L1"_s};
}

void TestReceiptPdf::itemsOfOneNameShareALine()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    Purchase purchase = petrov().purchases[0];
    // The fixture's own items have to go first, because addItemLine() adds to those already there.
    purchase.clearItems();
    for (const QString& line : lines)
        purchase.addItemLine(line);
    QStringList got;
    // Checks the Receipt alone; nothing is drawn. The loop runs over a data member of the
    // temporary receipt, which keeps that receipt alive until the loop ends.
    for (const ReceiptItem& item : ReceiptText::make(kShop, petrov().card, 1, purchase).items)
        got.append(item.name + u" | "_s + QString::number(item.count) + u" | "_s + item.serials.join(u", "_s));
    QCOMPARE(got, expected);
}

void TestReceiptPdf::sellerIsNamedWhenSet()
{
    AppSettings shop = kShop;
    // The blanks around the name are not expected in print.
    shop.seller = u"  Иванова А. П. "_s;
    Purchase purchase = petrov().purchases[0];
    purchase.clearItems();
    for (const QString& line : {u"Лампа"_s, u"L-1"_s, u"Лампа"_s, u"L-2"_s, u"Шнур"_s, u"W-1"_s})
        purchase.addItemLine(line);
    const QStringList pages =
        render(ReceiptText::make(shop, petrov().card, 7, purchase), ReceiptPaper::A4, m_dir.filePath(u"seller.pdf"_s));
    QCOMPARE(pages.size(), 1);
    const QString& text = pages[0];
    QVERIFY2(text.contains(u"Товарный чек № 7 от 15 июня 2005 г. Продавец: Иванова А. П. Покупатель: Петров"_s),
             qPrintable(text));
    // The page's text reads across the table: row 1 is two lamps with both serials, row 2 one
    // cord. The first column numbers the rows and not the pieces sold.
    QVERIFY2(text.contains(u"№ Изделие Кол-во Серийный номер 1 Лампа 2 L-1, L-2 2 Шнур 1 W-1 Итого"_s),
             qPrintable(text));
}

void TestReceiptPdf::sumInWords_data()
{
    QTest::addColumn<QString>("summa");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("words");
    // The rows go through the forms of the noun: 1 and 21 take "рубль", 2 takes "рубля", and 0, 5
    // and 11 take "рублей". 11 shows that the last digit alone does not decide.
    QTest::newRow("0") << u"0"_s << u"0,00"_s << u"Ноль рублей 00 копеек"_s;
    QTest::newRow("1") << u"1"_s << u"1,00"_s << u"Один рубль 00 копеек"_s;
    QTest::newRow("2") << u"2"_s << u"2,00"_s << u"Два рубля 00 копеек"_s;
    QTest::newRow("5") << u"5"_s << u"5,00"_s << u"Пять рублей 00 копеек"_s;
    QTest::newRow("11") << u"11"_s << u"11,00"_s << u"Одиннадцать рублей 00 копеек"_s;
    QTest::newRow("21") << u"21"_s << u"21,00"_s << u"Двадцать один рубль 00 копеек"_s;
    // Thousands are feminine in Russian, hence "Одна тысяча" and "Две тысячи", while a million is
    // masculine: "Один миллион".
    QTest::newRow("1 000") << u"1000"_s << u"1 000,00"_s << u"Одна тысяча рублей 00 копеек"_s;
    QTest::newRow("2 500,50") << u"2500,50"_s << u"2 500,50"_s << u"Две тысячи пятьсот рублей 50 копеек"_s;
    QTest::newRow("1 000 000") << u"1000000"_s << u"1 000 000,00"_s << u"Один миллион рублей 00 копеек"_s;
    // A fraction typed with a point, as stored in the fixture card.
    QTest::newRow("990.5 from the card") << QString() << u"990,50"_s << u"Девятьсот девяносто рублей 50 копеек"_s;
}

void TestReceiptPdf::sumInWords()
{
    QFETCH(QString, summa);
    QFETCH(QString, total);
    QFETCH(QString, words);
    const CardData card = petrov();
    Purchase purchase = card.purchases[1];
    // A null string, as opposed to an empty one, marks the row that keeps the sum stored in the
    // card.
    if (!summa.isNull())
        purchase.sum = summa;
    const Receipt receipt = ReceiptText::make(kShop, card.card, 2, purchase);
    const QStringList pages =
        render(receipt, ReceiptPaper::A4,
               m_dir.filePath(u"sum "_s + QString::fromLatin1(QTest::currentDataTag()) + u".pdf"_s));
    QCOMPARE(pages.size(), 1);
    QVERIFY2(pages[0].contains(u"Итого: "_s + total + u" руб."_s), qPrintable(pages[0]));
    QVERIFY2(pages[0].contains(words), qPrintable(pages[0]));
    QVERIFY(pages[0].contains(u"Товарный чек № 2 от 3 января 2006 г."_s));
}

// A return prints as «Возврат» with the sale it undoes, its goods and the sum paid out.
void TestReceiptPdf::returnIsADocumentOfItsOwn_data()
{
    QTest::addColumn<QString>("serial");
    // Above 0 it is the number of the sale's receipt, and 0 means a sale found but never printed.
    // The title then names the receipt, or only the purchase's date.
    QTest::addColumn<qint64>("saleNumber"); // -1: the serial was never sold in this card
    QTest::addColumn<QString>("title");
    QTest::newRow("sale with its receipt")
        << u"A100200"_s << qint64(3) << u"Возврат № 7 от 1 июля 2005 г. по чеку № 3 от 15 июня 2005 г."_s;
    QTest::newRow("sale never printed") << u"A100200"_s << qint64(0)
                                        << u"Возврат № 7 от 1 июля 2005 г. по покупке от 15 июня 2005 г."_s;
    QTest::newRow("no such sale") << u"ZZ-999"_s << qint64(-1) << u"Возврат № 7 от 1 июля 2005 г."_s;
}

void TestReceiptPdf::returnIsADocumentOfItsOwn()
{
    QFETCH(QString, serial);
    QFETCH(qint64, saleNumber);
    QFETCH(QString, title);
    CardData card = petrov();
    // Months count from 0, so day 1, month 6 is 1 July. The sum is stored as -2500 and printed
    // without the sign, as 2 500,00 to be paid out; the marks around the goods are not printed
    // either.
    const Purchase back {u"1"_s, 6, u"2005"_s, u"¤Возврат¤"_s, u"-2500"_s, {u"Телевизор"_s, serial}};
    card.purchases.push_back(back);
    // The serial number ties a return to its sale: A100200 is among the items of the first
    // purchase, while ZZ-999 belongs to none and gives an empty result.
    const std::optional<size_t> sold = ReceiptText::returnedSaleIndex(card.purchases, 3, back);
    QCOMPARE(sold.has_value(), saleNumber >= 0);
    std::optional<ReceiptText::ReturnedSale> sale;
    // Reading *sold is allowed here because the comparison above has already ended the test if a
    // sale was expected and none found.
    if (saleNumber >= 0)
        sale = ReceiptText::ReturnedSale {card.purchases[*sold], saleNumber};
    // Number 0 stands for a document not yet numbered, so the placeholder appears where 7 is
    // printed below.
    QCOMPARE(ReceiptText::title(0, back, sale).startsWith(u"Возврат № (при печати) от 1 июля 2005 г."_s), true);
    const Receipt receipt = ReceiptText::make(kShop, card.card, 7, back, sale);
    const QStringList pages = render(receipt, ReceiptPaper::A4, m_dir.filePath(u"return.pdf"_s));
    QCOMPARE(pages.size(), 1);
    for (const QString& expected : {title, u"Товар: Телевизор"_s, u"Итого к возврату: 2 500,00 руб."_s,
                                    u"Две тысячи пятьсот рублей 00 копеек"_s, serial})
        QVERIFY2(pages[0].contains(expected), qPrintable(expected + u"\nnot in:\n"_s + pages[0]));
    QVERIFY(!pages[0].contains(u"Товарный чек"_s));
    QVERIFY(!pages[0].contains(u"¤"_s));
}

void TestReceiptPdf::sixtyItemsGoOnOverPages_data()
{
    addPapers();
}

void TestReceiptPdf::sixtyItemsGoOnOverPages()
{
    QFETCH(ReceiptPaper, paper);
    const CardData card = petrov();
    Purchase purchase = card.purchases[0];
    purchase.clearItems();
    QStringList serials;
    for (int i = 1; i <= 60; ++i) {
        // Padded to four digits, as in SN-0007, so that no serial is part of another. Unpadded,
        // SN-1 would also be found inside SN-10, and the count of one below would fail.
        serials.append(u"SN-%1"_s.arg(i, 4, 10, QLatin1Char('0')));
        // A name each: items of one name would share a line.
        purchase.addItemLine(u"Лампа %1"_s.arg(i));
        purchase.addItemLine(serials.last());
    }
    const Receipt receipt = ReceiptText::make(kShop, card.card, 1, purchase);
    const QString pdf = m_dir.filePath(u"sixty"_s + QString::number(int(paper)) + u".pdf"_s);
    const QStringList pages = render(receipt, paper, pdf);
    // Paper of a fixed length takes further pages; the roll, one longer piece.
    if (paper == ReceiptPaper::Roll80) {
        QCOMPARE(pages.size(), 1);
        const QList<QSizeF> sizes = pdfPageSizesMm(pdf);
        QCOMPARE(sizes.size(), 1);
        QVERIFY2(sizes[0].height() > 200 && sizes[0].height() < 1000, qPrintable(QString::number(sizes[0].height())));
    } else {
        QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
    }

    // Every serial number exactly once, in order, over the pages.
    const QString all = pages.join(u' ');
    // Starts below the first valid position, so a serial at position 0 would still count as coming
    // later.
    qsizetype last = -1;
    for (const QString& serial : serials) {
        QCOMPARE(all.count(serial), 1);
        const qsizetype at = all.indexOf(serial);
        QVERIFY2(at > last, qPrintable(serial));
        last = at;
    }
    // Each page that holds part of the table starts it with its heading.
    for (qsizetype p = 0; p < pages.size(); ++p) {
        // A page may hold only the end of the receipt; with no serial on it, it needs no heading.
        const qsizetype firstSerial = pages[p].indexOf(u"SN-"_s);
        if (firstSerial < 0)
            continue;
        const qsizetype heading = pages[p].indexOf(u"Серийный номер"_s);
        QVERIFY2(heading >= 0 && heading < firstSerial, qPrintable(u"page %1: "_s.arg(p + 1) + pages[p]));
    }
    if (paper != ReceiptPaper::Roll80)
        QVERIFY(pages[1].contains(u"SN-"_s));
    // The head of the receipt is not repeated; the end comes once, after the last item.
    QCOMPARE(all.count(u"Товарный чек №"_s), 1);
    // Together with the count of one, this places the title on the first page and on no other.
    QVERIFY(pages[0].contains(u"Товарный чек №"_s));
    QCOMPARE(all.count(u"Итого: 2 500,00 руб."_s), 1);
    QVERIFY(all.indexOf(u"Итого:"_s) > all.indexOf(u"SN-0060"_s));
    QVERIFY(pages.last().contains(u"Гарантия действительна при предъявлении этого чека."_s));
}

void TestReceiptPdf::hugeTextsAreCut()
{
    // A shop name of 200,000 characters once took the preview 18 s and 71 pages; a card's
    // line may be as long. The receipt lays out the start of each, marked as cut.
    AppSettings shop = kShop;
    // 8 characters times 25,000 make the 200,000. The goods below come to 65,000 and the item's
    // name to 60,000.
    shop.shopName = u"Ромашка "_s.repeated(25000);
    const CardData card = petrov();
    Purchase purchase = card.purchases[0];
    purchase.goods = u"Телевизор "_s.repeated(6500);
    purchase.clearItems();
    purchase.addItemLine(u"Пульт "_s.repeated(10000));
    purchase.addItemLine(u"SN-1"_s);
    const Receipt receipt = ReceiptText::make(shop, card.card, 1, purchase);
    // The 300 include the mark: 299 characters of the name and the ellipsis U+2026 as the last
    // one.
    QCOMPARE(receipt.shop.first().size(), qsizetype(300));
    QVERIFY(receipt.shop.first().endsWith(QChar(0x2026)));
    QVERIFY(receipt.goods.startsWith(u"Товар: Телевизор Телевизор"_s));
    // Leaves room for the label "Товар: ", 7 characters, in front of a text cut to 300.
    QVERIFY(receipt.goods.size() < 320);
    QCOMPARE(receipt.items.front().name.size(), qsizetype(300));
    // The short serial after the huge name is kept whole, so cutting one line does not disturb its
    // partner.
    QCOMPARE(receipt.items.front().serials, QStringList {u"SN-1"_s});
    const QStringList pages = render(receipt, ReceiptPaper::A4, m_dir.filePath(u"huge.pdf"_s));
    QCOMPARE(pages.size(), qsizetype(1));
    QVERIFY(pages[0].contains(u"Итого: 2 500,00 руб."_s));
}

void TestReceiptPdf::hugeSumIsCut()
{
    // A card's sum line may hold a hundred thousand digits: its figures and its words are
    // laid out as far as any other text, marked as cut.
    const CardData card = petrov();
    Purchase purchase = card.purchases[0];
    purchase.sum = u"7"_s.repeated(100000);
    const Receipt receipt = ReceiptText::make(kShop, card.card, 1, purchase);
    QCOMPARE(receipt.words.size(), qsizetype(300));
    // A sum this long is not spelled out: the words are figures too. 100,000 digits grouped in
    // threes from the right leave one over, so the text starts with a single 7.
    QVERIFY(receipt.words.startsWith(u"7 777 777 777"_s));
    QVERIFY(receipt.words.endsWith(QChar(0x2026)));
    QVERIFY(receipt.sum.startsWith(u"Сумма: 7 777 777"_s));
    QVERIFY(receipt.sum.size() <= 310);
    // The mark is the last character, so no "руб." follows a sum that was cut.
    QVERIFY(receipt.sum.endsWith(QChar(0x2026)));
    QVERIFY(receipt.total.startsWith(u"Итого: 7 777 777"_s));
    QVERIFY(receipt.total.size() <= 310);
    const QStringList pages = render(receipt, ReceiptPaper::A4, m_dir.filePath(u"huge sum.pdf"_s));
    QCOMPARE(pages.size(), qsizetype(1));
    QVERIFY(pages[0].contains(u"Товарный чек № 1"_s));
}

void TestReceiptPdf::rollLongerThanAMetreGoesOnOverPieces()
{
    Purchase purchase = petrov().purchases[0];
    purchase.clearItems();
    // Long names, a few lines each on the roll: past a metre in few rows.
    for (int i = 1; i <= 80; ++i) {
        // Each name is different, so the 80 items stay 80 rows and are not merged into one.
        purchase.addItemLine(u"Лампа настольная светодиодная с регулятором яркости, модель %1"_s.arg(i));
        purchase.addItemLine(u"SN-%1"_s.arg(i, 4, 10, QLatin1Char('0')));
    }
    const QString pdf = m_dir.filePath(u"long roll.pdf"_s);
    const QStringList pages = render(ReceiptText::make(kShop, petrov().card, 1, purchase), ReceiptPaper::Roll80, pdf);
    QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
    const QList<QSizeF> sizes = pdfPageSizesMm(pdf);
    QCOMPARE(sizes.size(), pages.size());
    // Past a metre the receipt is split into pieces of 1000 mm. The last piece has the full length
    // as well and is not shortened to what it holds.
    for (const QSizeF& size : sizes)
        QVERIFY2(qAbs(size.height() - 1000) < 0.5, qPrintable(QString::number(size.height())));
    const QString all = pages.join(u' ');
    // The last item appears once, so the breaks between pieces neither lost nor repeated it.
    QCOMPARE(all.count(u"SN-0080"_s), 1);
    QVERIFY(pages.last().contains(u"Гарантия действительна при предъявлении этого чека."_s));
    // Unlike the sixty-item test, this expects the table's heading on every piece, the last one
    // included.
    for (const QString& page : pages)
        QVERIFY(page.contains(u"Серийный номер"_s));
}

QTEST_MAIN(TestReceiptPdf)
#include "test_receipt_pdf.moc"

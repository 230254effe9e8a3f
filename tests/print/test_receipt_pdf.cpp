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

Q_DECLARE_METATYPE(ReceiptPaper)

namespace {

const AppSettings kShop {u"ООО «Ромашка»"_s, u"г. Тверь, ул. Советская, д. 5"_s,
                         u"6901012345"_s,    u"+7 (4822) 12-34-56"_s,
                         ReceiptPaper::A4,   100};

// Renders the receipt into a PDF file of the paper and returns its pages' text.
QStringList render(const Receipt& receipt, ReceiptPaper paper, const QString& pdf)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ReceiptDocument::setUpPrinter(printer, paper);
    ReceiptDocument::print(receipt, paper, printer);
    return pdfPages(pdf);
}

CardData petrov()
{
    return CardFile::decode(testData(u"print/card_three_items.dat"_s));
}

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
    void sixtyItemsGoOnOverPages_data();
    void sixtyItemsGoOnOverPages();
    void returnIsADocumentOfItsOwn();

private:
    QTemporaryDir m_dir;
};

void TestReceiptPdf::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(),
             "pdftotext is missing: scripts/deps.sh --test installs poppler-utils");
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
    const Receipt receipt = ReceiptText::make(kShop, card.card, u"00000005.dat"_s, 1, card.purchases[0]);
    const QStringList pages =
        render(receipt, paper, m_dir.filePath(u"three"_s + QString::number(int(paper)) + u".pdf"_s));
    QCOMPARE(pages.size(), 1);
    const QString& text = pages[0];
    for (const QString& expected :
         {u"ООО «Ромашка»"_s, u"Адрес: г. Тверь, ул. Советская, д. 5"_s, u"ИНН: 6901012345"_s,
          u"Телефон: +7 (4822) 12-34-56"_s, u"Товарный чек № 5-1 от 15 июня 2005 г."_s,
          u"Покупатель: Петров Иван Сергеевич"_s, u"Телефон покупателя: 1234567"_s, u"Товар: Телевизор"_s,
          u"Сумма: 2 500,00 руб."_s, u"Изделие"_s, u"Серийный номер"_s, u"A100200"_s, u"P-17"_s, u"KR-9"_s,
          u"Кронштейн"_s, u"Итого: 2 500,00 руб."_s, u"Две тысячи пятьсот рублей 00 копеек"_s, u"Продавец"_s,
          u"Гарантия действительна при предъявлении этого чека."_s})
        QVERIFY2(text.contains(expected), qPrintable(expected + u"\nnot in:\n"_s + text));
    // The items in their order.
    QVERIFY(text.indexOf(u"A100200"_s) < text.indexOf(u"P-17"_s));
    QVERIFY(text.indexOf(u"P-17"_s) < text.indexOf(u"KR-9"_s));
}

void TestReceiptPdf::sumInWords_data()
{
    QTest::addColumn<QString>("summa");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("words");
    QTest::newRow("0") << u"0"_s << u"0,00"_s << u"Ноль рублей 00 копеек"_s;
    QTest::newRow("1") << u"1"_s << u"1,00"_s << u"Один рубль 00 копеек"_s;
    QTest::newRow("2") << u"2"_s << u"2,00"_s << u"Два рубля 00 копеек"_s;
    QTest::newRow("5") << u"5"_s << u"5,00"_s << u"Пять рублей 00 копеек"_s;
    QTest::newRow("11") << u"11"_s << u"11,00"_s << u"Одиннадцать рублей 00 копеек"_s;
    QTest::newRow("21") << u"21"_s << u"21,00"_s << u"Двадцать один рубль 00 копеек"_s;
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
    if (!summa.isNull())
        purchase.sum = summa;
    const Receipt receipt = ReceiptText::make(kShop, card.card, u"00000005.dat"_s, 2, purchase);
    const QStringList pages =
        render(receipt, ReceiptPaper::A4,
               m_dir.filePath(u"sum "_s + QString::fromLatin1(QTest::currentDataTag()) + u".pdf"_s));
    QCOMPARE(pages.size(), 1);
    QVERIFY2(pages[0].contains(u"Итого: "_s + total + u" руб."_s), qPrintable(pages[0]));
    QVERIFY2(pages[0].contains(words), qPrintable(pages[0]));
    QVERIFY(pages[0].contains(u"Товарный чек № 5-2 от 3 января 2006 г."_s));
}

// A return prints as «Возврат» with the sale it undoes, its goods and the sum paid out.
void TestReceiptPdf::returnIsADocumentOfItsOwn()
{
    CardData card = petrov();
    const Purchase back {u"1"_s, 6, u"2005"_s, u"¤Возврат¤"_s, u"-2500"_s, {u"Телевизор"_s, u"A100200"_s}};
    card.purchases.push_back(back);
    const Receipt receipt = ReceiptText::make(kShop, card.card, u"00000005.dat"_s, 3, back, card.purchases);
    const QStringList pages = render(receipt, ReceiptPaper::A4, m_dir.filePath(u"return.pdf"_s));
    QCOMPARE(pages.size(), 1);
    for (const QString& expected :
         {u"Возврат № 5-3 от 1 июля 2005 г. по чеку № 5-1 от 15 июня 2005 г."_s, u"Товар: Телевизор"_s,
          u"Итого к возврату: 2 500,00 руб."_s, u"Две тысячи пятьсот рублей 00 копеек"_s, u"A100200"_s})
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
        serials.append(u"SN-%1"_s.arg(i, 4, 10, QLatin1Char('0')));
        purchase.addItemLine(u"Лампа"_s);
        purchase.addItemLine(serials.last());
    }
    const Receipt receipt = ReceiptText::make(kShop, card.card, u"00000005.dat"_s, 1, purchase);
    const QStringList pages =
        render(receipt, paper, m_dir.filePath(u"sixty"_s + QString::number(int(paper)) + u".pdf"_s));
    QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));

    // Every serial number exactly once, in order, over the pages.
    const QString all = pages.join(u' ');
    qsizetype last = -1;
    for (const QString& serial : serials) {
        QCOMPARE(all.count(serial), 1);
        const qsizetype at = all.indexOf(serial);
        QVERIFY2(at > last, qPrintable(serial));
        last = at;
    }
    // Each page that holds part of the table starts it with its heading.
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const qsizetype firstSerial = pages[p].indexOf(u"SN-"_s);
        if (firstSerial < 0)
            continue;
        const qsizetype heading = pages[p].indexOf(u"Серийный номер"_s);
        QVERIFY2(heading >= 0 && heading < firstSerial, qPrintable(u"page %1: "_s.arg(p + 1) + pages[p]));
    }
    QVERIFY(pages[1].contains(u"SN-"_s));
    // The head of the receipt is not repeated; the end comes once, after the last item.
    QCOMPARE(all.count(u"Товарный чек №"_s), 1);
    QVERIFY(pages[0].contains(u"Товарный чек №"_s));
    QCOMPARE(all.count(u"Итого: 2 500,00 руб."_s), 1);
    QVERIFY(all.indexOf(u"Итого:"_s) > all.indexOf(u"SN-0060"_s));
    QVERIFY(pages.last().contains(u"Гарантия действительна при предъявлении этого чека."_s));
}

QTEST_MAIN(TestReceiptPdf)
#include "test_receipt_pdf.moc"

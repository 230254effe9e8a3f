/*
 * Turns repairs, exchanges and returns into ordinary purchases of a card and checks that they come
 * back unchanged. One group of tests writes a record, compares the stored goods, sum and item
 * lines, then reads it again, and near misses must stay plain purchases. Another feeds short lists
 * of events through the serial number's state to the status text, on a fixed day. The last test
 * takes a whole card through a temporary folder, where the store, the rebuilt buyer index and the
 * folder reader have to agree on the same purchases. Refund normalising and the dative form of a
 * buyer's name are tested by tables of their own.
 */
#include "after_sale_record.h"
#include "buyer_index.h"
#include "buyer_index_oracle.h"
#include "card_folder_source.h"
#include "card_format.h"
#include "card_store.h"
#include "double_sale.h"
#include "serial_history.h"
#include "test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using AfterSale::Kind;
using AfterSale::Record;

// QTest carries the values of a data column as QVariant, so Record has to be known to the
// meta-type system. The macro belongs at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(AfterSale::Record)

namespace {

// Fills only what the kinds of record share; a caller adds the fault, the new item or the refund
// its kind needs. Months count from 0 here, as status() shows by storing d.month() - 1, so month 5
// is June.
Record record(Kind kind, const QString& serial)
{
    Record r;
    r.kind = kind;
    r.day = u"20"_s;
    r.month = 5;
    r.year = u"2025"_s;
    r.item = u"Телевизор"_s;
    r.serial = serial;
    return r;
}

// A card with a sale and every kind of record after it, as the program writes them.
std::vector<Purchase> afterSalePurchases()
{
    // Goods and serial numbers lie in one flat list, a name followed by its serial. The sale has
    // two such pairs, so one can be exchanged and the other returned in the same card.
    Purchase sale {u"15"_s,        5,         u"2025"_s,
                   u"Телевизор"_s, u"2500"_s, {u"Телевизор"_s, u"SN123"_s, u"Пульт"_s, u"P-17"_s}};
    Record in = record(Kind::RepairIn, u"SN123"_s);
    in.fault = u"не включается, щёлкает"_s;
    Record out = record(Kind::RepairOut, u"SN123"_s);
    out.day = u"3"_s;
    out.month = 6;
    Record exchange = record(Kind::Exchange, u"SN123"_s);
    exchange.day = u"4"_s;
    exchange.month = 6;
    exchange.newItem = u"Телевизор"_s;
    exchange.newSerial = u"SN777"_s;
    // The return takes the second item, P-17, because SN123 has already been exchanged by then.
    // The typed 150,50 is stored as -150,5, which cardWithRecords() looks for at the end.
    Record back = record(Kind::Return, u"P-17"_s);
    back.refund = AfterSale::storedRefund(u"150,50");
    return {sale, AfterSale::write(in), AfterSale::write(out), AfterSale::write(exchange), AfterSale::write(back)};
}

const CardFields kBuyer {u"Петров"_s, u"Иван"_s, u"Сергеевич"_s, u"1234567"_s, QString(), u"7"_s, 2, u"1970"_s};

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row and gets its values by QFETCH.
class TestAfterSaleRecord : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writtenForm_data()
    {
        // The first column goes into AfterSale::write(); the next three are the purchase expected
        // from it, and the last is its line in the card's list at position 4.
        QTest::addColumn<Record>("record");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("shown");

        Record back = record(Kind::Return, u"SN123"_s);
        // A refund is money going out, so it is held as a negative sum: 2500 typed becomes -2500.
        // Exchanges and repairs carry the sum 0.
        back.refund = AfterSale::storedRefund(u"2500");
        QTest::newRow("return") << back << u"¤Возврат¤"_s << u"-2500"_s << QStringList {u"Телевизор"_s, u"SN123"_s}
                                << u" 4 Возврат: Телевизор SN123"_s;
        Record exchange = record(Kind::Exchange, u"SN123"_s);
        exchange.newItem = u"Телевизор"_s;
        exchange.newSerial = u"SN456"_s;
        // Only an exchange has two pairs: the item handed back comes first, the item given instead
        // second. The order matters, as nothing else in the purchase tells them apart.
        QTest::newRow("exchange") << exchange << u"¤Обмен¤"_s << u"0"_s
                                  << QStringList {u"Телевизор"_s, u"SN123"_s, u"Телевизор"_s, u"SN456"_s}
                                  << u" 4 Обмен: Телевизор SN123 на SN456"_s;
        Record in = record(Kind::RepairIn, u"SN123"_s);
        in.fault = u"нет звука"_s;
        // The fault follows the closing mark after one blank in the stored goods, yet the list
        // line leaves it out and shows the item alone.
        QTest::newRow("repair in") << in << u"¤Приём в ремонт¤ нет звука"_s << u"0"_s
                                   << QStringList {u"Телевизор"_s, u"SN123"_s}
                                   << u" 4 Приём в ремонт: Телевизор SN123"_s;
        // With no fault there is no blank after the mark either. That gives the record a single
        // written form, and notRecords_data() has the row where a lone blank is refused.
        QTest::newRow("repair in, no fault told")
            << record(Kind::RepairIn, u"SN123"_s) << u"¤Приём в ремонт¤"_s << u"0"_s
            << QStringList {u"Телевизор"_s, u"SN123"_s} << u" 4 Приём в ремонт: Телевизор SN123"_s;
        QTest::newRow("repair out") << record(Kind::RepairOut, u"SN123"_s) << u"¤Выдача из ремонта¤"_s << u"0"_s
                                    << QStringList {u"Телевизор"_s, u"SN123"_s}
                                    << u" 4 Выдача из ремонта: Телевизор SN123"_s;
    }
    void writtenForm()
    {
        QFETCH(Record, record);
        QFETCH(QString, goods);
        QFETCH(QString, sum);
        QFETCH(QStringList, items);
        QFETCH(QString, shown);
        const Purchase p = AfterSale::write(record);
        QCOMPARE(p.goods, goods);
        QCOMPARE(p.sum, sum);
        QCOMPARE(p.items, items);
        // Reading has to give back the very record that was written, fields unused by its kind
        // included, so those must be left at their defaults by both sides.
        QCOMPARE(AfterSale::read(p), std::optional<Record>(record));
        QCOMPARE(AfterSale::listLine(4, p), shown);
        // The card's reading normalises every sum: a record's comes back as written, and
        // the card holds every character of it.
        QCOMPARE(CardFile::normaliseSumma(p.sum), p.sum);
        const QByteArray bytes = CardFile::encodeCard(kBuyer, {p});
        QCOMPARE(CardFile::decode(bytes).purchases, std::vector<Purchase> {p});
    }

    // Whatever a clerk could type, or a record changed by hand, is a purchase like any other.
    void notRecords_data()
    {
        // Each row departs from the written form in one place, and that is enough for
        // AfterSale::read() to give nothing. The columns are the stored ones, not what a clerk
        // types into the dialog.
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QStringList>("items");
        const QStringList one {u"Телевизор"_s, u"SN123"_s};
        QTest::newRow("the word alone") << u"Возврат"_s << u"-2500"_s << one;
        QTest::newRow("a goods name after the mark") << u"¤Возврат¤ Телевизор"_s << u"-2500"_s << one;
        QTest::newRow("a fault without its blank") << u"¤Приём в ремонт¤нет звука"_s << u"0"_s << one;
        QTest::newRow("a blank and nothing") << u"¤Приём в ремонт¤ "_s << u"0"_s << one;
        // A return needs a sum below zero. Here it is 0 and in the next row 2500, so neither
        // counts as a refund.
        QTest::newRow("a return of nothing") << u"¤Возврат¤"_s << u"0"_s << one;
        QTest::newRow("a refund as a sale") << u"¤Возврат¤"_s << u"2500"_s << one;
        // The normalised form drops the last zero of the kopecks, so -2500,50 could not have been
        // written by the program; -2500,5 could.
        QTest::newRow("a refund not normalised") << u"¤Возврат¤"_s << u"-2500,50"_s << one;
        QTest::newRow("a repair with a sum") << u"¤Выдача из ремонта¤"_s << u"100"_s << one;
        // The pair is there but its serial is empty. A record is tied to its item by the serial
        // number, so without one it is no record.
        QTest::newRow("no serial") << u"¤Выдача из ремонта¤"_s << u"0"_s << QStringList {u"Телевизор"_s, QString()};
        QTest::newRow("two items") << u"¤Возврат¤"_s << u"-10"_s
                                   << QStringList {u"Телевизор"_s, u"SN1"_s, u"Пульт"_s, u"SN2"_s};
        // The mark of an exchange asks for four item lines, and this row has only the two of the
        // item handed back.
        QTest::newRow("an exchange for nothing") << u"¤Обмен¤"_s << u"0"_s << one;
        QTest::newRow("lower case") << u"¤возврат¤"_s << u"-10"_s << one;
    }
    void notRecords()
    {
        QFETCH(QString, goods);
        QFETCH(QString, sum);
        QFETCH(QStringList, items);
        const Purchase p {u"1"_s, 0, u"2025"_s, goods, sum, items};
        QVERIFY(!AfterSale::read(p));
        // What is not a record is listed by its goods text as it stands, mark included, after the
        // position.
        QCOMPARE(AfterSale::listLine(2, p), u" 2 "_s + goods);
    }

    void storedRefund_data()
    {
        // An empty result means the typed text is refused as a refund. The dialog relies on this:
        // a refund of 0 is answered by a message in the window's tests.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("roubles") << u"2500"_s << u"-2500"_s;
        QTest::newRow("leading zeros") << u"02500"_s << u"-2500"_s;
        // The separator stays as typed, comma or point, and only the needless zero goes: 150,50
        // gives -150,5 while 99.99 gives -99.99.
        QTest::newRow("kopecks, comma") << u"150,50"_s << u"-150,5"_s;
        QTest::newRow("kopecks, point") << u"99.99"_s << u"-99.99"_s;
        QTest::newRow("blanks around") << u" 10 "_s << u"-10"_s;
        QTest::newRow("zero") << u"0"_s << QString();
        QTest::newRow("zero kopecks") << u"0,00"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        // The minus is put on by the function, so a minus typed by the clerk is refused and not
        // turned round.
        QTest::newRow("negative") << u"-5"_s << QString();
        QTest::newRow("words") << u"сто"_s << QString();
        QTest::newRow("a number then words") << u"100 руб"_s << QString();
    }
    void storedRefund()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(AfterSale::storedRefund(typed), stored);
    }

    // A serial number's story in its card, as the warranty column tells it.
    void status_data()
    {
        QTest::addColumn<QStringList>("events"); // kind, day.month.year, serial[, new serial]
        QTest::addColumn<QString>("serial");
        // Which sale of the serial is meant: 0 asks for the one at the start of the list, -1 for
        // the latest story. It makes a difference only when the serial was sold more than once.
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("status");
        // Today is 16.03.2006 in status(), and the goods have 24 months: 20.02.2004 gives
        // 20.02.2006, already past.
        QTest::newRow("sold") << QStringList {u"sale 20.02.2004 SN1"_s} << u"SN1"_s << -1 << u"истекла 20.02.2006"_s;
        // Being in repair outranks the warranty, which ran out on 20.02.2006. The days run from
        // 02.03 to 16.03, which makes 14.
        QTest::newRow("in repair") << QStringList {u"sale 20.02.2004 SN1"_s, u"in 02.03.2006 SN1"_s} << u"SN1"_s << -1
                                   << u"в ремонте с 02.03.2006 (14 дн.)"_s;
        // 14 days in repair: the warranty that ended on 16.03.2006 runs to 30.03.2006.
        QTest::newRow("repaired") << QStringList {u"sale 16.03.2004 SN1"_s, u"in 01.02.2006 SN1"_s,
                                                  u"out 15.02.2006 SN1"_s}
                                  << u"SN1"_s << -1 << u"до 30.03.2006 (ещё 14 дн.)"_s;
        // Repairs add up: 7 days from 01.02 to 08.02 and 7 from 10.02 to 17.02 move 20.02.2006 to
        // 06.03.2006, still before today.
        QTest::newRow("two repairs") << QStringList {u"sale 20.02.2004 SN1"_s, u"in 01.02.2006 SN1"_s,
                                                     u"out 08.02.2006 SN1"_s, u"in 10.02.2006 SN1"_s,
                                                     u"out 17.02.2006 SN1"_s}
                                     << u"SN1"_s << -1 << u"истекла 06.03.2006"_s;
        QTest::newRow("returned") << QStringList {u"sale 20.02.2006 SN1"_s, u"return 01.03.2006 SN1"_s} << u"SN1"_s
                                  << -1 << u"возвращён 01.03.2006"_s;
        // A record for SN2 must not touch SN1 in the same card, so the warranty runs its plain 24
        // months.
        QTest::newRow("another serial's return") << QStringList {u"sale 20.02.2006 SN1"_s, u"return 01.03.2006 SN2"_s}
                                                 << u"SN1"_s << -1 << u"до 20.02.2008 (ещё 706 дн.)"_s;
        // Serials are compared without regard to case or outer blanks: sn1 sold, " SN1 " returned
        // and Sn1 asked for are one item.
        QTest::newRow("case and blanks of the serial")
            << QStringList {u"sale 20.02.2006 sn1"_s, u"return 01.03.2006  SN1 "_s} << u"Sn1"_s << -1
            << u"возвращён 01.03.2006"_s;
        QTest::newRow("exchanged") << QStringList {u"sale 20.02.2006 SN1"_s, u"exchange 01.03.2006 SN1 SN2"_s}
                                   << u"SN1"_s << -1 << u"обменян 01.03.2006"_s;
        // The item given instead has a warranty of its own from the day of the exchange, of
        // the period of the goods sold.
        QTest::newRow("given in exchange") << QStringList {u"sale 20.02.2005 SN1"_s, u"exchange 01.02.2006 SN1 SN2"_s}
                                           << u"SN2"_s << -1 << u"до 01.02.2008 (ещё 687 дн.)"_s;
        // The same three events are asked about twice. The first sale ends with its return, and
        // the later sale must not reopen it.
        QTest::newRow("sold again after the return, the first sale")
            << QStringList {u"sale 20.02.2005 SN1"_s, u"return 01.03.2005 SN1"_s, u"sale 01.03.2006 SN1"_s} << u"SN1"_s
            << 0 << u"возвращён 01.03.2005"_s;
        QTest::newRow("sold again after the return, the second sale")
            << QStringList {u"sale 20.02.2005 SN1"_s, u"return 01.03.2005 SN1"_s, u"sale 01.03.2006 SN1"_s} << u"SN1"_s
            << -1 << u"до 01.03.2008 (ещё 716 дн.)"_s;
        // A handback with no intake before it has no days to count, so the warranty stays at
        // 16.03.2006. That is today, and the last day still counts as covered.
        QTest::newRow("handed back without being taken in")
            << QStringList {u"sale 16.03.2004 SN1"_s, u"out 15.02.2006 SN1"_s} << u"SN1"_s << -1
            << u"до 16.03.2006 (последний день)"_s;
    }
    void status()
    {
        QFETCH(QStringList, events);
        QFETCH(QString, serial);
        QFETCH(int, at);
        QFETCH(QString, status);
        std::vector<Purchase> purchases;
        for (const QString& e : events) {
            const QStringList f = e.split(u' ', Qt::SkipEmptyParts);
            const QDate d = QDate::fromString(f[1], u"dd.MM.yyyy"_s);
            // Splitting with SkipEmptyParts loses the blanks around a serial, while section()
            // keeps them. The row on case and blanks needs that: its serial arrives here as " SN1
            // ".
            const QString s = e.section(u' ', 2);
            if (f[0] == u"sale"_s) {
                purchases.push_back({QString::number(d.day()),
                                     d.month() - 1,
                                     QString::number(d.year()),
                                     u"Телевизор LG"_s,
                                     u"2500"_s,
                                     {u"Телевизор"_s, s}});
                continue;
            }
            Record r;
            // The chain ends in RepairOut, so "out" is not checked by name; a misspelt kind in the
            // table would also end up there.
            r.kind = f[0] == u"return"_s ? Kind::Return
                : f[0] == u"exchange"_s  ? Kind::Exchange
                : f[0] == u"in"_s        ? Kind::RepairIn
                                         : Kind::RepairOut;
            r.day = QString::number(d.day());
            r.month = d.month() - 1;
            r.year = QString::number(d.year());
            r.item = u"Телевизор"_s;
            r.serial = r.kind == Kind::Exchange ? f[2] : s;
            // The new item and the refund are set whatever the kind. The repair rows hold only if
            // write() ignores them, since read() refuses a repair whose sum is not 0.
            r.newItem = u"Телевизор"_s;
            r.newSerial = r.kind == Kind::Exchange ? f[3] : QString();
            r.refund = u"-2500"_s;
            purchases.push_back(AfterSale::write(r));
        }
        WarrantyTerms terms;
        // The sale's goods have a period of their own; the item's name has none.
        terms.set({u"Телевизор LG"_s, 24, false});
        // Today is passed in, so the days left in the table do not depend on the day the test
        // runs.
        const QString shown =
            AfterSale::statusOf(AfterSale::stateOf(purchases, serial, at), terms, QDate(2006, 3, 16)).text;
        QCOMPARE(shown, status);
    }

    void toWhom_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("patronymic");
        QTest::addColumn<QString>("shown");
        // The surname goes into the dative, while the name and patronymic shrink to initials that
        // need no declining.
        QTest::newRow("-ов") << u"Петров"_s << u"Иван"_s << u"Сергеевич"_s << u"Петрову И. С."_s;
        QTest::newRow("-ова") << u"Петрова"_s << u"Анна"_s << u"Викторовна"_s << u"Петровой А. В."_s;
        QTest::newRow("-ин") << u"Пушкин"_s << u"Александр"_s << u"Сергеевич"_s << u"Пушкину А. С."_s;
        QTest::newRow("-ина") << u"Каренина"_s << u"Анна"_s << u"Аркадьевна"_s << u"Карениной А. А."_s;
        QTest::newRow("-ский") << u"Достоевский"_s << u"Фёдор"_s << u"Михайлович"_s << u"Достоевскому Ф. М."_s;
        QTest::newRow("-ская") << u"Ковалевская"_s << u"Софья"_s << u"Васильевна"_s << u"Ковалевской С. В."_s;
        QTest::newRow("-ой") << u"Толстой"_s << u"Лев"_s << u"Николаевич"_s << u"Толстому Л. Н."_s;
        // The surname alone does not settle the form: Коваль becomes Ковалю for a man and stays as
        // it is for a woman.
        QTest::newRow("-ь, a man") << u"Коваль"_s << u"Пётр"_s << u"Ильич"_s << u"Ковалю П. И."_s;
        QTest::newRow("-ь, a woman") << u"Коваль"_s << u"Мария"_s << u"Ивановна"_s << u"Коваль М. И."_s;
        QTest::newRow("consonant, a man") << u"Шевчук"_s << u"Юрий"_s << u"Юлианович"_s << u"Шевчуку Ю. Ю."_s;
        QTest::newRow("-ко stays") << u"Шевченко"_s << u"Олег"_s << QString() << u"Шевченко О."_s;
        QTest::newRow("-их stays") << u"Седых"_s << u"Анна"_s << u"Петровна"_s << u"Седых А. П."_s;
        QTest::newRow("no patronymic, -ова") << u"Иванова"_s << u"Ольга"_s << QString() << u"Ивановой О."_s;
        // Initials are put in capitals, but the surname keeps the case it was typed in.
        QTest::newRow("lower case typed") << u"сидоров"_s << u"пётр"_s << u"ильич"_s << u"сидорову П. И."_s;
        // With neither name nor patronymic the result ends at the surname, with no blank or full
        // stop after it.
        QTest::newRow("surname alone") << u"Петров"_s << QString() << QString() << u"Петрову"_s;
    }
    void toWhom()
    {
        QFETCH(QString, surname);
        QFETCH(QString, name);
        QFETCH(QString, patronymic);
        QFETCH(QString, shown);
        QCOMPARE(AfterSale::toWhom(surname, name, patronymic), shown);
    }

    // Opened and saved again, a card with records keeps every byte; the readers the program
    // no longer uses (the buyer from the first lines, every purchase read from the files)
    // read it as any other card.
    void cardWithRecords()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The closing slash is needed, because file names are joined straight onto this path.
        const QString baza = dir.path() + u"/Baza/"_s;
        QVERIFY(QDir().mkpath(baza));
        const std::vector<Purchase> purchases = afterSalePurchases();
        const QByteArray bytes = CardFile::encodeCard(kBuyer, purchases);
        writeBytesOrDie(baza + u"00000001.dat"_s, bytes);

        CardStore store(baza);
        OpenCard card;
        QVERIFY(store.open(u"00000001.dat"_s, card).ok());
        QCOMPARE(card.data().purchases, purchases);
        // The card goes back with the very data that was read, so a byte that differs afterwards
        // comes from reading or writing and not from an edit.
        QVERIFY(store.save(card, card.data().card, card.data().purchases, 1).ok());
        QCOMPARE(readBytes(baza + u"00000001.dat"_s), bytes);

        BuyerIndex buyers;
        QVERIFY(BuyerIndexOracle::rebuild(buyers, baza));
        QCOMPARE(buyers.buyerCount(), 1);
        QCOMPARE(buyers.row(0).fullName, u"Петров Иван Сергеевич"_s);
        std::vector<Purchase> read;
        // The reader hands over purchases one at a time. They are gathered into plain Purchase
        // values so that the whole list can be compared with what was encoded.
        cardFolderPurchases(buyers, baza)([&read](const IndexedPurchase& p) {
            read.push_back({p.day, p.month, p.year, p.goods, p.sum, p.itemLines});
        });
        QCOMPARE(read, purchases);
        // Entry 4 is the return, the last of the five. The comparison above leaves the test on a
        // mismatch, so the index is in range here.
        QCOMPARE(AfterSale::read(read[4])->refund, u"-150,5"_s);
    }
};

// Nothing here opens a widget, so a core application is enough. The moc file is included after it
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestAfterSaleRecord)
#include "test_after_sale_record.moc"

#include "after_sale_record.h"
#include "card_format.h"
#include "main_window.h"
#include "window_fixture.h"

#include <QListWidget>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using AfterSale::Kind;
using AfterSale::Record;

namespace {

const CardFields kBuyer {u"Петров"_s, u"Иван"_s, u"Сергеевич"_s, u"1234567"_s, QString(), u"7"_s, 2, u"1970"_s};

Record record(Kind kind, const QString& day, int month)
{
    Record r;
    r.kind = kind;
    r.day = day;
    r.month = month;
    r.year = u"2025"_s;
    r.item = u"Телевизор"_s;
    r.serial = u"SN123"_s;
    return r;
}

Purchase sale()
{
    return {u"15"_s, 5, u"2025"_s, u"Телевизор"_s, u"2500"_s, {u"Телевизор"_s, u"SN123"_s}};
}

} // namespace

class TestAfterSaleWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The card's list tells a record for what it is; the card saved keeps its bytes.
    void recordsInThePurchaseList()
    {
        WindowFixture e;
        Record in = record(Kind::RepairIn, u"1"_s, 6);
        in.fault = u"нет звука"_s;
        Record back = record(Kind::Return, u"9"_s, 6);
        back.refund = u"-2500"_s;
        const QByteArray bytes =
            CardFile::encodeCard(kBuyer,
                                 {sale(), AfterSale::write(in), AfterSale::write(record(Kind::RepairOut, u"5"_s, 6)),
                                  AfterSale::write(back)});
        e.putCard(u"00000001.dat"_s, bytes);
        QVERIFY(e.start());
        QVERIFY(e.openCard(u"00000001.dat"_s));
        QCOMPARE(WindowFixture::lines(e.purchaseList()),
                 (QStringList {u" 1 Телевизор"_s, u" 2 Приём в ремонт: Телевизор SN123"_s,
                               u" 3 Выдача из ремонта: Телевизор SN123"_s, u" 4 Возврат: Телевизор SN123"_s}));
        e.save();
        QCOMPARE(e.card(u"00000001.dat"_s), bytes);
        // A change of the card writes the records as they were.
        WindowFixture::retype(e.cardBox(6), u"55"_s);
        e.save();
        CardFields changed = kBuyer;
        changed.workPhone = u"55"_s;
        QCOMPARE(e.card(u"00000001.dat"_s), CardFile::encodeCard(changed, CardFile::decode(bytes).purchases));
        QCOMPARE(e.messages().texts(), QStringList());
    }
};

QTEST_MAIN(TestAfterSaleWindow)
#include "test_after_sale_window.moc"

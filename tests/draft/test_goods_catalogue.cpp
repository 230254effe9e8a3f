/*
 * Checks a list of goods names that stays sorted without regard to case and refuses a name it
 * already holds. Each row of add_data loads the same three names, adds one more and compares the
 * returned line, the resulting list and the changed flag, which loading by itself must leave
 * unset. A returned -1 means nothing joined.
 */
#include "goods_catalogue.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestGoodsCatalogue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void add_data();
    void add();
    void namesAreSortedOnLoad();
};

void TestGoodsCatalogue::add_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qsizetype>("at");
    QTest::addColumn<QStringList>("names");

    const QStringList start {u"Монитор"_s, u"Телевизор"_s, u"Утюг"_s};
    QTest::newRow("there already") << u"Телевизор"_s << qsizetype(-1) << start;
    QTest::newRow("there in another case") << u"телевизор"_s << qsizetype(-1) << start;
    QTest::newRow("there in capitals") << u"УТЮГ"_s << qsizetype(-1) << start;
    QTest::newRow("new, in the middle") << u"Пылесос"_s << qsizetype(1)
                                        << QStringList {u"Монитор"_s, u"Пылесос"_s, u"Телевизор"_s, u"Утюг"_s};
    QTest::newRow("new, lower case sorts without case")
        << u"холодильник"_s << qsizetype(3) << QStringList {u"Монитор"_s, u"Телевизор"_s, u"Утюг"_s, u"холодильник"_s};
    QTest::newRow("new, first") << u"Альбом"_s << qsizetype(0)
                                << QStringList {u"Альбом"_s, u"Монитор"_s, u"Телевизор"_s, u"Утюг"_s};
    QTest::newRow("a longer name is another name")
        << u"Утюг "_s << qsizetype(3) << QStringList {u"Монитор"_s, u"Телевизор"_s, u"Утюг"_s, u"Утюг "_s};
}

void TestGoodsCatalogue::add()
{
    QFETCH(QString, name);
    QFETCH(qsizetype, at);
    QFETCH(QStringList, names);

    GoodsCatalogue catalogue;
    // Loaded out of order, the names must come out as Монитор 0, Телевизор 1, Утюг 2, so that
    // Пылесос then joins at 1.
    catalogue.setNames({u"Утюг"_s, u"Монитор"_s, u"Телевизор"_s});
    QVERIFY(!catalogue.changed());
    QCOMPARE(catalogue.add(name), at);
    QCOMPARE(catalogue.names(), names);
    // Only a name that joined makes Tovary.ini worth writing at exit.
    QCOMPARE(catalogue.changed(), at >= 0);
    // Once in, the same name never joins twice.
    QCOMPARE(catalogue.add(name.toUpper()), qsizetype(-1));
    QCOMPARE(catalogue.names(), names);
}

void TestGoodsCatalogue::namesAreSortedOnLoad()
{
    GoodsCatalogue catalogue;
    catalogue.setNames({u"утюг"_s, u"Альбом"_s, QString(), u"Монитор"_s});
    QCOMPARE(catalogue.names(), (QStringList {QString(), u"Альбом"_s, u"Монитор"_s, u"утюг"_s}));
    // The empty name came in with the load, so adding it again is refused like another duplicate.
    QCOMPARE(catalogue.add(QString()), qsizetype(-1));
    QVERIFY(!catalogue.changed());
}

QTEST_APPLESS_MAIN(TestGoodsCatalogue)
#include "test_goods_catalogue.moc"

#include "buyer_list_panel.h"
#include "card_format.h"
#include "window_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray cardBytes(const QString& surname, const QString& name, const QString& homePhone)
{
    return cp1251Lines({surname, name, u"Отчество"_s, homePhone, QString(), u"1"_s, u" 0 "_s, u"1970"_s});
}

// Thirty buyers Фамилия01 … Фамилия30 and a few named ones; the list is longer than its box.
void putBuyers(const WindowFixture& run)
{
    int n = 1;
    for (; n <= 30; ++n)
        run.putCard(CardFile::fileNameFor(n),
                    cardBytes(u"Фамилия%1"_s.arg(n, 2, 10, QLatin1Char('0')), u"Имя"_s, QString::number(n)));
    run.putCard(CardFile::fileNameFor(n++), cardBytes(u"Сидоров"_s, u"Пётр"_s, u"7"_s));
    run.putCard(CardFile::fileNameFor(n++), cardBytes(u"Ёлкин"_s, u"Ян"_s, u"8"_s));
    run.putCard(CardFile::fileNameFor(n++), cardBytes(u"Яшин"_s, u"Лев"_s, u"9"_s));
}

// The selected line of the buyer list, after checking it is the one line selected, the
// current one, and wholly in sight; -1 or -2 otherwise, so lines are read by value(): a
// buyer not found fails the compare instead of reading past the list.
int shownLine(const WindowFixture& run)
{
    QListView* list = run.buyerList();
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    if (selected.size() != 1 || list->currentIndex() != selected.first())
        return -1;
    if (!list->viewport()->rect().contains(list->visualRect(selected.first())))
        return -2;
    return selected.first().row();
}

} // namespace

class TestTypeAheadWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void homeEndAfterSaveAndF5();
    void typedNameOpensCard();
    void purchaseFindsBuyerAfterRename();
};

void TestTypeAheadWindow::init()
{
    QApplication::setKeyboardInputInterval(1000000);
}

// A save refills the list while the panel is hidden, F5 while it is shown: Home and End
// select and show the first and the last line either way.
void TestTypeAheadWindow::homeEndAfterSaveAndF5()
{
    WindowFixture run;
    putBuyers(run);
    QVERIFY(run.start());
    run.trigger(u"FileList"_s);
    QListView* list = run.buyerList();
    QTRY_COMPARE(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(shownLine(run), 32);
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!run.panel()->isVisible());

    run.newBuyer();
    WindowFixture::retype(run.cardBox(0), u"Аксёнов"_s);
    WindowFixture::retype(run.cardBox(1), u"Ян"_s);
    WindowFixture::retype(run.cardBox(3), u"1"_s);
    run.save();
    QCOMPARE(run.messages().texts(), QStringList());
    QCOMPARE(run.card(u"00000034.dat"_s).left(8), QByteArray("\xc0\xea\xf1\xb8\xed\xee\xe2\r"));

    run.trigger(u"FileList"_s);
    QTRY_COMPARE(QApplication::focusWidget(), list);
    QCOMPARE(list->model()->rowCount(), 34);
    QVERIFY(!list->selectionModel()->hasSelection());
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(shownLine(run), 33);
    QCOMPARE(run.buyerDetails().last(), u"00000033.dat"_s);
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(shownLine(run), 0);
    QCOMPARE(run.buyerLines().first(), u" 1 Аксёнов Ян "_s);
    QCOMPARE(run.buyerDetails().last(), u"00000034.dat"_s);
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(shownLine(run), 32);

    run.putCard(CardFile::fileNameFor(35), cardBytes(u"Яя"_s, u"Ян"_s, u"10"_s));
    QTest::keyClick(list, Qt::Key_F5);
    QCOMPARE(list->model()->rowCount(), 35);
    QVERIFY(!list->selectionModel()->hasSelection());
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(shownLine(run), 34);
    QCOMPARE(run.buyerDetails().last(), u"00000035.dat"_s);
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(shownLine(run), 0);
    for (int i = 1; i <= 20; ++i) {
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(shownLine(run), i);
    }
}

// F4, a few letters, Enter: the buyer typed to is the card opened.
void TestTypeAheadWindow::typedNameOpensCard()
{
    WindowFixture run;
    putBuyers(run);
    QVERIFY(run.start());
    run.trigger(u"FileList"_s);
    QListView* list = run.buyerList();
    QTRY_COMPARE(QApplication::focusWidget(), list);
    typeText(list, u"елк"_s);
    QCOMPARE(run.buyerLines().value(shownLine(run)), u" 1 Ёлкин Ян Отчество"_s);
    QCOMPARE(run.buyerDetails(), (QStringList {u"8"_s, QString(), u"00000032.dat"_s}));
    WindowFixture::enter(list);
    QVERIFY(!run.panel()->isVisible());
    QCOMPARE(run.cardBox(0)->text(), u"Ёлкин"_s);
    QCOMPARE(run.cardBox(5)->text(), u"8"_s);

    // Back in the list, each letter after a pause starts a new name.
    run.trigger(u"FileList"_s);
    QTRY_COMPARE(QApplication::focusWidget(), list);
    QApplication::setKeyboardInputInterval(400);
    const auto keyAt = [list](QChar c, quint64 time) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        press.setTimestamp(time);
        QApplication::sendEvent(list, &press);
    };
    keyAt(u'я', 1000);
    QCOMPARE(run.buyerLines().value(shownLine(run)), u" 33 Яшин Лев Отчество"_s);
    keyAt(u'с', 1500);
    QCOMPARE(run.buyerLines().value(shownLine(run)), u" 2 Сидоров Пётр Отчество"_s);
    keyAt(u'ф', 1600);
    QCOMPARE(run.buyerLines().value(shownLine(run)), u" 2 Сидоров Пётр Отчество"_s);
    keyAt(u'ф', 2000);
    QCOMPARE(run.buyerLines().value(shownLine(run)), u" 3 Фамилия01 Имя Отчество"_s);
}

// A purchase goes to the first buyer, in row order, of that surname and phones, as the
// rows stand after saves that rename and add buyers.
void TestTypeAheadWindow::purchaseFindsBuyerAfterRename()
{
    WindowFixture run;
    for (int n = 1; n <= 3; ++n)
        run.putCard(CardFile::fileNameFor(n), cardBytes(u"Орлов"_s, u"Ян"_s, u"5"_s));
    QVERIFY(run.start());
    const int first = run.shop().buyers.findBuyer(u"орлов"_s, u"5"_s, QString());
    QVERIFY(first >= 0);
    const QString firstFile = run.shop().buyers.row(first).fileName;

    // The first one found is renamed: the next in row order takes the purchase.
    QVERIFY(run.openCard(firstFile));
    WindowFixture::retype(run.cardBox(0), u"Орлова"_s);
    run.save();
    QCOMPARE(run.messages().texts(), QStringList());
    QMap<QString, QByteArray> before;
    for (const QString& f : run.cardFiles())
        before[f] = run.card(f);
    run.fillPurchase(u"ОРЛОВ"_s, u"5"_s, QString(), u"Утюг"_s, u"10"_s);
    run.clickOk();
    QCOMPARE(run.messages().texts(), QStringList());
    QString second;
    for (int r = 0; r < run.shop().buyerCount(); ++r) {
        const BuyerEntry& e = run.shop().buyers.row(r);
        if (e.surname == u"Орлов"_s) {
            second = e.fileName;
            break;
        }
    }
    for (const QString& f : run.cardFiles())
        QCOMPARE(run.card(f) != before[f], f == second);

    // The renamed buyer is found under the new name only.
    before[second] = run.card(second);
    run.fillPurchase(u"орлова"_s, u"5"_s, QString(), u"Утюг"_s, u"20"_s);
    run.clickOk();
    QCOMPARE(run.messages().texts(), QStringList());
    for (const QString& f : run.cardFiles())
        QCOMPARE(run.card(f) != before[f], f == firstFile);
}

QTEST_MAIN(TestTypeAheadWindow)
#include "test_typeahead_window.moc"

/*
 * Drives the main window through its own controls and checks both what the clerk sees and what
 * ends up in the card file, byte for byte. Run puts the card in place first; a test then calls
 * start(), types or clicks, and reads back boxes, messages, status bar and file. Whatever shapes
 * the start, such as the clock's day, has to be set before start(). Tests of a refusal take the
 * file's bytes beforehand and expect them unchanged.
 */
#include "card_format.h"
#include "main_window.h"
#include "window_fixture.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Raw bytes, because the same value serves as the card put in place and as what a save must
// reproduce.
QByteArray petrovSample()
{
    return testData(u"records/card_petrov.dat"_s);
}

// The program on Petrov's card as 00000001.dat; everything through the controls.
struct Run : WindowFixture
{
    // Writing the card here puts it in place before start() runs. Other bytes, such as a torn
    // card, change the content but not the file name that openPetrov() relies on.
    explicit Run(const QByteArray& petrov = petrovSample()) { putCard(u"00000001.dat"_s, petrov); }
    QLineEdit* p(int i) const { return purchaseBox(i); }
    QStatusBar* bar() const { return find<QStatusBar>(u"StatusBar"_s); }
    bool openPetrov() const { return openCard(u"00000001.dat"_s); }
    // Types a purchase for Petrov key by key: surname, home phone, goods, sum, items.
    void
    typePurchase(const QString& summa, const QStringList& itemPairs = {}, const QString& tovar = u"Телевизор"_s) const
    {
        // The date boxes are left alone, so the purchase takes the day already shown there.
        // Nothing is recorded until the caller presses OK.
        p(0)->setFocus(Qt::MouseFocusReason);
        typeText(p(0), u"Петров"_s);
        p(1)->setFocus(Qt::MouseFocusReason);
        typeText(p(1), u"1234567"_s);
        goodsEdit()->setFocus(Qt::MouseFocusReason);
        typeText(goodsEdit(), tovar);
        p(5)->setFocus(Qt::MouseFocusReason);
        typeText(p(5), summa);
        // itemPairs is a flat list of name, number, name, number. Four entries give passes at i =
        // 0 and i = 2, an empty list gives none, and an odd last entry is skipped.
        for (qsizetype i = 0; i + 1 < itemPairs.size(); i += 2) {
            p(6)->setFocus(Qt::MouseFocusReason);
            typeText(p(6), itemPairs[i]);
            enter(p(6));
            typeText(p(7), itemPairs[i + 1]);
            enter(p(7));
        }
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. Every test builds its own Run, so none relies on the order of the slots.
class TestClerkMends : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void trailingEmptyLinesAreNoPurchase();
    void sumMustBeNumber_data();
    void sumMustBeNumber();
    void recordedSumMustBeNumber();
    void helpAndLinkStartInProgramFolder();
    void statusBarUnderClientArea();
    void recordedPurchaseIsConfirmed();
    void failedAppendStaysInStatusBar();
    void failedPurchaseKeepsWhatWasTyped_data();
    void failedPurchaseKeepsWhatWasTyped();
    void purchaseAfterTornRecordStaysItsOwn();
};

// Two empty lines after the last record must not read as a third purchase. Ctrl+S then writes the
// card back equal to the sample, so the save drops the four extra bytes and reproduces the rest
// exactly.
void TestClerkMends::trailingEmptyLinesAreNoPurchase()
{
    const QByteArray sample = petrovSample();
    Run e(sample + "\r\n\r\n");
    QVERIFY(e.start());
    QVERIFY(e.openPetrov());
    QCOMPARE(Run::lines(e.purchaseList()), (QStringList {u" 1 Телевизор"_s, u" 2 Утюг"_s}));
    QTest::keyClick(e.window(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(e.messages().shown.isEmpty());
    QCOMPARE(e.card(u"00000001.dat"_s), sample);
}

// The refused sums have two separators or no digit at all; the accepted ones are digits with at
// most one separator, point or comma.
void TestClerkMends::sumMustBeNumber_data()
{
    QTest::addColumn<QString>("summa");
    QTest::addColumn<bool>("taken");

    QTest::newRow("points between thousands") << u"1.000.000"_s << false;
    QTest::newRow("commas between thousands") << u"1,000,000"_s << false;
    QTest::newRow("point and comma") << u"1.000,50"_s << false;
    QTest::newRow("separator alone") << u","_s << false;
    QTest::newRow("two separators") << u"15..5"_s << false;
    QTest::newRow("whole") << u"1500"_s << true;
    QTest::newRow("comma fraction") << u"1500,50"_s << true;
    QTest::newRow("point fraction") << u"99.5"_s << true;
}

// A refused sum leaves file, boxes and item list alone and puts the focus on the sum. An accepted
// one is read back from the card, which shows that "1500,50" keeps its comma and "99.5" its point.
void TestClerkMends::sumMustBeNumber()
{
    QFETCH(QString, summa);
    QFETCH(bool, taken);

    Run e;
    QVERIFY(e.start());
    const QByteArray before = e.card(u"00000001.dat"_s);
    e.typePurchase(summa, {u"Телевизор"_s, u"T-1"_s});
    e.clickOk();

    if (!taken) {
        QCOMPARE(e.messages().texts(), QStringList {u"Введите сумму числом, например 1500 или 1500,50."_s});
        QCOMPARE(e.messages().shown.first().kind, FakeMessages::Shown::Error);
        QCOMPARE(QApplication::focusWidget(), e.p(5));
        QCOMPARE(e.card(u"00000001.dat"_s), before);
        // Everything typed is still there to be corrected.
        QCOMPARE(e.p(0)->text(), u"Петров"_s);
        QCOMPARE(e.p(5)->text(), summa);
        QCOMPARE(Run::lines(e.itemList()), QStringList {u" 1 Телевизор №T-1"_s});
        return;
    }
    QVERIFY(e.messages().shown.isEmpty());
    // Read back, the sum is the one typed.
    QVERIFY(e.openPetrov());
    // The sample holds two purchases, so the new one is the third, at row 2 counted from zero.
    // Enter on that row brings it to the panel.
    QCOMPARE(e.purchaseList()->count(), 3);
    e.purchaseList()->setCurrentRow(2);
    e.purchaseList()->setFocus();
    QTest::keyClick(e.purchaseList(), Qt::Key_Return);
    QCOMPARE(e.p(5)->text(), summa);
}

// The same check holds for a purchase already on the card. The box takes both separators as typed,
// and the refusal comes only with OK.
void TestClerkMends::recordedSumMustBeNumber()
{
    Run e;
    QVERIFY(e.start());
    const QByteArray before = e.card(u"00000001.dat"_s);
    QVERIFY(e.openPetrov());
    e.purchaseList()->setCurrentRow(0);
    e.purchaseList()->setFocus();
    QTest::keyClick(e.purchaseList(), Qt::Key_Return);
    QCOMPARE(e.p(5)->text(), u"2500"_s);
    e.p(5)->setFocus(Qt::MouseFocusReason);
    // Puts the cursor at the end with nothing selected, so the keys add to "2500" instead of
    // replacing it.
    e.p(5)->end(false);
    typeText(e.p(5), u".000,5"_s);
    e.clickOk();
    QCOMPARE(e.messages().texts(), QStringList {u"Введите сумму числом, например 1500 или 1500,50."_s});
    QCOMPARE(QApplication::focusWidget(), e.p(5));
    QCOMPARE(e.card(u"00000001.dat"_s), before);
    QCOMPARE(e.p(5)->text(), u"2500.000,5"_s);
}

void TestClerkMends::helpAndLinkStartInProgramFolder()
{
    Run e;
    QVERIFY(e.start());
    const QString folder = e.programDir();
    e.trigger(u"HelpCallHelp"_s);
    QCOMPARE(e.fakes.shell.opened, QStringList {folder + u"/Help.htm"_s});
    QCOMPARE(e.fakes.shell.workingDirs, QStringList {folder});

    // The About box's link, clicked as the clerk does, then OK.
    bool clicked = false;
    // Set before the menu command, because the About box is modal and the command does not return
    // until it closes. The lambda runs inside the box's event loop.
    QTimer::singleShot(0, e.window(), [&clicked] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (auto* link = box->findChild<QLabel*>(u"Label1"_s)) {
            QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
            clicked = true;
        }
        // Done even when the label was not found, so the box closes and the test fails on clicked
        // instead of hanging.
        box->accept();
    });
    e.trigger(u"HelpAbout"_s);
    QTRY_VERIFY(clicked);
    QCOMPARE(e.fakes.shell.opened.size(), 2);
    QCOMPARE(e.fakes.shell.workingDirs, (QStringList {folder, folder}));
}

// Menu and bar heights depend on the style, so the expected geometry is built from the real ones.
// With a menu of 22 pixels and a bar of 20, the bar would start at y = 450 and the window be 470
// high.
void TestClerkMends::statusBarUnderClientArea()
{
    Run e;
    QVERIFY(e.start());
    QWidget* client = e.window()->centralWidget();
    QCOMPARE(client->size(), QSize(583, 428));
    QVERIFY(e.bar()->isVisible());
    QVERIFY(e.bar()->height() > 0);
    // Right under the client area, as wide as the window, which grew by its height alone.
    const int menu = e.window()->menuBar()->height();
    QCOMPARE(client->geometry().top(), menu);
    QCOMPARE(e.bar()->geometry(), QRect(0, menu + 428, 583, e.bar()->height()));
    QCOMPARE(e.window()->size(), QSize(583, menu + 428 + e.bar()->height()));
    // Equal minimum and maximum sizes fix the window's size, which leaves a size grip nothing to
    // do.
    QCOMPARE(e.window()->minimumSize(), e.window()->size());
    QCOMPARE(e.window()->maximumSize(), e.window()->size());
    QVERIFY(!e.bar()->isSizeGripEnabled());
}

void TestClerkMends::recordedPurchaseIsConfirmed()
{
    Run e;
    // Has to come before start(): typePurchase() does not touch the date, so the message below can
    // only show the clock's day.
    e.fakes.clock.day = QDate(2026, 12, 22);
    QVERIFY(e.start());
    const QByteArray before = e.card(u"00000001.dat"_s);
    QCOMPARE(e.bar()->currentMessage(), QString());
    e.typePurchase(u"2500"_s, {u"Телевизор"_s, u"T-1"_s, u"Пульт"_s, u"P-2"_s});
    e.clickOk();
    QVERIFY(e.messages().shown.isEmpty());
    QVERIFY(e.card(u"00000001.dat"_s) != before);
    // Only the surname was typed, so the initials come from the card; the 2 counts the two item
    // pairs.
    QCOMPARE(e.bar()->currentMessage(), u"Покупка записана: Петров И. С., 22 декабря 2026, Телевизор, изделий: 2"_s);
    // It stays while nothing happens, and goes with the clerk's next key press.
    QCoreApplication::processEvents();
    QCOMPARE(e.bar()->currentMessage(), u"Покупка записана: Петров И. С., 22 декабря 2026, Телевизор, изделий: 2"_s);
    typeText(e.p(0), u"С"_s);
    QCOMPARE(e.bar()->currentMessage(), QString());
}

void TestClerkMends::failedAppendStaysInStatusBar()
{
    Run e;
    QVERIFY(e.start());
    // Only the write permission goes. The file stays readable, because card() still has to fetch
    // its bytes.
    QVERIFY(QFile::setPermissions(e.cardPath(u"00000001.dat"_s), QFile::ReadOwner | QFile::ReadGroup));
    const QByteArray before = e.card(u"00000001.dat"_s);
    e.typePurchase(u"2500"_s);
    e.clickOk();
    const QString message = u"Файл \"00000001.dat\" защищён от записи."_s;
    QCOMPARE(e.messages().texts(), QStringList {message});
    QCOMPARE(e.bar()->currentMessage(), message);
    QCOMPARE(e.card(u"00000001.dat"_s), before);
}

void TestClerkMends::failedPurchaseKeepsWhatWasTyped_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("message");
    QTest::newRow("write-protected card") << true << u"Файл \"00000001.dat\" защищён от записи."_s;
    QTest::newRow("folder gone") << false << u"Файл \"00000001.dat\" сохранить не возможно."_s;
}

// OK fails for one of two causes, the cause is removed, and OK is pressed again without retyping.
// The second press can only succeed if the panel kept the whole purchase.
void TestClerkMends::failedPurchaseKeepsWhatWasTyped()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, message);

    Run e;
    QVERIFY(e.start());
    // Read while the folder is still in place; after the rename there is no card at this path.
    const QByteArray before = e.card(u"00000001.dat"_s);
    const QString baza = e.path(u"Baza"_s);
    const QString aside = e.path(u"Baza.aside"_s);
    if (readOnly)
        QVERIFY(QFile::setPermissions(e.cardPath(u"00000001.dat"_s), QFile::ReadOwner | QFile::ReadGroup));
    else
        QVERIFY(QDir().rename(baza, aside));
    e.p(3)->setFocus(Qt::MouseFocusReason);
    // The backspace removes the single digit the day box starts with, so the box ends up as "5".
    typeText(e.p(3), u"\b5"_s);
    e.purchaseMonth()->setCurrentIndex(4);
    e.typePurchase(u"15000"_s, {u"Холодильник"_s, u"X1"_s, u"Полка"_s, u"П-2"_s});
    e.clickOk();

    QCOMPARE(e.messages().texts(), QStringList {message});
    QCOMPARE(e.bar()->currentMessage(), message);
    // Every box and the item list as typed, still a new purchase.
    QVERIFY(e.newPurchaseShown());
    QCOMPARE(e.p(0)->text(), u"Петров"_s);
    QCOMPARE(e.p(1)->text(), u"1234567"_s);
    QCOMPARE(e.p(2)->text(), QString());
    QCOMPARE(e.p(3)->text(), u"5"_s);
    QCOMPARE(e.purchaseMonth()->currentIndex(), 4);
    QCOMPARE(e.p(4)->text(), u"2006"_s);
    QCOMPARE(e.goodsBox()->currentText(), u"Телевизор"_s);
    QCOMPARE(e.p(5)->text(), u"15000"_s);
    QCOMPARE(Run::lines(e.itemList()), (QStringList {u" 1 Холодильник №X1"_s, u" 2 Полка №П-2"_s}));
    // The goods catalogue is updated as for a written purchase.
    QVERIFY(e.goods().contains(u"Телевизор"_s));

    // Once the file can be written, OK records the very purchase typed.
    if (readOnly)
        QVERIFY(QFile::setPermissions(e.cardPath(u"00000001.dat"_s), QFile::ReadOwner | QFile::WriteOwner));
    else
        QVERIFY(QDir().rename(aside, baza));
    // Without this the message from the first OK would still be listed and fail the check after
    // the second.
    e.messages().clear();
    e.clickOk();
    QVERIFY(e.messages().shown.isEmpty());
    Purchase typed;
    typed.day = u"5"_s;
    typed.month = 4;
    typed.year = u"2006"_s;
    typed.goods = u"Телевизор"_s;
    typed.sum = u"15000"_s;
    // Name and number are separate lines, so two items make four calls, each name before its
    // number.
    for (const QString& line : {u"Холодильник"_s, u"X1"_s, u"Полка"_s, u"П-2"_s})
        typed.addItemLine(line);
    // The old bytes followed by exactly one record: the failed attempt left nothing behind and the
    // retry wrote once.
    QCOMPARE(e.card(u"00000001.dat"_s), before + CardFile::encodePurchase(typed));
    QCOMPARE(e.p(0)->text(), QString());
    QCOMPARE(e.itemList()->count(), 0);
}

void TestClerkMends::purchaseAfterTornRecordStaysItsOwn()
{
    // The last record says four item lines follow and holds two.
    const QByteArray torn = testData(u"window/torn_last_record.dat"_s);
    Run e(torn);
    QVERIFY(e.start());
    // The card is open on screen while the purchase is recorded for its buyer.
    QVERIFY(e.openPetrov());
    e.typePurchase(u"700"_s, {u"Чайник"_s, u"K-1"_s}, u"Чайник"_s);
    e.clickOk();
    QVERIFY(e.messages().shown.isEmpty());

    // The torn record is completed with empty lines; nothing before it changed.
    const QByteArray now = e.card(u"00000001.dat"_s);
    QCOMPARE(now.left(torn.size()), torn);
    // Four lines declared less two present leaves two missing, each filled by one "\r\n". Without
    // them the first two lines of the new purchase would count as items of the torn record.
    QCOMPARE(now.mid(torn.size(), 4), QByteArray("\r\n\r\n"));

    // The open card's save keeps the new purchase as one of its own.
    e.save();
    QVERIFY(e.messages().shown.isEmpty());
    QVERIFY(e.openPetrov());
    QCOMPARE(Run::lines(e.purchaseList()), (QStringList {u" 1 Телевизор"_s, u" 2 Утюг"_s, u" 3 Чайник"_s}));
    e.showPurchase(2);
    // The test sets no date, so day 2 and month index 2 are what the panel offered at the start.
    QCOMPARE(e.p(3)->text(), u"2"_s);
    QCOMPARE(e.purchaseMonth()->currentIndex(), 2);
    QCOMPARE(e.p(5)->text(), u"700"_s);
    QCOMPARE(Run::lines(e.itemList()), QStringList {u" 1 Чайник №K-1"_s});
    e.showPurchase(1);
    QCOMPARE(e.p(5)->text(), u"990"_s);
    QCOMPARE(Run::lines(e.itemList()).first(), u" 1 Утюг №U-1"_s);
    // The record before the torn one must come through the save with both its items.
    e.showPurchase(0);
    QCOMPARE(Run::lines(e.itemList()), (QStringList {u" 1 Телевизор №A100200"_s, u" 2 Пульт №P-17"_s}));
}

// The class has Q_OBJECT and lives in a .cpp file, so its moc output is included below; without it
// the meta-object would be undefined at link time.
QTEST_MAIN(TestClerkMends)
#include "test_clerk_mends.moc"

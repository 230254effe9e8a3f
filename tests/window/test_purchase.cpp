/*
 * Drives the shop window's purchase panel the way a clerk would and compares the result with the
 * boxes on screen, the messages shown and the bytes of the card files. Each test builds its own
 * Env, which lays out the files; start() then builds the window over them, and the test fills
 * boxes, presses OK or triggers an action and reads everything back. Cards that must exist from
 * the beginning go in before start(), and the answer to a question is set before the action that
 * asks it. The panel shows either a new purchase, which OK appends to the buyer's card, or a
 * recorded one, which OK stores back in its place; a new purchase pushed aside by a recorded one
 * can be brought back.
 */
#include "back_button.h"
#include "card_format.h"
#include "card_lock.h"
#include "main_window.h"
#include "when_modal.h"
#include "window_fixture.h"
#include "window_texts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Сидоров's card block: no purchases yet.
QByteArray sidorovCard()
{
    // Eight lines make up the buyer's block. A lookup needs the first, fourth and fifth: surname
    // Сидоров, home phone 7654321 and work phone 111. Purchases follow directly after the last
    // line, so a test can append record() blocks to these bytes, and a card whose purchases are
    // all deleted must equal them exactly.
    return cp1251Lines({u"Сидоров"_s, u"Пётр"_s, u"Ильич"_s, u"7654321"_s, u"111"_s, u"1"_s, u" 0 "_s, u"1980"_s});
}

// Builds one purchase as it stands in a card file. The month is the zero-based index of the month
// box, so 5 is June and 2 is March; the year is fixed at 2005.
QByteArray record(const QString& day, int month, const QString& tovar, const QString& summa, const QStringList& items)
{
    // The count is the number of item lines, not of items: each item takes two lines, its name and
    // its number. The television with its remote control is written with " 4 ", a purchase without
    // items with " 0 ". An odd list is accepted, which oddItemLinesShowWholeItems() relies on.
    return cp1251Lines(QStringList {day, u" %1 "_s.arg(month), u"2005"_s, tovar, summa, u" %1 "_s.arg(items.size())} +
                       items);
}

// Сидоров with three purchases: Телевизор (two items), Утюг (none), Чайник (one).
QByteArray threePurchases()
{
    // The three purchases differ in item count (two, none, one), so a wrong item or a shifted
    // record shows up after a deletion. The iron in the middle, with no items, is followed
    // directly by the kettle's day line.
    return sidorovCard() +
        record(u"15"_s, 5, u"Телевизор"_s, u"2500"_s, {u"Телевизор"_s, u"A100"_s, u"Пульт"_s, u"P-17"_s}) +
        record(u"3"_s, 0, u"Утюг"_s, u"990"_s, {}) + record(u"9"_s, 8, u"Чайник"_s, u"700"_s, {u"Чайник"_s, u"K-1"_s});
}

// Petrov's card and the catalogue beside the program; the window is built by start().
struct Env : WindowFixture
{
    // Only lays out files, so a test can still add or replace cards before it calls start().
    Env()
    {
        // The name 00000001.dat is free for a test to overwrite: appendToCardWithoutFinalLineEnd()
        // puts a shortened copy under the same name before the window is built.
        putCard(u"00000001.dat"_s, testData(u"records/card_petrov.dat"_s));
        // Deliberately not in alphabetical order: catalogueUpdate() expects the goods box to show
        // Телевизор, Утюг, Чайник, so the sorting is tested and not just the reading.
        putCatalogue(cp1251Lines({u"Утюг"_s, u"Телевизор"_s, u"Чайник"_s}));
    }
    // Boxes by index: 0 surname, 1 home phone, 2 work phone, 3 day, 4 year, 5 sum, 6 item name, 7
    // item number. The month and the goods name have widgets of their own.
    QLineEdit* p(int i) const { return purchaseBox(i); }
    // The selected line is not necessarily the purchase shown in the panel, and -1 means that none
    // is selected.
    int selectedPurchase() const { return selectedRow(purchaseList()); }
    // Decodes the file afresh at each call, so it tells what was really written and not what the
    // window holds in memory.
    std::vector<Purchase> purchasesOnDisk(const QString& name) const { return CardFile::decode(card(name)).purchases; }
    // Emits the button's signal directly, with no mouse event, so it would arrive even if the
    // button were hidden. Whether the button can be seen has to be checked separately.
    void back() const { Q_EMIT find<Back>(u"Back1"_s)->CLICKED(); }
};

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data is not a
// test itself: it fills the table for the slot of the same name without the ending, which then
// runs once per row. A new table must keep that naming, and its column names and types must match
// the QFETCH lines of the test.
class TestPurchase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clerkRecordsPurchaseForKnownBuyer();
    void buyerLookup_data();
    void buyerLookup();
    void noBuyerFoundPreparesCard();
    void appendFails_data();
    void appendFails();
    void anotherTillsLockIsBrokenOnTheClerksWord_data();
    void anotherTillsLockIsBrokenOnTheClerksWord();
    void appendWaitsForAnotherTillsSave();
    void checks_data();
    void checks();
    void catalogueUpdate_data();
    void catalogueUpdate();
    void newPurchaseDate_data();
    void newPurchaseDate();
    void showParkAndRestore();
    void oddItemLinesShowWholeItems();
    void recordedCommit_data();
    void recordedCommit();
    void deletePurchase_data();
    void deletePurchase();
    void deleteShownPurchaseRestoresParked();
    void deleteAboveShownKeepsShownPurchase();
    void listGuardAndPopup();
    void appendToOpenCardSurvivesRewrite_data();
    void appendToOpenCardSurvivesRewrite();
    void appendToCardWithoutFinalLineEnd();
    void twentyThousandItems();
};

// The whole path by keyboard: every box is typed into and left with Enter, which moves the focus
// on. The other tests fill the panel with fillPurchase(), so the focus order is tested here.
void TestPurchase::clerkRecordsPurchaseForKnownBuyer()
{
    Env e;
    QVERIFY(e.start());
    const QByteArray before = e.card(u"00000001.dat"_s);
    e.p(0)->setFocus(Qt::MouseFocusReason);
    // Typed in lower case, while the message and lookups elsewhere use Петров: the buyer must be
    // found regardless of case.
    typeText(e.p(0), u"петров"_s);
    e.enter(e.p(0));
    typeText(e.p(1), u"1234567"_s);
    e.enter(e.p(1));
    e.enter(e.p(2)); // no work phone
    QCOMPARE(QApplication::focusWidget(), e.p(3));
    QCOMPARE(e.p(3)->text(), u"2"_s); // today, 2 March 2006
    // The box already holds today's day, so a backspace first removes the "2"; without it the day
    // could end up as 25.
    typeText(e.p(3), u"\b5"_s);
    e.enter(e.p(3));
    QCOMPARE(QApplication::focusWidget(), e.purchaseMonth());
    QCOMPARE(e.purchaseMonth()->currentText(), u"Марта"_s);
    e.enter(e.purchaseMonth());
    // The year is left as proposed, so the appended bytes depend on the fixture's clock standing
    // at 2 March 2006.
    e.enter(e.p(4));
    typeText(e.goodsBox(), u"Телевизор"_s);
    e.enter(e.goodsBox());
    typeText(e.p(5), u"2500"_s);
    e.enter(e.p(5));
    typeText(e.p(6), u"А1"_s);
    e.enter(e.p(6));
    typeText(e.p(7), u"111"_s);
    e.enter(e.p(7));
    // Enter in the number box has just added the first item, so the clerk can type the next name
    // straight away. Two rounds give two numbered lines, with the position in front and the number
    // after №.
    typeText(e.p(6), u"Б2"_s);
    e.enter(e.p(6));
    typeText(e.p(7), u"222"_s);
    e.enter(e.p(7));
    QCOMPARE(Env::lines(e.itemList()), (QStringList {u" 1 А1 №111"_s, u" 2 Б2 №222"_s}));
    e.clickOk();

    QVERIFY(e.messages().shown.isEmpty());
    // An append may only add to the end: the old bytes must come back unchanged, followed by
    // exactly the expected record.
    QCOMPARE(e.card(u"00000001.dat"_s), before + testData(u"window/append_a1_b2.dat"_s));
    // Телевизор is already in the catalogue, so nothing there needs saving.
    QVERIFY(!e.goodsCatalogue().changed());
    // A fresh purchase with today's date.
    QCOMPARE(e.p(0)->text(), QString());
    QCOMPARE(e.p(1)->text(), QString());
    QCOMPARE(e.p(3)->text(), u"2"_s);
    QCOMPARE(e.goodsBox()->currentText(), QString());
    QCOMPARE(e.itemList()->count(), 0);
    QCOMPARE(e.draft().itemLines(), QStringList());
    QCOMPARE(QApplication::focusWidget(), e.p(0));

    // Read back, the card shows the purchase with both items.
    QVERIFY(e.openCard(u"00000001.dat"_s));
    // Petrov's card comes with two purchases, so the new one is the third, at row 2.
    QCOMPARE(e.purchaseList()->count(), 3);
    QCOMPARE(e.purchaseList()->item(2)->text(), u" 3 Телевизор"_s);
    e.showPurchase(2);
    QCOMPARE(e.p(3)->text(), u"5"_s);
    // Index 2 is March, counted from zero, and matches the month line in the file.
    QCOMPARE(e.purchaseMonth()->currentIndex(), 2);
    QCOMPARE(e.p(5)->text(), u"2500"_s);
    QCOMPARE(Env::lines(e.itemList()), (QStringList {u" 1 А1 №111"_s, u" 2 Б2 №222"_s}));
}

// A buyer is known by surname and both phones together. Case is ignored in the surname, but the
// phones must match to the character: "1234567 " with a blank at its end finds nobody.
void TestPurchase::buyerLookup_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("work");
    QTest::addColumn<QString>("receiver"); // empty: nobody
    QTest::addColumn<bool>("offered"); // Петров offered as a similar buyer, declined with Esc

    QTest::newRow("other case") << u"пЕТРОВ"_s << u"1234567"_s << QString() << u"00000001.dat"_s << false;
    QTest::newRow("phone with a blank") << u"Петров"_s << u"1234567 "_s << QString() << QString() << false;
    QTest::newRow("work phone differs") << u"Петров"_s << u"1234567"_s << u"1"_s << QString() << true;
    QTest::newRow("second buyer") << u"Сидоров"_s << u"7654321"_s << u"111"_s << u"00000002.dat"_s << false;
}

void TestPurchase::buyerLookup()
{
    QFETCH(QString, surname);
    QFETCH(QString, home);
    QFETCH(QString, work);
    QFETCH(QString, receiver);
    QFETCH(bool, offered);

    Env e;
    e.putCard(u"00000002.dat"_s, sidorovCard());
    QVERIFY(e.start());
    const QByteArray petrov = e.card(u"00000001.dat"_s);
    e.fillPurchase(surname, home, work, u"Утюг"_s, u"10"_s);
    // The dialog's handler has to be in place before OK is pressed, because a modal dialog holds
    // up clickOk() until it is closed. The flag is compared in both directions: a dialog that
    // fails to appear and one that appears unexpectedly both fail the test.
    bool asked = false;
    if (offered)
        whenModal(
            u"SimilarBuyers"_s, [](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }, &asked);
    e.clickOk();
    QCOMPARE(asked, offered);
    const bool petrovGot = e.card(u"00000001.dat"_s) != petrov;
    const bool sidorovGot = e.card(u"00000002.dat"_s) != sidorovCard();
    // Both cards are compared in every row, so a purchase that lands with the wrong buyer is
    // caught as well as one that is lost.
    QCOMPARE(petrovGot, receiver == u"00000001.dat"_s);
    QCOMPARE(sidorovGot, receiver == u"00000002.dat"_s);
    // Silence means success: a message must appear exactly when nobody received the purchase.
    QCOMPARE(e.messages().shown.isEmpty(), !receiver.isEmpty());
}

// Walks through the two-step way of serving an unknown buyer. The first OK writes nothing and
// copies surname and phones into the card form; once the card is saved, a second OK finds the
// buyer and records the purchase that stayed in the panel.
void TestPurchase::noBuyerFoundPreparesCard()
{
    Env e;
    QVERIFY(e.start());
    const QByteArray before = e.card(u"00000001.dat"_s);
    e.fillPurchase(u"Кузнецов"_s, u"555"_s, u"777"_s, u"Пылесос"_s, u"3100"_s);
    e.addItem(u"Пылесос"_s, u"V-9"_s);
    e.clickOk();

    QCOMPARE(e.messages().texts(),
             QStringList {u"Покупатель Кузнецов не найден.\r\nЗаполните учётную карточку и сохраните её."_s});
    // A new buyer is news, not a fault.
    QCOMPARE(e.messages().shown.first().kind, FakeMessages::Shown::Info);
    // The panel's surname and phones go to card boxes 0, 5 and 6. The boxes between stay empty for
    // the clerk, except box 4, which starts with "19".
    QCOMPARE(e.cardBox(0)->text(), u"Кузнецов"_s);
    QCOMPARE(e.cardBox(1)->text(), QString());
    QCOMPARE(e.cardBox(2)->text(), QString());
    QCOMPARE(e.cardBox(3)->text(), QString());
    QCOMPARE(e.cardBox(4)->text(), u"19"_s);
    QCOMPARE(e.cardBox(5)->text(), u"555"_s);
    QCOMPARE(e.cardBox(6)->text(), u"777"_s);
    // The first box the clerk must fill.
    QCOMPARE(QApplication::focusWidget(), e.cardBox(1));
    // Nothing written; the panel keeps the purchase for the next OK.
    QCOMPARE(e.card(u"00000001.dat"_s), before);
    QCOMPARE(QDir(e.path(u"Baza"_s)).entryList(QDir::Files).size(), 1);
    QVERIFY(e.newPurchaseShown());
    QCOMPARE(e.p(0)->text(), u"Кузнецов"_s);
    QCOMPARE(e.goodsBox()->currentText(), u"Пылесос"_s);
    QCOMPARE(Env::lines(e.itemList()), QStringList {u" 1 Пылесос №V-9"_s});
    // The new goods name must not join the catalogue yet, as no purchase has been recorded.
    // appendFails() shows the other case, where the buyer is known and the name does join.
    QVERIFY(!e.goodsCatalogue().changed());
    QVERIFY(!e.goods().contains(u"Пылесос"_s));

    // The clerk completes and saves the card; OK then records the purchase.
    e.cardBox(1)->setText(u"Олег"_s);
    e.cardBox(3)->setText(u"4"_s);
    e.save();
    // The messages add up over the test, so the first one is cleared here; otherwise the check for
    // silence after the second OK would fail.
    e.messages().clear();
    e.clickOk();
    QVERIFY(e.messages().shown.isEmpty());
    // The card was written as a new file beside Petrov's.
    QCOMPARE(e.cardFiles(), (QStringList {u"00000001.dat"_s, u"00000002.dat"_s}));
    const auto onDisk = e.purchasesOnDisk(u"00000002.dat"_s);
    QCOMPARE(onDisk.size(), size_t(1));
    QCOMPARE(onDisk[0].goods, u"Пылесос"_s);
    QCOMPARE(onDisk[0].itemLines(), (QStringList {u"Пылесос"_s, u"V-9"_s}));
}

void TestPurchase::appendFails_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("read-only file") << u"read-only"_s << u"Файл \"00000001.dat\" защищён от записи."_s;
    QTest::newRow("folder gone") << u"no folder"_s << u"Файл \"00000001.dat\" сохранить не возможно."_s;
    // Never a new file of purchase lines alone, which would read as a buyer without a name.
    QTest::newRow("card deleted meanwhile") << u"deleted"_s << u"Файл \"00000001.dat\" не найден."_s;
#ifndef Q_OS_WIN // QFile::link makes a shortcut file there, no symbolic link
    QTest::newRow("link in place of the card") << u"link"_s << u"Файл \"00000001.dat\" не является обычным файлом."_s;
#endif
}

// The damage is done after start(), when the window already knows the buyer. That is why the
// expected message names the file and does not say that the buyer was not found.
void TestPurchase::appendFails()
{
    QFETCH(QString, change);
    QFETCH(QString, message);

    Env e;
    QVERIFY(e.start());
    const QByteArray before = e.card(u"00000001.dat"_s);
    const bool readOnly = change == u"read-only"_s;
    const QString elsewhere = e.path(u"elsewhere.txt"_s);
    if (readOnly) {
        QVERIFY(QFile::setPermissions(e.cardPath(u"00000001.dat"_s), QFile::ReadOwner | QFile::ReadGroup));
    } else if (change == u"no folder"_s) {
        QVERIFY(QDir(e.path(u"Baza"_s)).removeRecursively());
    } else {
        // The card goes in both remaining cases: "deleted" leaves the place empty, "link" puts a
        // symbolic link there.
        QVERIFY(QFile::remove(e.cardPath(u"00000001.dat"_s)));
        if (change == u"link"_s) {
            // The link's target holds the very bytes of the card, so only the kind of the file can
            // be the ground for refusing it. The target is compared again at the end, since an
            // append through the link would change it.
            QVERIFY(writeBytes(elsewhere, before));
            QVERIFY(QFile::link(elsewhere, e.cardPath(u"00000001.dat"_s)));
        }
    }
    e.fillPurchase(u"Петров"_s, u"1234567"_s, QString(), u"Холодильник"_s, u"15000"_s);
    e.addItem(u"Холодильник"_s, u"X1"_s);
    e.clickOk();

    QCOMPARE(e.messages().texts(), QStringList {message});
    if (readOnly)
        QCOMPARE(e.card(u"00000001.dat"_s), before);
    if (change == u"deleted"_s)
        QVERIFY(!QFileInfo::exists(e.cardPath(u"00000001.dat"_s)));
    if (change == u"link"_s)
        QCOMPARE(readBytes(elsewhere), before);
    // The purchase stays as typed for the next OK, the new name still joins the catalogue.
    QCOMPARE(e.p(0)->text(), u"Петров"_s);
    QCOMPARE(e.goodsBox()->currentText(), u"Холодильник"_s);
    QCOMPARE(e.itemList()->count(), 1);
    QVERIFY(e.goods().contains(u"Холодильник"_s));
    QVERIFY(e.goodsCatalogue().changed());
}

void TestPurchase::anotherTillsLockIsBrokenOnTheClerksWord_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("the clerk knows that till is off") << true;
    QTest::newRow("the clerk waits") << false;
}

// A till that stopped while holding the card (switched off, cut from the share) cannot be
// told from a slow one; the clerk can, and is asked with its name and since when.
void TestPurchase::anotherTillsLockIsBrokenOnTheClerksWord()
{
    QFETCH(bool, yes);
    Env e;
    QVERIFY(e.start());
    // Shortens the wait for the lock to 100 ms, so that the test need not sit out the usual time.
    e.shop().cardStore().setLockWaitMs(100);
    const QByteArray before = e.card(u"00000001.dat"_s);
    const QString lockPath = CardLock::lockPath(e.cardPath(u"00000001.dat"_s));
    // A lock file as another till would leave it. Only the part of the host line before the slash,
    // КАССА-2, appears in the question to the clerk.
    const QByteArray lock = QByteArray("tallyroll-lock 1\nhost КАССА-2/0123456789abcdef\nboot 1-2-3\npid 4242\n"
                                       "start 1\nnonce 1f\ninstallation fedcba9876543210fedcba9876543210\n");
    QVERIFY(writeBytes(lockPath, lock));
    // A minute or two ago, well inside the time a lock of a live till may be held; mid-minute,
    // so that the shown minute cannot slip.
    const QDateTime twoMinutesAgo = QDateTime::currentDateTime().addSecs(-120);
    // The seconds are set to 30, so the age lies between 90 and 149 seconds. At 10:05:10 the time
    // two minutes ago is 10:03:10 and the lock gets 10:03:30; at 10:05:50 it is 10:03:50 and the
    // lock gets 10:03:30 again, so the question says 10:03 both times.
    const QDateTime since(twoMinutesAgo.date(), QTime(twoMinutesAgo.time().hour(), twoMinutesAgo.time().minute(), 30));
    {
        // Qt sets a file time only on an open file. The block around it closes the file again
        // before the window has to read or remove the lock.
        QFile file(lockPath);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(since, QFileDevice::FileModificationTime));
    }
    e.messages().setNextAnswer(yes);
    e.fillPurchase(u"Петров"_s, u"1234567"_s, QString(), u"Утюг"_s, u"990"_s);
    e.clickOk();

    // The question gives hour and minute for a lock from today and adds the date otherwise, so the
    // expected text still fits when the test runs shortly after midnight.
    QCOMPARE(e.messages().texts(),
             QStringList {u"Карточка занята на кассе КАССА-2 с %1. Снять блокировку?"_s.arg(
                 since.toString(since.date() == QDate::currentDate() ? u"HH:mm"_s : u"dd.MM.yyyy HH:mm"_s))});
    QCOMPARE(e.messages().shown.first().kind, FakeMessages::Shown::Question);
    // With Yes the purchase follows the old bytes and the lock file is gone afterwards. With No
    // neither the card nor the other till's lock may change by a byte, and the purchase stays in
    // the panel.
    if (yes) {
        QVERIFY(e.card(u"00000001.dat"_s).startsWith(before));
        QVERIFY(e.card(u"00000001.dat"_s).contains(cp1251Lines({u"Утюг"})));
        QVERIFY(!QFile::exists(lockPath));
        QVERIFY(!e.newPurchaseShown() || e.p(0)->text().isEmpty());
    } else {
        QCOMPARE(e.card(u"00000001.dat"_s), before);
        QCOMPARE(readBytes(lockPath), lock);
        QCOMPARE(e.goodsBox()->currentText(), u"Утюг"_s);
        QVERIFY(e.newPurchaseShown());
    }
}

void TestPurchase::appendWaitsForAnotherTillsSave()
{
    // Another till is writing this card anew (it holds the card's lock): appending now
    // could be lost under its rename, so nothing is written and the purchase stays typed.
    Env e;
    QVERIFY(e.start());
    e.shop().cardStore().setLockWaitMs(100);
    const QByteArray before = e.card(u"00000001.dat"_s);
    // A real lock, taken by the test itself, in place of the handwritten file above. Here the
    // clerk is expected to get a plain notice that the card is busy, not the question whether to
    // break the lock.
    CardLock otherTill(e.cardPath(u"00000001.dat"_s));
    QCOMPARE(otherTill.acquire(), CardLock::Result::Locked);
    e.fillPurchase(u"Петров"_s, u"1234567"_s, QString(), u"Утюг"_s, u"990"_s);
    e.clickOk();

    QCOMPARE(e.messages().texts(), QStringList {QString::fromUtf16(PurchaseTexts::kCardBusy)});
    QCOMPARE(e.card(u"00000001.dat"_s), before);
    QCOMPARE(e.p(0)->text(), u"Петров"_s);
    QCOMPARE(e.goodsBox()->currentText(), u"Утюг"_s);
    QVERIFY(e.newPurchaseShown());
}

// The rows fix the order of the checks: surname, day, year, goods, sum. The first one that fails
// gives the only message and takes the focus, so the row "day" may leave everything after the day
// empty as well.
void TestPurchase::checks_data()
{
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("tovar");
    QTest::addColumn<QString>("summa");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    QTest::newRow("all empty") << false << QString() << QString() << QString() << QString() << QString()
                               << msg(PurchaseTexts::kNoSurname) << u"PokupkaTxt0"_s;
    QTest::newRow("day") << false << u"Петров"_s << QString() << QString() << QString() << QString()
                         << u"Введите день покупки."_s << u"PokupkaTxt3"_s;
    QTest::newRow("year") << false << u"Петров"_s << u"5"_s << QString() << u"Утюг"_s << u"1"_s
                          << u"Введите год покупки."_s << u"PokupkaTxt4"_s;
    QTest::newRow("goods") << false << u"Петров"_s << u"5"_s << u"2006"_s << QString() << u"1"_s
                           << u"Введите наименование товара."_s << u"PokupkaTovar"_s;
    QTest::newRow("sum") << false << u"Петров"_s << u"5"_s << u"2006"_s << u"Утюг"_s << QString()
                         << u"Введите сумму товара."_s << u"PokupkaTxt5"_s;
    // A single blank counts as filled in: surname, day, year and goods each hold one, and the
    // first complaint is about the empty sum.
    QTest::newRow("blanks pass") << false << u" "_s << u" "_s << u" "_s << u" "_s << QString()
                                 << u"Введите сумму товара."_s << u"PokupkaTxt5"_s;
    // A recorded purchase belongs to the open card and shows no surname, so that check must be
    // skipped; the day is the first thing found missing.
    QTest::newRow("recorded: no surname check") << true << QString() << QString() << u"2005"_s << u"Утюг"_s << u"1"_s
                                                << u"Введите день покупки."_s << u"PokupkaTxt3"_s;
}

void TestPurchase::checks()
{
    QFETCH(bool, recorded);
    QFETCH(QString, surname);
    QFETCH(QString, day);
    QFETCH(QString, year);
    QFETCH(QString, tovar);
    QFETCH(QString, summa);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    Env e;
    QVERIFY(e.start());
    if (recorded) {
        QVERIFY(e.openCard(u"00000001.dat"_s));
        e.showPurchase(0);
    }
    const QByteArray before = e.card(u"00000001.dat"_s);
    e.p(0)->setText(surname);
    e.p(3)->setText(day);
    e.p(4)->setText(year);
    e.goodsBox()->setEditText(tovar);
    e.p(5)->setText(summa);
    // The focus is first put on a widget that none of the rows expects, so the comparison below
    // proves that the failed check moved it.
    e.itemList()->setFocus();
    e.clickOk();
    QCOMPARE(e.messages().texts(), QStringList {message});
    QCOMPARE(QApplication::focusWidget(), e.widget(focus));
    QCOMPARE(e.card(u"00000001.dat"_s), before);
    QCOMPARE(e.newPurchaseShown(), !recorded);
    QCOMPARE(e.p(4)->text(), year); // the panel is left as it was
}

// A name already known in another case leaves the catalogue as it is and unchanged. A new name is
// inserted at its alphabetical place: Холодильник between Утюг and Чайник, Аквариум before all
// others.
void TestPurchase::catalogueUpdate_data()
{
    QTest::addColumn<QString>("tovar");
    QTest::addColumn<QStringList>("goods");
    QTest::addColumn<bool>("changed");

    const QStringList known {u"Телевизор"_s, u"Утюг"_s, u"Чайник"_s};
    QTest::newRow("lower case") << u"телевизор"_s << known << false;
    QTest::newRow("upper case") << u"ЧАЙНИК"_s << known << false;
    QTest::newRow("new name") << u"Холодильник"_s
                              << QStringList {u"Телевизор"_s, u"Утюг"_s, u"Холодильник"_s, u"Чайник"_s} << true;
    QTest::newRow("new name first") << u"Аквариум"_s
                                    << QStringList {u"Аквариум"_s, u"Телевизор"_s, u"Утюг"_s, u"Чайник"_s} << true;
}

void TestPurchase::catalogueUpdate()
{
    QFETCH(QString, tovar);
    QFETCH(QStringList, goods);
    QFETCH(bool, changed);

    Env e;
    QVERIFY(e.start());
    QCOMPARE(e.goods(), (QStringList {u"Телевизор"_s, u"Утюг"_s, u"Чайник"_s}));
    e.fillPurchase(u"Петров"_s, u"1234567"_s, QString(), tovar, u"100"_s);
    e.clickOk();
    QVERIFY(e.messages().shown.isEmpty());
    QCOMPARE(e.goods(), goods);
    QCOMPARE(e.goodsCatalogue().changed(), changed);
    QCOMPARE(e.goodsBox()->currentText(), QString());
    // The purchase keeps the name as typed.
    QCOMPARE(e.purchasesOnDisk(u"00000001.dat"_s).back().goods, tovar);
}

void TestPurchase::newPurchaseDate_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("year");
    QTest::newRow("2 March 2006") << QDate(2006, 3, 2) << u"2"_s << u"Марта"_s << u"2006"_s;
    QTest::newRow("15 March 2006") << QDate(2006, 3, 15) << u"15"_s << u"Марта"_s << u"2006"_s;
    QTest::newRow("31 December 2024") << QDate(2024, 12, 31) << u"31"_s << u"Декабря"_s << u"2024"_s;
}

// The date proposed for a new purchase comes from the clock at the moment the purchase is started,
// not when the window is built: start() runs on the fixture's day, and the clock is moved only
// before newPurchase().
void TestPurchase::newPurchaseDate()
{
    QFETCH(QDate, today);
    QFETCH(QString, day);
    QFETCH(QString, month);
    QFETCH(QString, year);

    Env e;
    QVERIFY(e.start());
    QVERIFY(e.openCard(u"00000001.dat"_s));
    e.fillPurchase(u"Петров"_s, u"1"_s, u"2"_s, u"Утюг"_s, u"5"_s);
    e.p(6)->setText(u"Утюг"_s);
    e.addItem(u"Утюг"_s, u"U1"_s);
    // Showing a recorded purchase sets the typed one aside. newPurchase() then clears the panel
    // without losing it, so Back can still fetch it.
    e.showPurchase(1);
    e.fakes.clock.day = today;
    e.newPurchase();
    QCOMPARE(e.purchaseHeading()->text(), u"Новая покупка"_s);
    for (int i : {0, 1, 2, 5, 6, 7})
        QCOMPARE(e.p(i)->text(), QString());
    QCOMPARE(e.p(3)->text(), day);
    QCOMPARE(e.purchaseMonth()->currentText(), month);
    QCOMPARE(e.p(4)->text(), year);
    QCOMPARE(e.goodsBox()->currentText(), QString());
    // Only the text of the goods box is cleared; its list of three known names must stay.
    QCOMPARE(e.goodsBox()->count(), 3);
    QCOMPARE(e.itemList()->count(), 0);
    QCOMPARE(QApplication::focusWidget(), e.p(0));
    // The purchase set aside is still there to bring back.
    QVERIFY(e.backButton()->isVisible());
    e.back();
    QCOMPARE(e.p(0)->text(), u"Петров"_s);
    QCOMPARE(Env::lines(e.itemList()), QStringList {u" 1 Утюг №U1"_s});

    // It is a new purchase: OK adds a third one and leaves the two recorded ones alone.
    const QByteArray before = e.card(u"00000001.dat"_s);
    // The phones typed earlier, 1 and 2, belong to nobody. They are corrected to Petrov's so that
    // OK finds him and appends.
    e.p(1)->setText(u"1234567"_s);
    e.p(2)->clear();
    e.clickOk();
    QVERIFY2(e.messages().shown.isEmpty(), qPrintable(e.messages().last()));
    QVERIFY(e.card(u"00000001.dat"_s).startsWith(before));
    const auto onDisk = e.purchasesOnDisk(u"00000001.dat"_s);
    QCOMPARE(onDisk.size(), size_t(3));
    QCOMPARE(onDisk[2].sum, u"5"_s);
    QCOMPARE(onDisk[2].itemLines(), (QStringList {u"Утюг"_s, u"U1"_s}));
}

// Follows one new purchase through being set aside twice. There is a single place for it: going
// from one recorded purchase to another must not overwrite it, and Back or OK on a recorded
// purchase brings it back with its date, items and sum.
void TestPurchase::showParkAndRestore()
{
    Env e;
    QVERIFY(e.start());
    QVERIFY(e.openCard(u"00000001.dat"_s));
    e.fillPurchase(u"Петров"_s, u"1234567"_s, u"89"_s, u"Холодильник"_s, u"15000,50"_s);
    e.p(3)->setText(u"5"_s);
    e.purchaseMonth()->setCurrentIndex(3);
    e.p(4)->setText(u"2007"_s);
    e.addItem(u"Холодильник"_s, u"X1"_s);
    e.addItem(u"Полка"_s, u"П-2"_s);
    e.p(6)->setText(u"половина"_s);

    QListWidget* list = e.purchaseList();
    const QPoint first = list->visualItemRect(list->item(0)).center();
    // Opens the purchase with real mouse events, a click to select and a double click to show; the
    // later steps use showPurchase().
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
    QCOMPARE(e.purchaseHeading()->text(), u"Совершённая покупка"_s);
    QVERIFY(e.backButton()->isVisible());
    QCOMPARE(e.p(0)->text(), QString());
    QCOMPARE(e.p(1)->text(), QString());
    QCOMPARE(e.p(2)->text(), QString());
    QCOMPARE(e.p(3)->text(), u"15"_s);
    QCOMPARE(e.purchaseMonth()->currentText(), u"Июня"_s);
    QCOMPARE(e.p(4)->text(), u"2005"_s);
    QCOMPARE(e.goodsBox()->currentText(), u"Телевизор"_s);
    QCOMPARE(e.p(5)->text(), u"2500"_s);
    QCOMPARE(e.p(6)->text(), u"половина"_s); // the item boxes are left alone
    QCOMPARE(Env::lines(e.itemList()), (QStringList {u" 1 Телевизор №A100200"_s, u" 2 Пульт №P-17"_s}));

    // Another recorded purchase: nothing more is set aside.
    e.showPurchase(1);
    QCOMPARE(e.goodsBox()->currentText(), u"Утюг"_s);
    QCOMPARE(e.itemList()->count(), 0);
    QCOMPARE(e.draft().itemLines(), QStringList());
    QVERIFY(e.backButton()->isVisible());

    e.back();
    QVERIFY(!e.backButton()->isVisible());
    QCOMPARE(e.purchaseHeading()->text(), u"Новая покупка"_s);
    QCOMPARE(e.p(0)->text(), u"Петров"_s);
    QCOMPARE(e.p(1)->text(), u"1234567"_s);
    QCOMPARE(e.p(2)->text(), u"89"_s);
    QCOMPARE(e.p(3)->text(), u"5"_s);
    QCOMPARE(e.purchaseMonth()->currentIndex(), 3);
    QCOMPARE(e.p(4)->text(), u"2007"_s);
    QCOMPARE(e.goodsBox()->currentText(), u"Холодильник"_s);
    QCOMPARE(e.p(5)->text(), u"15000,50"_s);
    QCOMPARE(Env::lines(e.itemList()), (QStringList {u" 1 Холодильник №X1"_s, u" 2 Полка №П-2"_s}));
    QCOMPARE(e.draft().itemLines(), (QStringList {u"Холодильник"_s, u"X1"_s, u"Полка"_s, u"П-2"_s}));
    QCOMPARE(QApplication::focusWidget(), e.p(0));

    // OK on a recorded purchase stores into the one shown, then brings the set-aside one
    // back again.
    e.showPurchase(0);
    e.p(5)->setText(u"2400"_s);
    e.clickOk();
    QVERIFY2(e.messages().shown.isEmpty(), qPrintable(e.messages().last()));
    const auto onDisk = e.purchasesOnDisk(u"00000001.dat"_s);
    QCOMPARE(onDisk.size(), size_t(2));
    QCOMPARE(onDisk[0].sum, u"2400"_s);
    QCOMPARE(onDisk[1].sum, u"990"_s);
    QVERIFY(e.newPurchaseShown());
    QCOMPARE(e.goodsBox()->currentText(), u"Холодильник"_s);
}

void TestPurchase::oddItemLinesShowWholeItems()
{
    Env e;
    // Three item lines make one whole item and a name without a number. Only " 1 Нож №N1" may be
    // listed; the unpaired Вилка is not shown as half an item.
    e.putCard(u"00000002.dat"_s,
              sidorovCard() + record(u"1"_s, 1, u"Набор"_s, u"50"_s, {u"Нож"_s, u"N1"_s, u"Вилка"_s}) +
                  record(u"2"_s, 1, u"Пусто"_s, u"0"_s, {}));
    QVERIFY(e.start());
    QVERIFY(e.openCard(u"00000002.dat"_s));
    e.showPurchase(0);
    QCOMPARE(Env::lines(e.itemList()), QStringList {u" 1 Нож №N1"_s});
    e.showPurchase(1);
    QCOMPARE(e.itemList()->count(), 0);
}

void TestPurchase::recordedCommit_data()
{
    QTest::addColumn<QString>("tovar");
    QTest::addColumn<QString>("summa");
    QTest::addColumn<bool>("rebuilt");
    QTest::newRow("goods renamed") << u"Монитор"_s << u"2500"_s << true;
    QTest::newRow("only the sum") << u"Телевизор"_s << u"2600"_s << false;
}

// Stores a changed recorded purchase. Its list line is rebuilt only when the goods name, and so
// the line's text, has changed; a new sum alone leaves the line and its selection in place.
void TestPurchase::recordedCommit()
{
    QFETCH(QString, tovar);
    QFETCH(QString, summa);
    QFETCH(bool, rebuilt);

    Env e;
    e.putCard(u"00000002.dat"_s, threePurchases());
    QVERIFY(e.start());
    QVERIFY(e.openCard(u"00000002.dat"_s));
    e.fillPurchase(u"Сидоров"_s, u"7654321"_s, u"111"_s, u"Пылесос"_s, u"99"_s);
    e.addItem(u"Пылесос"_s, u"V-9"_s);
    e.showPurchase(0);
    // Marked, since a new line may well be allocated where the removed one was.
    constexpr int kOldLine = Qt::UserRole + 99;
    // The mark lives in the line's own data and disappears with it. Comparing pointers would not
    // do, since a new line can get the address of the old one.
    e.purchaseList()->item(0)->setData(kOldLine, true);
    e.goodsBox()->setEditText(tovar);
    e.p(5)->setText(summa);
    e.p(3)->setText(u"16"_s);
    // Row 1 is the remote control, so the items must end up as the television followed by the
    // cable. Day and items change in both rows of the table, which proves that they are stored
    // whether or not the list line is rebuilt.
    e.itemList()->setCurrentRow(1);
    e.messages().setNextAnswer(true);
    e.trigger(u"DelIzdelie1"_s); // drop the remote control
    e.addItem(u"Кабель"_s, u"C-3"_s);
    e.clickOk();

    QCOMPARE(e.messages().shown.size(), 1); // only the item question
    QCOMPARE(Env::lines(e.purchaseList()), (QStringList {u" 1 "_s + tovar, u" 2 Утюг"_s, u" 3 Чайник"_s}));
    QCOMPARE(!e.purchaseList()->item(0)->data(kOldLine).isValid(), rebuilt);
    // A rebuilt line was removed and inserted, which leaves no line selected; the list
    // must not have moved the selection to a neighbour that Delete would then remove.
    QCOMPARE(e.selectedPurchase(), rebuilt ? -1 : 0);
    const auto onDisk = e.purchasesOnDisk(u"00000002.dat"_s);
    QCOMPARE(onDisk.size(), size_t(3));
    QCOMPARE(onDisk[0].day, u"16"_s);
    QCOMPARE(onDisk[0].goods, tovar);
    QCOMPARE(onDisk[0].sum, summa);
    QCOMPARE(onDisk[0].itemLines(), (QStringList {u"Телевизор"_s, u"A100"_s, u"Кабель"_s, u"C-3"_s}));
    QCOMPARE(onDisk[1].goods, u"Утюг"_s);
    QCOMPARE(onDisk[2].itemLines(), (QStringList {u"Чайник"_s, u"K-1"_s}));
    // Монитор is typed only in the renaming row, so the same flag tells whether the catalogue must
    // have gained it.
    QCOMPARE(e.goods().contains(u"Монитор"_s), rebuilt);
    // Back to the purchase set aside.
    QVERIFY(e.newPurchaseShown());
    QVERIFY(!e.backButton()->isVisible());
    QCOMPARE(e.goodsBox()->currentText(), u"Пылесос"_s);
    QCOMPARE(Env::lines(e.itemList()), QStringList {u" 1 Пылесос №V-9"_s});
}

// The prompt contains the list line as it stands, with its leading blank, hence the two blanks
// before the number. After a deletion the lines are renumbered and the selection keeps its row, or
// moves to the new last line: deleting row 1 of three leaves row 1, deleting row 2 leaves row 1
// too.
void TestPurchase::deletePurchase_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("onDisk");

    QTest::newRow("second of three") << 1 << true << u"Удалить товар  2 Утюг?"_s
                                     << QStringList {u" 1 Телевизор"_s, u" 2 Чайник"_s} << 1
                                     << QStringList {u"Телевизор"_s, u"Чайник"_s};
    QTest::newRow("last of three") << 2 << true << u"Удалить товар  3 Чайник?"_s
                                   << QStringList {u" 1 Телевизор"_s, u" 2 Утюг"_s} << 1
                                   << QStringList {u"Телевизор"_s, u"Утюг"_s};
    QTest::newRow("first of three") << 0 << true << u"Удалить товар  1 Телевизор?"_s
                                    << QStringList {u" 1 Утюг"_s, u" 2 Чайник"_s} << 0
                                    << QStringList {u"Утюг"_s, u"Чайник"_s};
    QTest::newRow("answer No") << 1 << false << u"Удалить товар  2 Утюг?"_s
                               << QStringList {u" 1 Телевизор"_s, u" 2 Утюг"_s, u" 3 Чайник"_s} << 1
                               << QStringList {u"Телевизор"_s, u"Утюг"_s, u"Чайник"_s};
}

void TestPurchase::deletePurchase()
{
    QFETCH(int, row);
    QFETCH(bool, yes);
    QFETCH(QString, prompt);
    QFETCH(QStringList, lines);
    QFETCH(int, selected);
    QFETCH(QStringList, onDisk);

    Env e;
    e.putCard(u"00000002.dat"_s, threePurchases());
    QVERIFY(e.start());
    QVERIFY(e.openCard(u"00000002.dat"_s));
    // Selects the line without opening it, so the panel still shows a new purchase while Delete
    // acts on the list.
    e.purchaseList()->setCurrentRow(row);
    e.purchaseList()->setFocus();
    e.messages().setNextAnswer(yes);
    QTest::keyClick(e.purchaseList(), Qt::Key_Delete);

    QCOMPARE(e.messages().texts(), QStringList {prompt});
    QCOMPARE(e.messages().shown.first().kind, FakeMessages::Shown::Question);
    QCOMPARE(Env::lines(e.purchaseList()), lines);
    QCOMPARE(e.selectedPurchase(), selected);
    QStringList names;
    // The names are read from the file, so a list line removed on screen only would not pass.
    for (const Purchase& t : e.purchasesOnDisk(u"00000002.dat"_s))
        names.append(t.goods);
    QCOMPARE(names, onDisk);
    if (yes && row == 1) {
        // The moved purchase keeps its items, and the list's two lines are all there is.
        QCOMPARE(e.draft().purchaseCount(), 2);
        QCOMPARE(e.draft().purchase(1).itemLines(), (QStringList {u"Чайник"_s, u"K-1"_s}));
        const QByteArray expected = sidorovCard() +
            record(u"15"_s, 5, u"Телевизор"_s, u"2500"_s, {u"Телевизор"_s, u"A100"_s, u"Пульт"_s, u"P-17"_s}) +
            record(u"9"_s, 8, u"Чайник"_s, u"700"_s, {u"Чайник"_s, u"K-1"_s});
        QCOMPARE(e.card(u"00000002.dat"_s), expected);
    }
    if (!yes)
        QCOMPARE(e.card(u"00000002.dat"_s), threePurchases());

    // Down to nothing: the list is empty, nothing selected, the file holds the card only.
    if (yes && row == 2) {
        // Each deletion leaves a line selected for the next one, so no row has to be set: from row
        // 1 the selection goes to row 0 and then to -1. At the end the file must equal the bare
        // card block, with nothing of the purchases left behind.
        for (int i = 0; i < 2; ++i) {
            e.messages().setNextAnswer(true);
            e.trigger(u"DelPokupku1"_s);
        }
        QCOMPARE(e.purchaseList()->count(), 0);
        QCOMPARE(e.selectedPurchase(), -1);
        QCOMPARE(e.card(u"00000002.dat"_s), sidorovCard());
    }
}

void TestPurchase::deleteShownPurchaseRestoresParked()
{
    Env e;
    e.putCard(u"00000002.dat"_s, threePurchases());
    QVERIFY(e.start());
    QVERIFY(e.openCard(u"00000002.dat"_s));
    e.fillPurchase(u"Сидоров"_s, u"7654321"_s, u"111"_s, u"Пылесос"_s, u"99"_s);
    // This both shows and selects the iron, so the deletion hits the purchase in the panel. With
    // nothing left to show, the purchase set aside must come back by itself.
    e.showPurchase(1);
    e.messages().setNextAnswer(true);
    e.trigger(u"DelPokupku1"_s);
    QVERIFY(e.newPurchaseShown());
    QVERIFY(!e.backButton()->isVisible());
    QCOMPARE(e.p(0)->text(), u"Сидоров"_s);
    QCOMPARE(e.goodsBox()->currentText(), u"Пылесос"_s);

    // Deleting a purchase below the one shown leaves the panel alone.
    e.showPurchase(0);
    // Selects Чайник, which has moved up to row 1, while Телевизор stays in the panel. Selecting
    // alone does not show a purchase, so this one can go without touching the panel.
    e.purchaseList()->setCurrentRow(1);
    e.messages().setNextAnswer(true);
    e.trigger(u"DelPokupku1"_s);
    QVERIFY(!e.newPurchaseShown());
    QVERIFY(e.backButton()->isVisible());
    QCOMPARE(e.goodsBox()->currentText(), u"Телевизор"_s);
    // OK still stores into the purchase shown.
    e.p(5)->setText(u"2400"_s);
    e.clickOk();
    QCOMPARE(e.messages().texts().size(), 2); // the two questions
    const auto onDisk = e.purchasesOnDisk(u"00000002.dat"_s);
    QCOMPARE(onDisk.size(), size_t(1));
    QCOMPARE(onDisk[0].goods, u"Телевизор"_s);
    QCOMPARE(onDisk[0].sum, u"2400"_s);
}

// The panel remembers which purchase it shows by its place, and a deletion above moves that place:
// Чайник goes from index 2 to 1. If the panel kept the old place, OK would no longer store into
// Чайник.
void TestPurchase::deleteAboveShownKeepsShownPurchase()
{
    Env e;
    e.putCard(u"00000002.dat"_s, threePurchases());
    QVERIFY(e.start());
    QVERIFY(e.openCard(u"00000002.dat"_s));
    e.showPurchase(2); // Чайник
    // Changed but not yet stored: the deletion must leave the typed 750 in the panel for the OK
    // that follows.
    e.p(5)->setText(u"750"_s);
    e.purchaseList()->setCurrentRow(0);
    e.messages().setNextAnswer(true);
    e.trigger(u"DelPokupku1"_s);
    QVERIFY(!e.newPurchaseShown());
    QCOMPARE(e.goodsBox()->currentText(), u"Чайник"_s);
    // OK stores into Чайник, now the second line.
    e.clickOk();

    const auto onDisk = e.purchasesOnDisk(u"00000002.dat"_s);
    QCOMPARE(onDisk.size(), size_t(2));
    QCOMPARE(onDisk[0].goods, u"Утюг"_s);
    QCOMPARE(onDisk[0].sum, u"990"_s);
    QCOMPARE(onDisk[1].goods, u"Чайник"_s);
    QCOMPARE(onDisk[1].sum, u"750"_s);
    QCOMPARE(Env::lines(e.purchaseList()), (QStringList {u" 1 Утюг"_s, u" 2 Чайник"_s}));
}

// With no line selected, every way to open or delete a purchase must do nothing: no question, no
// pop-up, no change in the panel.
void TestPurchase::listGuardAndPopup()
{
    Env e;
    e.putCard(u"00000002.dat"_s, threePurchases());
    QVERIFY(e.start());
    QVERIFY(e.openCard(u"00000002.dat"_s));
    QListWidget* list = e.purchaseList();
    list->setCurrentRow(-1);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Delete);
    // A right click does not select the line under the pointer, so even a click right on a line
    // opens no pop-up while nothing is selected.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualItemRect(list->item(1)).center());
    // Aims five pixels above the bottom of the list, away from its lines, where a double click
    // must not open anything.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 5));
    e.trigger(u"DelPokupku1"_s);
    QVERIFY(e.messages().shown.isEmpty());
    QVERIFY(!e.find<QMenu>(u"DelPokupku0"_s)->isVisible());
    QVERIFY(e.newPurchaseShown());
    QVERIFY(!e.backButton()->isVisible());
    QCOMPARE(list->count(), 3);

    // A right click elsewhere opens the pop-up for the selected line.
    list->setCurrentRow(0);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualItemRect(list->item(2)).center());
    // The pop-up may need a few rounds of the event loop to appear, so the check is repeated for a
    // while before it fails.
    QTRY_VERIFY(e.find<QMenu>(u"DelPokupku0"_s)->isVisible());
    QCOMPARE(e.selectedPurchase(), 0);
    e.find<QMenu>(u"DelPokupku0"_s)->close();
    e.messages().setNextAnswer(false);
    e.trigger(u"DelPokupku1"_s);
    QCOMPARE(e.messages().last(), u"Удалить товар  1 Телевизор?"_s);
}

// Three ways to have the open card written anew. If the append went only to the file and not into
// the card held by the window, each of them would write the old purchases and drop the new one.
void TestPurchase::appendToOpenCardSurvivesRewrite_data()
{
    QTest::addColumn<int>("path");
    QTest::newRow("Ctrl+S") << 0;
    QTest::newRow("OK on a changed recorded purchase") << 1;
    QTest::newRow("deleting a purchase") << 2;
}

void TestPurchase::appendToOpenCardSurvivesRewrite()
{
    QFETCH(int, path);

    Env e;
    QVERIFY(e.start());
    QVERIFY(e.openCard(u"00000001.dat"_s));
    e.fillPurchase(u"Петров"_s, u"1234567"_s, QString(), u"Пылесос"_s, u"3100"_s);
    e.addItem(u"Пылесос"_s, u"V-9"_s);
    e.clickOk();
    // The open card's list shows the purchase at once; a write of the card keeps it once.
    QCOMPARE(e.purchaseList()->count(), 3);
    QCOMPARE(e.purchaseList()->item(2)->text(), u" 3 Пылесос"_s);
    QCOMPARE(e.purchasesOnDisk(u"00000001.dat"_s).size(), size_t(3));

    // The purchases the file must hold after the rewrite; the deletion takes the first one off
    // this list. Comparing the whole list also catches a purchase written twice.
    QStringList expected {u"Телевизор"_s, u"Утюг"_s, u"Пылесос"_s};
    if (path == 0) {
        e.cardBox(6)->setText(u"4455"_s);
        // The focus goes to the card form first, so that the shortcut is pressed where a clerk
        // editing the card would press it.
        e.cardBox(6)->setFocus();
        QTest::keySequence(e.window(), QKeySequence(Qt::CTRL | Qt::Key_S));
    } else if (path == 1) {
        e.showPurchase(1);
        e.p(5)->setText(u"1000"_s);
        e.clickOk();
    } else {
        e.purchaseList()->setCurrentRow(0);
        e.messages().setNextAnswer(true);
        e.trigger(u"DelPokupku1"_s);
        expected.removeFirst();
    }
    QStringList names;
    const auto onDisk = e.purchasesOnDisk(u"00000001.dat"_s);
    for (const Purchase& t : onDisk)
        names.append(t.goods);
    QCOMPARE(names, expected);
    QCOMPARE(onDisk.back().itemLines(), (QStringList {u"Пылесос"_s, u"V-9"_s}));
    if (path == 0)
        QCOMPARE(CardFile::decode(e.card(u"00000001.dat"_s)).card.workPhone, u"4455"_s);
    if (path == 1)
        QCOMPARE(onDisk[1].sum, u"1000"_s);
    QCOMPARE(e.purchaseList()->count(), expected.size());
}

void TestPurchase::appendToCardWithoutFinalLineEnd()
{
    // A card file whose last line lost its CR LF: the purchase starts on a line of its own,
    // reads back as a purchase, and a save of the open card keeps it.
    Env e;
    // Takes off only the last two bytes, CR and LF; the text of the last line stays whole.
    const QByteArray torn = testData(u"records/card_petrov.dat"_s).chopped(2);
    e.putCard(u"00000001.dat"_s, torn);
    QVERIFY(e.start());
    QVERIFY(e.openCard(u"00000001.dat"_s));
    e.fillPurchase(u"Петров"_s, u"1234567"_s, QString(), u"Пылесос"_s, u"3100"_s);
    e.clickOk();
    // The missing line end must be supplied before the first new line. Otherwise the day of the
    // new purchase would be joined to the old last line, and neither record would read back
    // properly.
    QCOMPARE(e.card(u"00000001.dat"_s).left(torn.size() + 2), torn + "\r\n");
    auto onDisk = e.purchasesOnDisk(u"00000001.dat"_s);
    QCOMPARE(onDisk.size(), size_t(3));
    QCOMPARE(onDisk[1].sum, u"990"_s);
    QCOMPARE(onDisk[2].goods, u"Пылесос"_s);

    // The save writes the card from what the window holds, so a third purchase in the file
    // afterwards shows that the append reached the open card too.
    e.save();
    QCOMPARE(e.messages().texts(), QStringList());
    onDisk = e.purchasesOnDisk(u"00000001.dat"_s);
    QCOMPARE(onDisk.size(), size_t(3));
    QCOMPARE(onDisk[2].goods, u"Пылесос"_s);
}

// Checks a very long purchase: 20000 items make 40000 item lines, more than the 32767 that a
// signed 16-bit number can hold.
void TestPurchase::twentyThousandItems()
{
    constexpr int kItems = 20000;
    Env e;
    QVERIFY(e.start());
    const qint64 before = e.card(u"00000001.dat"_s).size();
    e.fillPurchase(u"Петров"_s, u"1234567"_s, QString(), u"Болты"_s, u"1"_s);
    for (int i = 0; i < kItems; ++i)
        e.addItem(u"Болт"_s, QString::number(i));
    QCOMPARE(e.itemList()->count(), kItems);
    // List lines are numbered from 1 and the item numbers typed here run from 0, so the last line
    // pairs 20000 with 19999.
    QCOMPARE(e.itemList()->item(kItems - 1)->text(), u" 20000 Болт №19999"_s);
    e.clickOk();
    QVERIFY(e.messages().shown.isEmpty());

    const QByteArray bytes = e.card(u"00000001.dat"_s);
    // Looks only at what was added after the old end of the file: day 2, March as index 2, the
    // year, goods, sum, and the count of lines, not of items.
    QVERIFY(bytes.mid(before).startsWith(cp1251Lines({u"2"_s, u" 2 "_s, u"2006"_s, u"Болты"_s, u"1"_s, u" 40000 "_s})));
    QVERIFY(bytes.endsWith(cp1251Lines({u"Болт"_s, u"19999"_s})));
    const auto onDisk = e.purchasesOnDisk(u"00000001.dat"_s);
    QCOMPARE(onDisk.back().itemLineCount(), 2 * kItems);
    QCOMPARE(onDisk.back().itemLine(2 * 16384 + 1), u"16384"_s);
}

// Creates the QApplication that the widgets need and runs the slots. The generated code is
// included after it because the Q_OBJECT class is defined in a source file, not in a header, and
// that code needs the full class definition above it.
QTEST_MAIN(TestPurchase)
#include "test_purchase.moc"

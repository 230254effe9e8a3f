/*
 * Drives the main window by its keys and checks what returns, exchanges and repairs leave in the
 * card files, the lists, the status texts and the messages. A test puts encoded cards into the
 * fixture, starts the window, and reaches an item either by searching for its serial number or by
 * selecting it on its card. It then prepares the answer to the dialog, presses the shortcut, and
 * compares the card's bytes with the old ones plus the lines expected. The fixture's clock and its
 * fake messages stand in for the day and the clerk, so they must be set before the key that needs
 * them.
 */
#include "after_sale_record.h"
#include "after_sale_texts.h"
#include "card_format.h"
#include "card_lock.h"
#include "main_window.h"
#include "test_files.h"
#include "test_keys.h"
#include "when_modal.h"
#include "window_fixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using AfterSale::Kind;
using AfterSale::Record;

namespace {

// The double sale and second return questions name this buyer in the dative, as "Петрову И. С.",
// so a change here has to be followed there.
const CardFields kBuyer {u"Петров"_s, u"Иван"_s, u"Сергеевич"_s, u"1234567"_s, QString(), u"7"_s, 2, u"1970"_s};

// Makes a record for SN123 in 2025, to go with sale(). Tests built on soldCard() set the year to
// 2006 themselves, or the record would lie years after the fixture's today.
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

// Counted from 0 in the model of the results, so a column added before it moves this number.
constexpr int kWarrantyColumn = 6;

// Sold on 20.02.2006; the fixture's today is 02.03.2006.
QByteArray soldCard()
{
    // The stored month counts from 0, so 1 is February here and the " 2 " in the expected records
    // is March.
    return CardFile::encodeCard(kBuyer,
                                {{u"20"_s, 1, u"2006"_s, u"Телевизор"_s, u"2500"_s, {u"Телевизор"_s, u"SN123"_s}}});
}

// The expected records are spelled out line by line: day, month, year, goods, sum, number of item
// lines, then those lines. The month and the count have a blank on either side. Comparing with
// literal lines checks the file format itself, not just that writing agrees with reading.
QByteArray recordBytes(const QStringList& lines)
{
    return cp1251Lines(lines);
}

QTableView* results(const WindowFixture& run)
{
    return run.find<QTableView>(u"SearchResults"_s);
}

// Ctrl+F, the query typed, Down into the results.
void search(const WindowFixture& run, const QString& text)
{
    run.window()->activateWindow();
    QTRY_VERIFY(run.window()->isActiveWindow());
    // The key goes to whatever has the focus, as a clerk's would; with no focus widget the window
    // takes it.
    QWidget* at = QApplication::focusWidget();
    QTest::keyClick(at ? at : run.window(), Qt::Key_F, Qt::ControlModifier);
    auto* box = run.find<QLineEdit>(u"SearchQuery"_s);
    QTRY_VERIFY(box->hasFocus());
    // A test may search more than once, so the earlier query is cleared first, or the new text
    // would be added to it.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    typeText(box, text);
    QTest::keyClick(box, Qt::Key_Down);
    // The focus must have reached the results before this returns, as the tests send the next
    // shortcut to that table.
    QTRY_VERIFY(results(run)->hasFocus());
}

// Gives one text for each row in the order shown. A serial with a later record has several rows,
// since both the sale and the record hold it.
QStringList warrantyColumn(const WindowFixture& run)
{
    const QAbstractItemModel* m = results(run)->model();
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, kWarrantyColumn).data().toString();
    return out;
}

// The dialog's value box typed, or left as it came when `typed` is null; Enter.
struct Answered
{
    // Stays false when the dialog did not open, which is how the tests tell a refusal before the
    // dialog from one after it.
    bool ran = false;
    QString item;
    QString date;
    QString value;
};
// Call it before press(), so that the handler is already waiting when the key opens the dialog.
// The handler keeps the pointer, so the Answered has to live until the dialog has closed.
void answer(Answered* seen, const QString& typed)
{
    whenModal(
        u"AfterSaleDialog"_s,
        [seen, typed](QDialog* d) {
            seen->item = d->findChild<QLabel*>(u"AfterSaleItem"_s)->text();
            seen->date = d->findChild<QDateEdit*>(u"AfterSaleDate"_s)->text();
            auto* value = d->findChild<QLineEdit*>(u"AfterSaleValue"_s);
            // The value box is looked for and not taken for granted; without one, value stays
            // empty.
            if (value)
                seen->value = value->text();
            // Typing goes to the widget with the focus and not to the box found by name. The
            // dialog must therefore open with the cursor where the clerk is to type.
            QWidget* at = QApplication::focusWidget();
            // Null and empty differ here: null accepts what the dialog offers, while an empty text
            // that is not null would clear the box.
            if (!typed.isNull()) {
                QTest::keyClick(at, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(at, Qt::Key_Backspace);
                typeText(at, typed);
            }
            QTest::keyClick(at, Qt::Key_Return);
        },
        &seen->ran);
}

void press(QWidget* at, Qt::Key key)
{
    QTest::keyClick(at, key, Qt::ControlModifier | Qt::ShiftModifier);
}

// The card's first purchase on the panel, its first item selected, as the clerk gets there.
void selectSoldItem(const WindowFixture& run)
{
    // The steps depend on each other: the item list shows the items of the purchase on the panel,
    // so the purchase has to be shown before an item can be selected.
    QVERIFY(run.openCard(u"00000001.dat"_s));
    run.showPurchase(0);
    WindowFixture::select(run.itemList(), 0);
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
        // The records go in as ordinary purchases behind the sale. The handback is dated before
        // the return, and the list is expected in the stored order, numbered from 1.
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
        // Saving with nothing changed is the stricter half: the bytes must be the same, not merely
        // decode to the same card.
        e.save();
        QCOMPARE(e.card(u"00000001.dat"_s), bytes);
        // A change of the card writes the records as they were.
        WindowFixture::retype(e.cardBox(6), u"55"_s);
        e.save();
        CardFields changed = kBuyer;
        changed.workPhone = u"55"_s;
        // Only the work phone differs in the expected card. The purchases are taken from the
        // original bytes, so a record rewritten in another form on saving would show up here.
        QCOMPARE(e.card(u"00000001.dat"_s), CardFile::encodeCard(changed, CardFile::decode(bytes).purchases));
        QCOMPARE(e.messages().texts(), QStringList());
    }

    // From the found item: the refund asked, the sale's sum offered, the record appended
    // and the status shown at once.
    void returnFromTheSearch()
    {
        WindowFixture e;
        e.putCard(u"00000001.dat"_s, soldCard());
        QVERIFY(e.start());
        search(e, u"SN123"_s);
        // From 20.02.2006 to 02.03.2006 is 10 days, and with 4 left the term for an exchange ends
        // on 06.03.2006.
        QCOMPARE(warrantyColumn(e), QStringList {u"обмен ещё 4 дн."_s});
        Answered seen;
        // The null text leaves the box alone, so the refund written below is the 2500 the dialog
        // offered from the sale.
        answer(&seen, QString());
        press(results(e), Qt::Key_R);
        QVERIFY(seen.ran);
        QCOMPARE(seen.item, u"Телевизор SN123, продано 20.02.2006"_s);
        QCOMPARE(seen.date, u"02.03.2006"_s);
        QCOMPARE(seen.value, u"2500"_s);
        // The old bytes must stand untouched in front: a record is added at the end and the sale
        // is not marked. The lines read 2 March 2006, the refund below zero, and two item lines.
        QCOMPARE(e.card(u"00000001.dat"_s),
                 soldCard() +
                     recordBytes({u"2"_s, u" 2 "_s, u"2006"_s, u"¤Возврат¤"_s, u"-2500"_s, u" 2 "_s, u"Телевизор"_s,
                                  u"SN123"_s}));
        // Both rows, the sale and the new return, tell the item's present state. The search is not
        // repeated, so the results must have refreshed by themselves.
        QCOMPARE(warrantyColumn(e), (QStringList {u"возвращён 02.03.2006"_s, u"возвращён 02.03.2006"_s}));
        QCOMPARE(e.messages().texts(), QStringList());
    }

    void heldByAnotherTill_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("the clerk knows that till is off") << true;
        QTest::newRow("the clerk waits") << false;
    }

    // A card another till has held for an hour: that till may only be slow, so the lock is
    // not taken by its age; the clerk is asked, and the record written only on Yes.
    void heldByAnotherTill()
    {
        QFETCH(bool, yes);
        WindowFixture e;
        e.putCard(u"00000001.dat"_s, soldCard());
        QVERIFY(e.start());
        // The lock below is not going to be released by its owner, so the wait is cut to 50 ms to
        // reach the question quickly.
        e.shop().cardStore().setLockWaitMs(50);
        // The path comes from CardLock itself, so the test puts the lock exactly where the store
        // will look for it.
        const QString lockPath = CardLock::lockPath(e.cardPath(u"00000001.dat"_s));
        const QByteArray lock = QByteArray("tallyroll-lock 1\nhost КАССА-2/0123456789abcdef\nboot 1-2-3\npid 4242\n"
                                           "start 1\nnonce 1f\ninstallation fedcba9876543210fedcba9876543210\n");
        QVERIFY(writeBytes(lockPath, lock));
        {
            // The time is set back after the lock is written, since writing would make it fresh
            // again. The inner block closes the file before the window has to deal with it.
            QFile file(lockPath);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        search(e, u"SN123"_s);
        // The answer is queued before the key, because the question comes up while the key press
        // is still being handled.
        e.messages().setNextAnswer(yes);
        Answered seen;
        answer(&seen, QString());
        press(results(e), Qt::Key_R);
        // The dialog runs whichever answer is given: the refund is asked first, and the lock
        // matters only when the record is to be written.
        QVERIFY(seen.ran);
        QCOMPARE(e.messages().texts().size(), 1);
        QVERIFY(e.messages().texts().first().startsWith(u"Карточка занята на кассе КАССА-2 с "_s));
        if (yes) {
            QCOMPARE(e.card(u"00000001.dat"_s),
                     soldCard() +
                         recordBytes({u"2"_s, u" 2 "_s, u"2006"_s, u"¤Возврат¤"_s, u"-2500"_s, u" 2 "_s, u"Телевизор"_s,
                                      u"SN123"_s}));
            // After Yes the other till's lock is gone, and the one taken for writing has been
            // released as well.
            QVERIFY(!QFile::exists(lockPath));
        } else {
            QCOMPARE(e.card(u"00000001.dat"_s), soldCard());
            // After No the lock must be the same byte for byte, as it still belongs to the other
            // till.
            QCOMPARE(readBytes(lockPath), lock);
        }
    }

    // From the item selected on the card: the fault asked; the card's list shows the
    // record; the handback counts the days in repair into the warranty.
    void repairFromTheCard()
    {
        WindowFixture e;
        e.putCard(u"00000001.dat"_s, soldCard());
        QVERIFY(e.start());
        selectSoldItem(e);
        Answered seen;
        answer(&seen, u"нет звука"_s);
        press(e.itemList(), Qt::Key_M);
        QVERIFY(seen.ran);
        // Unlike the refund, a fault has nothing to be offered from, so its box comes up empty.
        QCOMPARE(seen.value, QString());
        // The intake is stored with the sum 0 and its fault after the mark. These bytes are kept
        // as the base for the handback, which must be added behind them.
        const QByteArray taken = soldCard() +
            recordBytes({u"2"_s, u" 2 "_s, u"2006"_s, u"¤Приём в ремонт¤ нет звука"_s, u"0"_s, u" 2 "_s, u"Телевизор"_s,
                         u"SN123"_s});
        QCOMPARE(e.card(u"00000001.dat"_s), taken);
        QCOMPARE(WindowFixture::lines(e.purchaseList()),
                 (QStringList {u" 1 Телевизор"_s, u" 2 Приём в ремонт: Телевизор SN123"_s}));

        // Moving the clock 14 days on gives the repair a length: 2 to 16 March. It must be done
        // before the search, which works out the status for the current day.
        e.fakes.clock.day = QDate(2006, 3, 16);
        search(e, u"SN123"_s);
        QCOMPARE(warrantyColumn(e),
                 (QStringList {u"в ремонте с 02.03.2006 (14 дн.)"_s, u"в ремонте с 02.03.2006 (14 дн.)"_s}));
        // Escape leaves the results, and the window is made active again before the card is opened
        // a second time.
        QTest::keyClick(results(e), Qt::Key_Escape);

        e.window()->activateWindow();
        QTRY_VERIFY(e.window()->isActiveWindow());
        selectSoldItem(e);
        Answered back;
        answer(&back, QString());
        press(e.itemList(), Qt::Key_B);
        QVERIFY(back.ran);
        // The date offered follows the moved clock and not the day the window was started.
        QCOMPARE(back.date, u"16.03.2006"_s);
        QCOMPARE(e.card(u"00000001.dat"_s),
                 taken +
                     recordBytes({u"16"_s, u" 2 "_s, u"2006"_s, u"¤Выдача из ремонта¤"_s, u"0"_s, u" 2 "_s,
                                  u"Телевизор"_s, u"SN123"_s}));
        // 12 months from 20.02.2006 and 14 days in repair.
        search(e, u"SN123"_s);
        // That is 20.02.2007 moved to 06.03.2007, which lies 355 days after 16.03.2006. Only the
        // first row is looked at, and value(0) gives an empty text and a plain failure if there
        // are no rows.
        QCOMPARE(warrantyColumn(e).value(0), u"до 06.03.2007 (ещё 355 дн.)"_s);
        QCOMPARE(e.messages().texts(), QStringList());
    }

    // The item given instead is found by its own serial number, its warranty from the day
    // of the exchange.
    void exchangeFromTheSearch()
    {
        WindowFixture e;
        e.putCard(u"00000001.dat"_s, soldCard());
        QVERIFY(e.start());
        search(e, u"SN123"_s);
        Answered seen;
        // The dialog asks only for the new serial. The name of the item given is taken over from
        // the one handed back, as the expected lines show.
        answer(&seen, u"SN777"_s);
        press(results(e), Qt::Key_E);
        QVERIFY(seen.ran);
        QCOMPARE(e.card(u"00000001.dat"_s),
                 soldCard() +
                     recordBytes({u"2"_s, u" 2 "_s, u"2006"_s, u"¤Обмен¤"_s, u"0"_s, u" 4 "_s, u"Телевизор"_s,
                                  u"SN123"_s, u"Телевизор"_s, u"SN777"_s}));
        // On this day the exchange is 18 days old. SN777 has 12 months from 02.03.2006, so 347
        // days are left, and the sale of 20.02.2006 no longer counts for it.
        e.fakes.clock.day = QDate(2006, 3, 20);
        search(e, u"SN777"_s);
        QCOMPARE(warrantyColumn(e), QStringList {u"до 02.03.2007 (ещё 347 дн.)"_s});
        search(e, u"SN123"_s);
        QCOMPARE(warrantyColumn(e).value(0), u"обменян 02.03.2006"_s);
    }

    // What cannot be recorded is said, and nothing is written.
    void refused_data()
    {
        QTest::addColumn<bool>("fromSearch");
        QTest::addColumn<int>("key");
        // A null text here means that no dialog may open at all; the other rows type their text
        // into it.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // The item is refused by its state before the dialog opens, since SN123 was never taken
        // in.
        QTest::newRow("handback of an item not in repair")
            << true << int(Qt::Key_B) << QString() << u"Изделие SN123 не в ремонте."_s;
        // The dialog does open for this row and the next. A refund of 0 and a serial of one blank
        // are typed, and both amount to nothing entered.
        QTest::newRow("no refund") << true << int(Qt::Key_R) << u"0"_s << msg(AfterSaleTexts::kNoRefund);
        QTest::newRow("no new serial") << true << int(Qt::Key_E) << u" "_s << msg(AfterSaleTexts::kNoNewSerial);
        QTest::newRow("no item selected on the card")
            << false << int(Qt::Key_R) << QString() << msg(AfterSaleTexts::kNoItem);
    }
    void refused()
    {
        QFETCH(bool, fromSearch);
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        WindowFixture e;
        e.putCard(u"00000001.dat"_s, soldCard());
        QVERIFY(e.start());
        // Only what passes the first checks asks anything.
        Answered seen;
        if (fromSearch)
            search(e, u"SN123"_s);
        else
            QVERIFY(e.openCard(u"00000001.dat"_s));
        if (!typed.isNull())
            answer(&seen, typed);
        // From the card the key is pressed in its first box, with no item selected in the list.
        // The cast gives both choices one pointer type.
        press(fromSearch ? static_cast<QWidget*>(results(e)) : e.cardBox(0), static_cast<Qt::Key>(key));
        QTRY_COMPARE(e.messages().texts(), QStringList {message});
        // The dialog must have run exactly in the rows that typed something, which ties each
        // message to the right stage of the checks.
        QCOMPARE(seen.ran, !typed.isNull());
        QCOMPARE(e.card(u"00000001.dat"_s), soldCard());
    }

    // The item selected on the card shows its status, from the index, and follows a record
    // made for it.
    void statusOnTheCard()
    {
        WindowFixture e;
        e.putCard(u"00000001.dat"_s, soldCard());
        QVERIFY(e.start());
        auto* status = e.find<QLabel>(u"ItemWarranty"_s);
        // With nothing selected there is no item to speak of, so the label is hidden and not just
        // empty.
        QVERIFY(status->isHidden());
        selectSoldItem(e);
        QCOMPARE(status->text(), u"Гарантия: обмен ещё 4 дн."_s);
        // The label has room for the nearest term only, while the tooltip adds the warranty behind
        // it: 20.02.2007 is 355 days from 02.03.2006.
        QCOMPARE(status->toolTip(), u"обмен ещё 4 дн.; до 20.02.2007 (ещё 355 дн.)"_s);
        QVERIFY(!status->isHidden());
        Answered seen;
        // A refund other than the 2500 offered, so that the last check can tell the clerk's figure
        // from the sale's.
        answer(&seen, u"2000"_s);
        press(e.itemList(), Qt::Key_R);
        QVERIFY(seen.ran);
        // The item is not selected again before this, so the label has to follow the new record by
        // itself.
        QCOMPARE(status->text(), u"Гарантия: возвращён 02.03.2006"_s);
        // The record itself, selected, tells the same.
        QCOMPARE(WindowFixture::lines(e.purchaseList()).value(1), u" 2 Возврат: Телевизор SN123"_s);
        // Purchase 1 is the return just made. Its item line holds the same serial, which leads to
        // the same state as the sale.
        e.showPurchase(1);
        WindowFixture::select(e.itemList(), 0);
        QCOMPARE(status->text(), u"Гарантия: возвращён 02.03.2006"_s);
        // Back to the new purchase: no item of the card is selected.
        QTest::keyClick(e.itemList(), Qt::Key_Escape);
        e.trigger(u"EditNewPokupka"_s);
        QTRY_VERIFY(status->isHidden());
        // Only the end of the card is compared: the mark, the typed 2000 as -2000, and the two
        // item lines.
        QVERIFY(e.card(u"00000001.dat"_s)
                    .endsWith(cp1251Lines({u"¤Возврат¤"_s, u"-2000"_s, u" 2 "_s, u"Телевизор"_s, u"SN123"_s})));
    }

    // A serial number with a buyer now is sold again only when the clerk says so, and the
    // question names the sale; No leaves the panel as typed and the cards as they were.
    void doubleSale_data()
    {
        QTest::addColumn<QStringList>("serials");
        QTest::addColumn<bool>("returnedFirst");
        QTest::addColumn<QStringList>("questions");
        QTest::newRow("sold and with the buyer")
            << QStringList {u"SN123"_s} << false
            << QStringList {u"Изделие SN123 продано 20.02.2006 Петрову И. С. Всё равно записать?"_s};
        // The blank and the lower case do not hide the sale, and the question shows the serial as
        // SN123 and not as typed.
        QTest::newRow("typed in another case") << QStringList {u"sn123 "_s} << false
                                               << QStringList {u"Изделие SN123 продано 20.02.2006 Петрову И. С. Всё "
                                                               u"равно записать?"_s};
        QTest::newRow("returned, so free to sell") << QStringList {u"SN123"_s} << true << QStringList();
        // Neither SN9 was sold before; they clash with each other. Two equal serials bring one
        // question, not one for each line.
        QTest::newRow("typed twice in the purchase")
            << QStringList {u"SN9"_s, u"SN9"_s} << false
            << QStringList {u"Изделие SN9 дважды в этой покупке. Всё равно записать?"_s};
        QTest::newRow("never sold") << QStringList {u"SN9"_s} << false << QStringList();
    }
    void doubleSale()
    {
        QFETCH(QStringList, serials);
        QFETCH(bool, returnedFirst);
        QFETCH(QStringList, questions);
        // Both answers are tried on a fresh fixture, since a Yes changes the cards. Rows without a
        // question must come out the same both times.
        for (const bool yes : {false, true}) {
            WindowFixture e;
            QByteArray sold = soldCard();
            if (returnedFirst) {
                // The return is dated 1 March 2006, one day before the fixture's today, and added
                // behind the sale on the same card.
                Record back = record(Kind::Return, u"1"_s, 2);
                back.year = u"2006"_s;
                back.refund = u"-2500"_s;
                sold += CardFile::encodePurchase(AfterSale::write(back));
            }
            e.putCard(u"00000001.dat"_s, sold);
            // The purchase is for a second buyer whose card is empty. The earlier sale is
            // therefore on another card than the one being written, and the check has to look
            // across cards.
            const CardFields other {u"Сидорова"_s, u"Анна"_s, u"Викторовна"_s, u"7654321"_s, QString(),
                                    u"1"_s,        0,         u"1980"_s};
            const QByteArray hers = CardFile::encodeCard(other, {});
            e.putCard(u"00000002.dat"_s, hers);
            QVERIFY(e.start());
            e.fillPurchase(u"Сидорова"_s, u"7654321"_s, QString(), u"Телевизор"_s, u"2500"_s);
            for (const QString& serial : serials)
                e.addItem(u"Телевизор"_s, serial);
            // One answer is queued for each question expected, before the OK that brings them up.
            for (qsizetype i = 0; i < questions.size(); ++i)
                e.messages().setNextAnswer(yes);
            e.clickOk();
            QCOMPARE(e.messages().texts(), questions);
            // The kind is checked too: a plain notice with the same words would give the clerk no
            // way to refuse.
            for (const auto& shown : e.messages().shown)
                QCOMPARE(shown.kind, FakeMessages::Shown::Question);
            // Selling the item again changes nothing on the first buyer's card, whichever answer
            // is given.
            QCOMPARE(e.card(u"00000001.dat"_s), sold);
            // With no question to ask the purchase goes through at once; otherwise only a Yes lets
            // it through.
            const bool written = yes || questions.isEmpty();
            QCOMPARE(e.card(u"00000002.dat"_s) != hers, written);
            // Unrecorded, the purchase stays on the panel to be mended.
            QCOMPARE(WindowFixture::lines(e.itemList()).size(), written ? 0 : serials.size());
        }
    }

    // A second return asks, naming the sale and the first return.
    void returnedTwice()
    {
        for (const bool yes : {false, true}) {
            WindowFixture e;
            // This return is already on the card before the window starts, so the key below asks
            // for the second one.
            Record back = record(Kind::Return, u"1"_s, 2);
            back.year = u"2006"_s;
            back.refund = u"-2500"_s;
            const QByteArray returned = soldCard() + CardFile::encodePurchase(AfterSale::write(back));
            e.putCard(u"00000001.dat"_s, returned);
            QVERIFY(e.start());
            search(e, u"SN123"_s);
            e.messages().setNextAnswer(yes);
            Answered seen;
            // Here the question comes before the dialog, unlike the one about a held card. After
            // No no dialog follows, so an answer is prepared only for Yes.
            if (yes)
                answer(&seen, QString());
            press(results(e), Qt::Key_R);
            QCOMPARE(e.messages().texts(),
                     QStringList {u"Изделие SN123 продано 20.02.2006 Петрову И. С. и возвращено 01.03.2006. Всё равно "
                                  u"записать?"_s});
            QCOMPARE(seen.ran, yes);
            // The card may grow only after a Yes. The size is enough here, as
            // returnFromTheSearch() already compares the bytes of a return.
            QCOMPARE(e.card(u"00000001.dat"_s).size() > returned.size(), yes);
        }
    }

    // The keys are in Правка for the clerk to see.
    void menuShowsTheKeys()
    {
        WindowFixture e;
        QVERIFY(e.start());
        // These are the same four combinations that press() sends in the tests above, so a changed
        // shortcut shows here by name and not just as a dialog that did not open.
        QCOMPARE(e.action(u"EditReturn"_s)->shortcut(), QKeySequence(u"Ctrl+Shift+R"_s));
        QCOMPARE(e.action(u"EditExchange"_s)->shortcut(), QKeySequence(u"Ctrl+Shift+E"_s));
        QCOMPARE(e.action(u"EditRepairIn"_s)->shortcut(), QKeySequence(u"Ctrl+Shift+M"_s));
        QCOMPARE(e.action(u"EditRepairOut"_s)->shortcut(), QKeySequence(u"Ctrl+Shift+B"_s));
        QCOMPARE(e.action(u"EditReturn"_s)->text(), u"&Возврат…"_s);
    }
};

// Real widgets need a full QApplication, which this macro sets up before running the tests.
QTEST_MAIN(TestAfterSaleWindow)
#include "test_after_sale_window.moc"

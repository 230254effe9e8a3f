/*
 * Plays a clerk's first day at the keyboard: finding or making a buyer's card, recording
 * purchases, editing digit boxes, answering questions about unsaved work and using the menus. Day
 * puts two cards in place before start(), and tests compare the files, boxes and messages with
 * that known state. A dialog or question blocks the action that raises it, so its answer is
 * prepared first, through answerOffer() or setNextAnswer(). Most checks come in pairs: what the
 * window shows, and what the card file holds.
 */
#include "card_format.h"
#include "main_window.h"
#include "when_modal.h"
#include "window_fixture.h"
#include "window_texts.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Алексеева with both phones as 00000001.dat and Петров as 00000002.dat.
QByteArray alexeevaCard()
{
    // In the file the phones come before the birth day, month and year. The card's boxes run
    // differently: 0 to 2 are the names, 3 the day, 4 the year, 5 and 6 the home and work phones,
    // with the month in a separate list.
    return cp1251Lines(
        {u"Алексеева"_s, u"Елена"_s, u"Владимировна"_s, u"1725311"_s, u"1112233"_s, u"3"_s, u" 4 "_s, u"1980"_s});
}

struct Day : WindowFixture
{
    // Tests count from these two files: a cardCount() of 2 means no card was made, 3 means one
    // was.
    Day()
    {
        putCard(u"00000001.dat"_s, alexeevaCard());
        putCard(u"00000002.dat"_s, testData(u"records/card_petrov.dat"_s));
    }
    QLineEdit* p(int i) const { return purchaseBox(i); }
    // A purchase typed key by key on the panel, then Enter on OK.
    void typePurchase(const QString& surname,
                      const QString& home,
                      const QString& work,
                      const QString& goods = u"Утюг"_s) const
    {
        // In the order of panel boxes 0 to 2. An empty phone types nothing and leaves its box
        // empty.
        const QString boxes[] = {surname, home, work};
        for (int i = 0; i < 3; ++i) {
            p(i)->setFocus(Qt::TabFocusReason);
            typeText(p(i), boxes[i]);
        }
        goodsEdit()->setFocus(Qt::TabFocusReason);
        typeText(goodsEdit(), goods);
        p(5)->setFocus(Qt::TabFocusReason);
        // The sum is always 990 and no items are entered, so a recorded purchase ends the card
        // with the goods, "990" and " 0 ", the number of item lines that follow.
        typeText(p(5), u"990"_s);
        pressOk();
    }
    void pressOk() const
    {
        // Kept apart from typePurchase() so that a test can press OK again on a purchase still
        // standing on the panel.
        okButton()->setFocus(Qt::TabFocusReason);
        enter(okButton());
    }
    int cardCount() const { return int(QDir(path(u"Baza"_s)).entryList({u"*.dat"_s}, QDir::Files).size()); }
};

// What the similar-buyers dialog offered, and the key pressed in it.
struct Offer
{
    // The heading is at index 0 and the offered buyers start at index 1.
    QStringList lines;
    // Stays false if the dialog never came up, which is how a test proves that nothing was asked.
    bool ran = false;
};

// Only prepares the answer, so it has to be called before the action that opens the dialog. The
// handler keeps a reference to offer, which must therefore outlive that action; key and line are
// copied.
void answerOffer(Offer& offer, Qt::Key key, int line = 0)
{
    whenModal(
        u"SimilarBuyers"_s,
        [&offer, key, line](QDialog* dialog) {
            auto* list = dialog->findChild<QListWidget*>(u"SimilarList"_s);
            for (int i = 0; i < list->count(); ++i)
                offer.lines << list->item(i)->text();
            offer.lines.prepend(dialog->findChild<QLabel*>(u"SimilarHeading"_s)->text());
            // Each Down moves one buyer further; with the default of 0 the selection stays as the
            // dialog set it.
            for (int i = 0; i < line; ++i)
                QTest::keyClick(list, Qt::Key_Down);
            // Sent to whatever has the focus, not to a chosen button, so the test also depends on
            // the dialog opening with its focus in a useful place.
            QTest::keyClick(QApplication::focusWidget(), key);
        },
        &offer.ran);
}

} // namespace

class TestFirstDay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingPhoneOffersKnownBuyer_data();
    void missingPhoneOffersKnownBuyer();
    void declinedOfferPreparesNewCard();
    void secondCardIsAskedFor_data();
    void secondCardIsAskedFor();
    void purchaseForBuyerOnScreen();
    void editingKeysInDigitBoxes_data();
    void editingKeysInDigitBoxes();
    void purchaseShowsOnOpenCard_data();
    void purchaseShowsOnOpenCard();
    void editedCardIsAskedFor_data();
    void editedCardIsAskedFor();
    void unrecordedPurchaseIsAskedFor_data();
    void unrecordedPurchaseIsAskedFor();
    void menusFromTheKeyboard();
};

// Her card has home phone 1725311 and work phone 1112233. Each row gives only one of them, and the
// last gives the home number in the work box, so a phone has to be compared with both of hers.
void TestFirstDay::missingPhoneOffersKnownBuyer_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("work");
    QTest::newRow("work phone left empty") << u"1725311"_s << QString();
    QTest::newRow("home phone left empty") << QString() << u"1112233"_s;
    QTest::newRow("home phone typed in the work box") << QString() << u"1725311"_s;
}

// Enter accepts the offered buyer. The offer must show both phones from her card although only one
// was typed, and the purchase then goes to that card.
void TestFirstDay::missingPhoneOffersKnownBuyer()
{
    QFETCH(QString, home);
    QFETCH(QString, work);
    Day d;
    QVERIFY(d.start());
    Offer offer;
    answerOffer(offer, Qt::Key_Return);
    d.typePurchase(u"Алексеева"_s, home, work);
    QVERIFY(offer.ran);
    QCOMPARE(offer.lines,
             (QStringList {u"Найдены похожие покупатели:"_s,
                           u"Алексеева Елена Владимировна, тел. дом. 1725311, тел. раб. 1112233"_s}));
    // Recorded on her card; no second card, no message.
    QVERIFY(d.card(u"00000001.dat"_s).endsWith(cp1251Lines({u"Утюг"_s, u"990"_s, u" 0 "_s})));
    QCOMPARE(d.cardCount(), 2);
    QVERIFY(d.messages().shown.isEmpty());
    // An emptied panel is the sign that the purchase was taken.
    QVERIFY(d.p(0)->text().isEmpty());
}

// Esc refuses the known buyer, so the purchase waits while a new card is made for her namesake.
// After that card is saved, OK records the waiting purchase on it, and the first card keeps its
// bytes throughout.
void TestFirstDay::declinedOfferPreparesNewCard()
{
    Day d;
    QVERIFY(d.start());
    const QByteArray before = d.card(u"00000001.dat"_s);
    Offer offer;
    answerOffer(offer, Qt::Key_Escape);
    d.typePurchase(u"Алексеева"_s, u"1725311"_s, QString());
    QVERIFY(offer.ran);
    QCOMPARE(d.card(u"00000001.dat"_s), before);
    // A new buyer is news, not a fault.
    QCOMPARE(d.messages().texts(),
             QStringList {u"Покупатель Алексеева не найден.\r\nЗаполните учётную карточку и сохраните её."_s});
    QCOMPARE(d.messages().shown.first().kind, FakeMessages::Shown::Info);
    // Surname and home phone are carried over from the purchase panel, so the clerk goes on from
    // the first name.
    QCOMPARE(d.cardBox(0)->text(), u"Алексеева"_s);
    QCOMPARE(d.cardBox(5)->text(), u"1725311"_s);
    // The offscreen platform leaves no window active once the dialog is gone.
    QCOMPARE(d.window()->focusWidget(), d.cardBox(1));
    d.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d.window()));

    // Declined once: saving the new card does not ask again.
    typeText(d.cardBox(1), u"Анна"_s);
    d.cardBox(3)->setFocus(Qt::TabFocusReason);
    typeText(d.cardBox(3), u"9"_s);
    d.cardBox(4)->setFocus(Qt::TabFocusReason);
    typeText(d.cardBox(4), u"99"_s);
    // No answer is prepared for this save, since the similar-buyers dialog must not appear again.
    QTest::keyClick(d.cardBox(4), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(d.cardCount(), 3);
    // The save is confirmed where the clerk looks next.
    QCOMPARE(d.find<QStatusBar>(u"StatusBar"_s)->currentMessage(), u"Карточка сохранена: Алексеева Анна"_s);
    // The panel still holds the purchase typed at the beginning, so pressing OK is enough; now the
    // surname and phone match the new card.
    d.pressOk();
    QVERIFY(d.card(u"00000003.dat"_s).endsWith(cp1251Lines({u"Утюг"_s, u"990"_s, u" 0 "_s})));
    QCOMPARE(d.card(u"00000001.dat"_s), before);
}

// A match needs the surname with one of her phones, or the full name with the birth date. A phone
// alone, or a name with another date, is not enough.
void TestFirstDay::secondCardIsAskedFor_data()
{
    // The order is that of card boxes 0 to 6, so typed[i] goes into cardBox(i). The month is a
    // list and has its own column.
    QTest::addColumn<QStringList>("typed"); // surname, name, patronymic, day, year, home, work
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("asked");
    QTest::newRow("same surname and a phone")
        << QStringList {u"Алексеева"_s, u"Ольга"_s, QString(), u"1"_s, u"1990"_s, QString(), u"1112233"_s} << 0 << true;
    // The lower-case surname shows that letter case does not count; the phone 5 matches nothing,
    // so name and date alone decide.
    QTest::newRow("same name and birth date")
        << QStringList {u"алексеева"_s, u"Елена"_s, u"Владимировна"_s, u"3"_s, u"1980"_s, u"5"_s, QString()} << 4
        << true;
    // Only the year differs, 1981 against 1980, and that is enough for no question.
    QTest::newRow("same name, another birth date")
        << QStringList {u"Алексеева"_s, u"Елена"_s, u"Владимировна"_s, u"3"_s, u"1981"_s, u"5"_s, QString()} << 4
        << false;
    QTest::newRow("another surname with her phone")
        << QStringList {u"Иванова"_s, u"Елена"_s, QString(), u"4"_s, u"1980"_s, u"1725311"_s, QString()} << 3 << false;
}

// Each row is tried with Esc and with Enter, on a fresh Day each time because the first pass may
// add a card. A row that asks nothing stops after one pass, as the key would make no difference.
void TestFirstDay::secondCardIsAskedFor()
{
    QFETCH(QStringList, typed);
    QFETCH(int, month);
    QFETCH(bool, asked);
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        Day d;
        QVERIFY(d.start());
        d.newBuyer();
        const int boxes[] = {0, 1, 2, 3, 4, 5, 6};
        for (const int i : boxes) {
            QLineEdit* box = d.cardBox(i);
            box->setFocus(Qt::TabFocusReason);
            // Cleared explicitly because some typed values are empty, and typing nothing would
            // leave whatever the box held.
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Backspace);
            typeText(box, typed[i]);
        }
        d.birthMonth()->setCurrentIndex(month);
        Offer offer;
        answerOffer(offer, key);
        QTest::keyClick(d.cardBox(6), Qt::Key_S, Qt::ControlModifier);
        // The answer is prepared for every row; where no dialog is expected, ran has to remain
        // false.
        QCOMPARE(offer.ran, asked);
        if (!asked) {
            QCOMPARE(d.cardCount(), 3);
            break;
        }
        // value() gives an empty string when there is no such line, so a missing offer fails the
        // comparison instead of reading past the list.
        QCOMPARE(offer.lines.value(1), u"Алексеева Елена Владимировна, тел. дом. 1725311, тел. раб. 1112233"_s);
        if (key == Qt::Key_Escape) {
            // Esc makes the second card after all.
            QCOMPARE(d.cardCount(), 3);
        } else {
            // Enter opens her card instead and writes nothing.
            QCOMPARE(d.cardCount(), 2);
            // These come from her file: the first row typed the name Ольга, and the second left
            // the work phone empty.
            QCOMPARE(d.cardBox(1)->text(), u"Елена"_s);
            QCOMPARE(d.cardBox(6)->text(), u"1112233"_s);
        }
    }
}

// Ctrl+Shift+N copies the buyer of the open card to the purchase panel. It is tried on a new card,
// where it fills nothing, on an edited card, and while a recorded purchase is shown.
void TestFirstDay::purchaseForBuyerOnScreen()
{
    Day d;
    QVERIFY(d.start());
    // A new card has no buyer to buy for yet.
    QTest::keyClick(d.cardBox(0), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(d.p(0)->text(), QString());

    QVERIFY(d.openCard(u"00000001.dat"_s));
    // Typed before the buyer was chosen: stays.
    d.goodsEdit()->setFocus(Qt::TabFocusReason);
    typeText(d.goodsEdit(), u"Утюг"_s);
    // Edited, not saved: the purchase goes to the buyer as the index knows her.
    d.cardBox(6)->setFocus(Qt::TabFocusReason);
    typeText(d.cardBox(6), u"9"_s);
    QTest::keyClick(d.cardBox(6), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(d.p(0)->text(), u"Алексеева"_s);
    QCOMPARE(d.p(1)->text(), u"1725311"_s);
    // Still the recorded phone, without the 9 typed into the card's box just before.
    QCOMPARE(d.p(2)->text(), u"1112233"_s);
    QCOMPARE(d.goodsEdit()->text(), u"Утюг"_s);
    // The combo box is expected here and not its edit, because an editable QComboBox is the focus
    // proxy of its line edit.
    QCOMPARE(QApplication::focusWidget(), d.goodsBox());
    d.p(5)->setFocus(Qt::TabFocusReason);
    typeText(d.p(5), u"990"_s);
    d.pressOk();
    QVERIFY(d.messages().shown.isEmpty());
    QVERIFY(d.card(u"00000001.dat"_s).endsWith(cp1251Lines({u"Утюг"_s, u"990"_s, u" 0 "_s})));

    // From a recorded purchase on the panel: back to a new one for the buyer.
    QVERIFY(d.openCard(u"00000002.dat"_s));
    d.showPurchase(0);
    QVERIFY(!d.newPurchaseShown());
    // Sent to the purchase list this time, so the shortcut has to work outside the card's boxes as
    // well.
    QTest::keyClick(d.purchaseList(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(d.newPurchaseShown());
    QCOMPARE(d.p(0)->text(), u"Петров"_s);
    QCOMPARE(d.p(1)->text(), u"1234567"_s);
}

// Six rows for each of three boxes, and two more for the sum's decimal separator. Both the box and
// the clipboard are checked, since a cut or copy must fill the clipboard and a paste must leave it
// alone.
void TestFirstDay::editingKeysInDigitBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("clip"); // on the clipboard before the keys
    QTest::addColumn<QString>("keys"); // V A C X Z: Ctrl with that letter; any other character typed
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("copied"); // the clipboard afterwards
    // Each box starts with "12".
    for (const char* box : {"PokupkaTxt1", "BzDTxt6", "PokupkaTxt5"}) {
        const QString name = QString::fromLatin1(box);
        // Only the digits of "тел 34-5" go in: 12 followed by 345.
        QTest::addRow("%s paste", box) << name << u"тел 34-5"_s << u"V"_s << u"12345"_s << u"тел 34-5"_s;
        QTest::addRow("%s select all, type", box) << name << QString() << u"A9"_s << u"9"_s << QString();
        QTest::addRow("%s select all, copy", box) << name << QString() << u"AC"_s << u"12"_s << u"12"_s;
        QTest::addRow("%s select all, cut", box) << name << QString() << u"AX"_s << QString() << u"12"_s;
        // The paste makes 1234, and a single undo takes it back to 12, so the filtered paste
        // counts as one step.
        QTest::addRow("%s undo a paste", box) << name << u"34"_s << u"VZ"_s << u"12"_s << u"34"_s;
        QTest::addRow("%s undo a cut", box) << name << QString() << u"AXZ"_s << u"12"_s << u"12"_s;
    }
    // The spaces, the letter and the last point are dropped. The comma came first, so the point
    // after "р" would be a second separator.
    QTest::newRow("sum takes one separator")
        << u"PokupkaTxt5"_s << u"1 500,50 р."_s << u"AV"_s << u"1500,50"_s << u"1 500,50 р."_s;
    // The first paste gives "12,5". The second loses its comma, as the box already has one, and
    // adds only the 5.
    QTest::newRow("sum with a separator takes no other")
        << u"PokupkaTxt5"_s << u",5"_s << u"VV"_s << u"12,55"_s << u",5"_s;
}

void TestFirstDay::editingKeysInDigitBoxes()
{
    QFETCH(QString, box);
    QFETCH(QString, clip);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(QString, copied);
    Day d;
    QVERIFY(d.start());
    QLineEdit* edit = d.box(box);
    edit->setFocus(Qt::TabFocusReason);
    typeText(edit, u"12"_s);
    // Set for every row, even to nothing, because the clipboard outlives the window and would
    // carry text over from the row before.
    QGuiApplication::clipboard()->setText(clip);
    for (const QChar k : keys) {
        // Qt's key codes for A to Z equal the capital letters' character codes, so 'V' can be cast
        // straight to Qt::Key_V.
        const QString shortcuts = u"VACXZ"_s;
        if (shortcuts.contains(k))
            QTest::keyClick(edit, static_cast<Qt::Key>(k.unicode()), Qt::ControlModifier);
        else
            typeText(edit, QString(k));
    }
    QCOMPARE(edit->text(), shown);
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    // Lets queued events run first, so a message posted late would still be caught.
    QCoreApplication::processEvents();
    QVERIFY(d.messages().shown.isEmpty());
}

void TestFirstDay::purchaseShowsOnOpenCard_data()
{
    QTest::addColumn<bool>("edited"); // a card box changed and not saved before OK
    QTest::newRow("card as read") << false;
    QTest::newRow("card edited") << true;
}

// The purchase is appended to the file while the same card is open, so the list on screen has to
// gain it too. Otherwise the next save, which writes the card as the window knows it, would lose
// it.
void TestFirstDay::purchaseShowsOnOpenCard()
{
    QFETCH(bool, edited);
    Day d;
    QVERIFY(d.start());
    QVERIFY(d.openCard(u"00000002.dat"_s));
    const QStringList before = d.lines(d.purchaseList());
    if (edited) {
        d.cardBox(1)->setFocus(Qt::TabFocusReason);
        // Added at the end of the name: Иван becomes Ивань, which the file may show only after the
        // save.
        typeText(d.cardBox(1), u"ь"_s);
    }
    d.typePurchase(u"Петров"_s, u"1234567"_s, QString(), u"Пылесос"_s);
    QVERIFY(d.messages().shown.isEmpty());
    // Numbering goes on from the list: after two purchases the new line is " 3 Пылесос".
    QCOMPARE(d.lines(d.purchaseList()), before + QStringList {u" %1 Пылесос"_s.arg(before.size() + 1)});
    // A save writes the purchase once, and the edit with it.
    d.save();
    const QByteArray record = cp1251Lines({u"Пылесос"_s, u"990"_s, u" 0 "_s});
    const QByteArray bytes = d.card(u"00000002.dat"_s);
    QVERIFY(bytes.endsWith(record));
    // OK has already written the record once, and the save must not add it a second time.
    QCOMPARE(bytes.count(record), 1);
    QCOMPARE(bytes.startsWith(cp1251Lines({u"Петров"_s, u"Ивань"_s})), edited);
    QCOMPARE(d.lines(d.purchaseList()).size(), before.size() + 1);
}

// Yes and No let the action go on, so opening ends on Петров while closing leaves the old card's
// surname in its box. Cancel stops both ways, and only Yes writes the file.
void TestFirstDay::editedCardIsAskedFor_data()
{
    QTest::addColumn<bool>("closing"); // else another card is opened
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("shown"); // the surname on screen afterwards
    QTest::addColumn<bool>("written");
    for (const bool closing : {false, true}) {
        const char* way = closing ? "closing" : "opening";
        QTest::addRow("%s, yes", way) << closing << int(Answer::Yes) << (closing ? u"Алексеева"_s : u"Петров"_s)
                                      << true;
        QTest::addRow("%s, no", way) << closing << int(Answer::No) << (closing ? u"Алексеева"_s : u"Петров"_s) << false;
        QTest::addRow("%s, cancel", way) << closing << int(Answer::Cancel) << u"Алексеева"_s << false;
    }
}

// The question has to appear whether the edited card is left by opening another or by closing the
// window.
void TestFirstDay::editedCardIsAskedFor()
{
    QFETCH(bool, closing);
    QFETCH(int, answer);
    QFETCH(QString, shown);
    QFETCH(bool, written);
    Day d;
    QVERIFY(d.start());
    QVERIFY(d.openCard(u"00000001.dat"_s));
    d.cardBox(6)->setFocus(Qt::TabFocusReason);
    typeText(d.cardBox(6), u"4"_s);
    d.messages().setNextAnswer(Answer(answer));
    // The result of openCard() is dropped on purpose: after Cancel the other card is not shown,
    // and the checks below judge the outcome. closed is then simply false.
    const bool closed = closing ? d.window()->close() : (d.openCard(u"00000002.dat"_s), false);
    QCOMPARE(d.messages().texts(), QStringList {u"Сохранить изменения в карточке Алексеева Елена Владимировна?"_s});
    QCOMPARE(d.messages().shown.first().kind, FakeMessages::Shown::ThreeWayQuestion);
    QCOMPARE(closed, closing && answer != int(Answer::Cancel));
    QCOMPARE(d.cardBox(0)->text(), shown);
    // Read from the file and not the screen: the typed 4 turns 1112233 into 11122334 only when the
    // answer was Yes.
    QCOMPARE(CardFile::decode(d.card(u"00000001.dat"_s)).card.workPhone, written ? u"11122334"_s : u"1112233"_s);
    // Asked once: what was answered is settled, and an empty panel asks nothing.
    d.messages().clear();
    // After Cancel the edit is still unsaved, so another close would rightly ask again; that case
    // is left out.
    if (answer != int(Answer::Cancel)) {
        d.window()->close();
        QVERIFY(d.messages().shown.isEmpty());
    }
}

void TestFirstDay::unrecordedPurchaseIsAskedFor_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("yes") << int(Answer::Yes) << true << true;
    QTest::newRow("no") << int(Answer::No) << true << false;
    QTest::newRow("cancel") << int(Answer::Cancel) << false << false;
}

// The purchase is typed here without typePurchase(), which would press OK. Closing the window has
// to notice it.
void TestFirstDay::unrecordedPurchaseIsAskedFor()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, recorded);
    Day d;
    QVERIFY(d.start());
    const QByteArray before = d.card(u"00000002.dat"_s);
    const QString typed[] = {u"Петров"_s, u"1234567"_s};
    for (int i = 0; i < 2; ++i) {
        d.p(i)->setFocus(Qt::TabFocusReason);
        typeText(d.p(i), typed[i]);
    }
    d.goodsEdit()->setFocus(Qt::TabFocusReason);
    typeText(d.goodsEdit(), u"Пылесос"_s);
    d.p(5)->setFocus(Qt::TabFocusReason);
    typeText(d.p(5), u"3100"_s);
    d.messages().setNextAnswer(Answer(answer));
    QCOMPARE(d.window()->close(), closed);
    QCOMPARE(d.messages().texts(), QStringList {u"Покупка не записана. Записать?"_s});
    QCOMPARE(d.card(u"00000002.dat"_s) != before, recorded);
    // The panel is emptied only by recording. After No the window closes with the text still in
    // its boxes.
    QCOMPARE(d.goodsEdit()->text().isEmpty(), recorded);
}

// Covers F10, Esc, F1 and Alt with a letter, then checks the underlined letters themselves. Menu
// visibility is waited for, as a popup may open or close only after further events.
void TestFirstDay::menusFromTheKeyboard()
{
    Day d;
    QVERIFY(d.start());
    auto* file = d.find<QMenu>(u"File"_s);
    QTest::keyClick(d.p(0), Qt::Key_F10);
    QTRY_VERIFY(file->isVisible());
    // Esc closes it again.
    QTest::keyClick(file, Qt::Key_Escape);
    QTRY_VERIFY(!file->isVisible());
    // The window is made active again after the menu closes, since the shortcuts that follow need
    // an active window.
    d.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d.window()));
    // F1 calls the help from any box.
    QTest::keyClick(d.cardBox(3), Qt::Key_F1);
    QCOMPARE(d.fakes.shell.opened.size(), 1);
    QVERIFY(d.fakes.shell.opened.first().endsWith(u"Help.htm"_s));
    // Alt and the underlined letter open a menu too.
    QTest::sendKeyEvent(QTest::Click, d.cardBox(0), Qt::Key(u'П'), u"п"_s, Qt::AltModifier);
    QTRY_VERIFY(d.find<QMenu>(u"Edit"_s)->isVisible());
    QTest::keyClick(d.find<QMenu>(u"Edit"_s), Qt::Key_Escape);
    // Every item of the window's own has its letter, none twice in one menu.
    for (const char* name : {"File", "Edit", "Help"}) {
        // Starts empty for each menu, so the same letter may be used in two different menus.
        QStringList letters;
        for (const QAction* a : d.find<QMenu>(QString::fromLatin1(name))->actions()) {
            // Gives a sequence such as Alt with the letter after the ampersand, or an empty one
            // for an action without a letter, such as a separator.
            const QString m = QKeySequence::mnemonic(a->text()).toString();
            if (!m.isEmpty()) {
                QVERIFY2(!letters.contains(m), qPrintable(a->text()));
                letters << m;
            }
        }
        // Without this check a menu that had lost all its letters would pass, as there would be
        // nothing to compare.
        QVERIFY(!letters.isEmpty());
    }
    QCOMPARE(QKeySequence::mnemonic(d.action(u"FileExit"_s)->text()), QKeySequence(Qt::ALT | Qt::Key(u'Ы')));
}

// Provides main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_MAIN(TestFirstDay)
#include "test_first_day.moc"

/*
 * Drives the main window and its item editor with simulated keys, clicks and pastes, then compares
 * the list lines, the draft's cells, the focus and the recorded messages with expected values.
 * Each test builds its own window, so list and draft start empty; the clipboard is shared by the
 * whole process, and a test that pastes fills it first. Messages go to a fake whose next answer
 * has to be set before the action that asks. The item editor blocks its caller while open, so
 * whenEditorOpens() must be armed before the key or click that opens it, and the caller checks its
 * flag afterwards.
 */
#include "cp1251.h"
#include "item_editor.h"
#include "main_window.h"
#include "window_fixture.h"
#include "window_texts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The program started on an empty Baza.
struct Env : WindowFixture
{
    Env() { start(); }
    // Focus checks need this first: QApplication::focusWidget() reports a widget only while one of
    // the program's windows is active.
    bool active() { return QTest::qWaitForWindowActive(window()); }
    QListWidget* items() const { return itemList(); }
    QStringList itemLines() const { return lines(itemList()); }
    int selected() const { return selectedRow(itemList()); }
    // Items "А", "Б", "В"... with serial numbers 111, 222, 333..., typed as the clerk does.
    void addItems(int count) const
    {
        // Index 0 gives "А" with 111 and index 2 gives "В" with 333. Beyond nine items the serial
        // character would run past '9' and no longer be a digit.
        for (int i = 0; i < count; ++i)
            addItem(QString(QChar(u'А' + i)), QString(3, QChar(u'1' + i)));
    }
    // Enter on the selected item opens the item editor.
    void editSelected() const
    {
        // Returns only after the editor has closed again, so whatever is to happen inside it must
        // be armed with whenEditorOpens() beforehand.
        items()->setFocus();
        enter(items());
    }
};

// Runs `inDialog` on the item editor once it is open, while the caller's exec() runs.
void whenEditorOpens(const std::function<void(ItemEditor*)>& inDialog, bool* ran)
{
    // The zero timer fires on the next turn of an event loop, which is the dialog's own loop if
    // nothing else spins one in between. An earlier turn would use up the timer with no dialog
    // open. The function is captured by copy because the reference may be gone by then; the flag
    // is captured as a pointer, so the caller's bool must still exist when the timer fires.
    QTimer::singleShot(0, [inDialog, ran] {
        // The cast gives null both when no modal widget is open and when it is some other dialog.
        // In either case the flag stays false and the caller's check of it fails.
        auto* dialog = qobject_cast<ItemEditor*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        *ran = true;
        // The flag is set before this call because a failed QVERIFY or QCOMPARE inside returns
        // from the callback only. The flag therefore tells that the editor opened, not that the
        // checks in it passed; those failures are recorded by Qt Test itself.
        inDialog(dialog);
        // A failed check inside must not leave the caller's exec() waiting.
        if (dialog->isVisible())
            dialog->reject();
    });
}

} // namespace

// Qt Test calls the private slots one by one. A slot ending in _data fills a table, and the slot
// of the same name without the ending then runs once for each row, fetching the columns by name.
class TestItemsInput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void addToEmptyList();
    void addAfterDelete();
    void deleteItem_data();
    void deleteItem();
    void noSelectionDoesNothing();
    void rightClickKeepsSelection();
    void editorLayout();
    void editorStoresChange();
    void editorRefusesUnstorableText();
    void editorUnchangedTouchesNothing();
    void editorEmptyBoxStopsEnter();
    void editorCancelChangesNothing_data();
    void editorCancelChangesNothing();

    void enterOrder_data();
    void enterOrder();
    void serialNumberEnter_data();
    void serialNumberEnter();
    void keyFilter_data();
    void keyFilter();
    void pasteShortcutInDigitBox();
    void pasteGuard_data();
    void pasteGuard();
    void typedUnstorableCharacterIsRefused();
    void programTextIsNotJudged();
    void capitalisation();
    void caretAtEndOnFocus_data();
    void caretAtEndOnFocus();
    void focusBackFromMenuKeepsSelection_data();
    void focusBackFromMenuKeepsSelection();
    void listClicksKeepSelection();
    void enterPressesFocusedButton();
    void noLengthLimitOnFreeText();
};

void TestItemsInput::addToEmptyList()
{
    Env e;
    QCOMPARE(e.draft().itemLines(), QStringList());
    e.addItem(u"Монитор"_s, u"123"_s);
    // The draft holds two cells per item, the name and then the serial number, so item n starts at
    // cell 2n when counted from zero.
    QCOMPARE(e.draft().itemLines(), (QStringList {u"Монитор"_s, u"123"_s}));
    QCOMPARE(e.itemLines(), QStringList {u" 1 Монитор №123"_s});
    // Adding an item does not select it, so Delete or Enter right afterwards has nothing to act
    // on.
    QCOMPARE(e.selected(), -1);
    // The numero sign in a name is just text.
    e.addItem(u"Кабель №5"_s, u"7"_s);
    // The line has two numero signs here, the first from the name and the second put in front of
    // the serial number. Splitting such a line at the sign would not give the name back.
    QCOMPARE(e.itemLines().last(), u" 2 Кабель №5 №7"_s);
}

void TestItemsInput::addAfterDelete()
{
    Env e;
    e.addItems(3);
    e.items()->setCurrentRow(2);
    // The answer has to be waiting before the action runs, since the question is asked and
    // answered inside trigger().
    e.messages().setNextAnswer(true);
    e.trigger(u"DelIzdelie1"_s);
    // Nothing of the deleted item stays behind.
    QCOMPARE(e.draft().itemLines(), (QStringList {u"А"_s, u"111"_s, u"Б"_s, u"222"_s}));
    e.addItem(u"Г"_s, u"444"_s);
    QCOMPARE(e.draft().itemLines(), (QStringList {u"А"_s, u"111"_s, u"Б"_s, u"222"_s, u"Г"_s, u"444"_s}));
    // The number in front follows the position in the list: after the third of three is deleted,
    // the next item added is number 3 again.
    QCOMPARE(e.itemLines().last(), u" 3 Г №444"_s);
}

// The "selected" column holds the row expected after the deletion, -1 for none. "lines" is what
// the list shows and "cells" what the draft stores, so a row fails if only one of the two is
// updated.
void TestItemsInput::deleteItem_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("cells");

    // Row 1 is removed and row 1 stays selected, which is now "В", renumbered from 3 to 2.
    QTest::newRow("second of three") << 3 << 1 << false << true << u"Удалить изделие  2 Б №222?"_s
                                     << QStringList {u" 1 А №111"_s, u" 2 В №333"_s} << 1
                                     << QStringList {u"А"_s, u"111"_s, u"В"_s, u"333"_s};
    QTest::newRow("Delete key") << 3 << 1 << true << true << u"Удалить изделие  2 Б №222?"_s
                                << QStringList {u" 1 А №111"_s, u" 2 В №333"_s} << 1
                                << QStringList {u"А"_s, u"111"_s, u"В"_s, u"333"_s};
    // With the last row gone there is no row 2 any more, so the selection moves up to row 1.
    QTest::newRow("last of three") << 3 << 2 << false << true << u"Удалить изделие  3 В №333?"_s
                                   << QStringList {u" 1 А №111"_s, u" 2 Б №222"_s} << 1
                                   << QStringList {u"А"_s, u"111"_s, u"Б"_s, u"222"_s};
    // Deleting the only item leaves an empty list, for which the selected row is -1.
    QTest::newRow("only one") << 1 << 0 << true << true << u"Удалить изделие  1 А №111?"_s << QStringList {} << -1
                              << QStringList {};
    // After a No the list, the draft and the selection must all be as before.
    QTest::newRow("answer No") << 3 << 0 << true << false << u"Удалить изделие  1 А №111?"_s
                               << QStringList {u" 1 А №111"_s, u" 2 Б №222"_s, u" 3 В №333"_s} << 0
                               << QStringList {u"А"_s, u"111"_s, u"Б"_s, u"222"_s, u"В"_s, u"333"_s};
}

void TestItemsInput::deleteItem()
{
    QFETCH(int, count);
    QFETCH(int, row);
    QFETCH(bool, byKey);
    QFETCH(bool, yes);
    QFETCH(QString, prompt);
    QFETCH(QStringList, lines);
    QFETCH(int, selected);
    QFETCH(QStringList, cells);

    Env e;
    e.addItems(count);
    e.items()->setCurrentRow(row);
    e.messages().setNextAnswer(yes);
    // The key and the menu action are two ways to the same deletion. The key is sent to the list
    // itself, the action is triggered by its name.
    if (byKey) {
        e.items()->setFocus();
        QTest::keyClick(e.items(), Qt::Key_Delete);
    } else {
        e.trigger(u"DelIzdelie1"_s);
    }
    // Exactly one message may appear: the question, with no notice after the deletion.
    QCOMPARE(e.messages().shown.size(), 1);
    QCOMPARE(e.messages().shown.first().kind, FakeMessages::Shown::Question);
    QCOMPARE(e.messages().last(), prompt);
    QCOMPARE(e.itemLines(), lines);
    QCOMPARE(e.selected(), selected);
    QCOMPARE(e.draft().itemLines(), cells);
}

void TestItemsInput::noSelectionDoesNothing()
{
    Env e;
    QVERIFY(e.active());
    e.addItems(2);
    QListWidget* list = e.items();
    // Row -1 clears the current row, so everything below runs without a selected item.
    list->setCurrentRow(-1);
    QCOMPARE(e.selected(), -1);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::keyClick(list, Qt::Key_Return);
    e.trigger(u"DelIzdelie1"_s);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualItemRect(list->item(1)).center());
    // Five pixels above the lower edge is empty space, because two lines do not fill the list. A
    // double click there must not open the editor for some nearby item.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 5));
    QVERIFY(e.messages().shown.isEmpty());
    // A right click on an item must not bring up the menu while nothing is selected, even though
    // the pointer is on a line.
    QVERIFY(!e.find<QMenu>(u"DelIzdelie0"_s)->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(e.itemLines().size(), 2);
}

void TestItemsInput::rightClickKeepsSelection()
{
    Env e;
    QVERIFY(e.active());
    e.addItems(3);
    QListWidget* list = e.items();
    list->setCurrentRow(0);
    // The click lands on the third line while the first is selected. The menu belongs to the
    // selected item, not to the one under the pointer.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualItemRect(list->item(2)).center());
    QTRY_VERIFY(e.find<QMenu>(u"DelIzdelie0"_s)->isVisible());
    QCOMPARE(e.selected(), 0);
    // The popup is closed before the action is triggered by name, so the question is not asked
    // with the menu still open.
    e.find<QMenu>(u"DelIzdelie0"_s)->close();
    e.messages().setNextAnswer(true);
    e.trigger(u"DelIzdelie1"_s);
    // The prompt names item 1, which proves that the right click on item 3 did not change what
    // gets deleted.
    QCOMPARE(e.messages().last(), u"Удалить изделие  1 А №111?"_s);
    QCOMPARE(e.itemLines(), (QStringList {u" 1 Б №222"_s, u" 2 В №333"_s}));
}

// The checks run inside the open dialog and it is closed by reject(), so the key press that opened
// it can return.
void TestItemsInput::editorLayout()
{
    Env e;
    e.addItems(2);
    e.items()->setCurrentRow(1);
    bool ran = false;
    whenEditorOpens(
        [](ItemEditor* d) {
            QCOMPARE(d->windowTitle(), u"Редактировать"_s);
            QCOMPARE(d->size(), QSize(194, 133));
            // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
            QCOMPARE(d->minimumSize(), d->maximumSize());
            QVERIFY(!(d->windowFlags() & Qt::WindowMinMaxButtonsHint));
            QVERIFY(d->isModal());
            QVERIFY(d->font().bold());
            QCOMPARE(d->findChild<QLabel*>(u"Label1_1"_s)->text(), u"Изделие:"_s);
            QCOMPARE(d->findChild<QLabel*>(u"Label1_1"_s)->pos(), QPoint(8, 6));
            QCOMPARE(d->findChild<QLabel*>(u"Label1_0"_s)->text(), u"Серийный номер:"_s);
            QCOMPARE(d->findChild<QLabel*>(u"Label1_0"_s)->pos(), QPoint(8, 52));
            QCOMPARE(d->nameEdit()->geometry(), QRect(8, 24, 178, 24));
            QCOMPARE(d->serialNumberEdit()->geometry(), QRect(8, 70, 178, 24));
            QCOMPARE(d->okButton()->text(), u"OK"_s);
            QCOMPARE(d->okButton()->geometry(), QRect(20, 102, 81, 25));
            QCOMPARE(d->cancelButton()->text(), u"Отмена"_s);
            QCOMPARE(d->cancelButton()->geometry(), QRect(108, 102, 81, 25));
            // Row 1 was selected, so the boxes must come up filled with the second item's name and
            // serial number.
            QCOMPARE(d->nameEdit()->text(), u"Б"_s);
            QCOMPARE(d->serialNumberEdit()->text(), u"222"_s);
            QVERIFY(d->okButton()->isDefault());
            d->reject();
        },
        &ran);
    // Enter on the list opens it like a double click.
    e.items()->setFocus();
    // The dialog runs inside this call, which returns once the callback has rejected it.
    QTest::keyClick(e.items(), Qt::Key_Return);
    // Without this check the test would pass with none of the layout compared if the editor never
    // opened.
    QVERIFY(ran);
}

void TestItemsInput::editorRefusesUnstorableText()
{
    // The editor's boxes end up in the card file as well: a line break or a character the
    // file cannot hold must not get in by typing or pasting.
    Env e;
    QVERIFY(e.active());
    e.addItems(1);
    QListWidget* list = e.items();
    list->setCurrentRow(0);
    bool ran = false;
    whenEditorOpens(
        [](ItemEditor* d) {
            d->nameEdit()->setFocus();
            // The caret goes to the end without selecting anything, so that typed or pasted text
            // is added to the old text instead of replacing it.
            d->nameEdit()->end(false);
            typeText(d->nameEdit(), u"✓"_s);
            // The refusal is told once the edit is over, back in the dialog's event loop.
            QCoreApplication::processEvents();
            QGuiApplication::clipboard()->setText(u"1\n2"_s);
            d->serialNumberEdit()->setFocus();
            d->serialNumberEdit()->end(false);
            // The text with a line break is refused as a whole: not even the "1" in front of the
            // break gets in. The next paste, "-7", is storable and turns 111 into 111-7.
            d->serialNumberEdit()->paste();
            QGuiApplication::clipboard()->setText(u"-7"_s);
            d->serialNumberEdit()->paste();
            d->okButton()->click();
        },
        &ran);
    e.editSelected();
    QVERIFY(ran);
    QCOMPARE(e.draft().itemLines().mid(0, 2), (QStringList {u"А"_s, u"111-7"_s}));
    QCOMPARE(e.itemLines(), QStringList {u" 1 А №111-7"_s});
    // One message is expected although two inputs are refused. The first is told during
    // processEvents(); after the second, OK closes the editor before the event loop gets another
    // turn.
    QCOMPARE(e.messages().texts(), QStringList {msg(PurchaseTexts::kNotStorable)});
}

void TestItemsInput::editorStoresChange()
{
    Env e;
    QVERIFY(e.active());
    e.addItems(3);
    QListWidget* list = e.items();
    bool ran = false;
    whenEditorOpens(
        [](ItemEditor* d) {
            d->serialNumberEdit()->setFocus();
            // With everything selected, the typed 999 replaces 222 instead of being appended to
            // it.
            d->serialNumberEdit()->selectAll();
            typeText(d->serialNumberEdit(), u"999"_s);
            QTest::keyClick(d->serialNumberEdit(), Qt::Key_Return); // OK is the default button
        },
        &ran);
    // A real double click starts with the press that selects the line.
    const QPoint second = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    // The editor opens, is edited and closes within this call, so the results can be compared
    // right after it.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
    QVERIFY(ran);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(e.itemLines(), (QStringList {u" 1 А №111"_s, u" 2 Б №999"_s, u" 3 В №333"_s}));
    // The edited line stays selected after the editor has closed.
    QCOMPARE(e.selected(), 1);
    QCOMPARE(e.draft().itemLines(), (QStringList {u"А"_s, u"111"_s, u"Б"_s, u"999"_s, u"В"_s, u"333"_s}));
}

void TestItemsInput::editorUnchangedTouchesNothing()
{
    Env e;
    e.addItems(2);
    e.items()->setCurrentRow(0);
    // The spy is attached after the items are added and selected, so it counts only what the
    // editor causes.
    QSignalSpy changed(e.items()->model(), &QAbstractItemModel::dataChanged);
    bool ran = false;
    whenEditorOpens([](ItemEditor* d) { d->okButton()->click(); }, &ran);
    e.editSelected();
    QVERIFY(ran);
    // OK without a change must not even write the same text back: that the line looks the same is
    // not enough, the model must send no signal.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(e.selected(), 0);
    QCOMPARE(e.draft().itemLines(), (QStringList {u"А"_s, u"111"_s, u"Б"_s, u"222"_s}));
}

void TestItemsInput::editorEmptyBoxStopsEnter()
{
    Env e;
    e.addItems(2);
    e.items()->setCurrentRow(1);
    bool ran = false;
    bool stayedOpen = false;
    bool defaultAgain = false;
    // The flags are captured by reference and outlive the callback, which runs inside
    // editSelected() below. They start as false, so a check that fails early in the callback also
    // fails the checks after it.
    whenEditorOpens(
        [&](ItemEditor* d) {
            d->nameEdit()->setFocus();
            d->nameEdit()->clear();
            // While a box is empty there is no default button, so Enter has nothing to press.
            // Cancel must not take over the role either, or Enter would throw the edit away.
            QVERIFY(!d->okButton()->isDefault());
            QVERIFY(!d->cancelButton()->isDefault());
            QTest::keyClick(d->nameEdit(), Qt::Key_Return);
            stayedOpen = d->isVisible();
            // Text set by the program brings the default button back just as typed text would, so
            // the state follows the content of the box and not the keys.
            d->nameEdit()->setText(u"x"_s);
            defaultAgain = d->okButton()->isDefault();
            d->nameEdit()->clear();
            d->okButton()->click(); // still clickable: stores the empty name
        },
        &ran);
    e.editSelected();
    QVERIFY(ran);
    QVERIFY(stayedOpen);
    QVERIFY(defaultAgain);
    // The two spaces are the one after the number and the one before the numero sign, with the
    // empty name between them.
    QCOMPARE(e.itemLines().at(1), u" 2  №222"_s);
    // Cell 2 is the name of the second item; cells 0 and 1 belong to the first.
    QCOMPARE(e.draft().itemLines().at(2), QString());
}

void TestItemsInput::editorCancelChangesNothing_data()
{
    // 0 clicks the Cancel button, 1 presses Esc in a box and 2 closes the window.
    QTest::addColumn<int>("how");
    QTest::newRow("Отмена") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("close box") << 2;
}

void TestItemsInput::editorCancelChangesNothing()
{
    QFETCH(int, how);
    Env e;
    e.addItems(2);
    e.items()->setCurrentRow(0);
    bool ran = false;
    whenEditorOpens(
        [how](ItemEditor* d) {
            // The name is changed first, so that a way out which stores the boxes by mistake would
            // show up in the list and the draft.
            d->nameEdit()->setText(u"Другое"_s);
            if (how == 0)
                d->cancelButton()->click();
            else if (how == 1)
                QTest::keyClick(d->nameEdit(), Qt::Key_Escape);
            else
                d->close();
        },
        &ran);
    e.editSelected();
    QVERIFY(ran);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(e.itemLines(), (QStringList {u" 1 А №111"_s, u" 2 Б №222"_s}));
    QCOMPARE(e.draft().itemLines(), (QStringList {u"А"_s, u"111"_s, u"Б"_s, u"222"_s}));
}

// Each row puts "text" into "box", presses Enter there and expects the focus in "next". Boxes that
// must be filled hold the focus while empty; optional ones such as the patronymic and the phones
// let it pass.
void TestItemsInput::enterOrder_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("next"); // empty: the focus stays

    QTest::newRow("surname empty") << u"BzDTxt0"_s << QString() << QString();
    QTest::newRow("surname") << u"BzDTxt0"_s << u"И"_s << u"BzDTxt1"_s;
    QTest::newRow("name empty") << u"BzDTxt1"_s << QString() << QString();
    QTest::newRow("name") << u"BzDTxt1"_s << u"И"_s << u"BzDTxt2"_s;
    QTest::newRow("patronymic empty") << u"BzDTxt2"_s << QString() << u"BzDTxt3"_s;
    QTest::newRow("birth day empty") << u"BzDTxt3"_s << QString() << QString();
    QTest::newRow("birth day") << u"BzDTxt3"_s << u"7"_s << u"BzDMesac"_s;
    // The text column is left empty for the month boxes: they are passed by Enter whatever month
    // they show.
    QTest::newRow("birth month") << u"BzDMesac"_s << QString() << u"BzDTxt4"_s;
    // The birth year lets go only when it is complete: 19 and 197 keep the focus, 1970 moves on.
    QTest::newRow("birth year 19") << u"BzDTxt4"_s << u"19"_s << QString();
    QTest::newRow("birth year 197") << u"BzDTxt4"_s << u"197"_s << QString();
    QTest::newRow("birth year 1970") << u"BzDTxt4"_s << u"1970"_s << u"BzDTxt5"_s;
    QTest::newRow("home phone empty") << u"BzDTxt5"_s << QString() << u"BzDTxt6"_s;
    // Enter in the card's work phone leads nowhere, even with text in the box.
    QTest::newRow("work phone") << u"BzDTxt6"_s << u"5"_s << QString();
    QTest::newRow("buyer empty") << u"PokupkaTxt0"_s << QString() << QString();
    QTest::newRow("buyer") << u"PokupkaTxt0"_s << u"П"_s << u"PokupkaTxt1"_s;
    QTest::newRow("panel home phone empty") << u"PokupkaTxt1"_s << QString() << u"PokupkaTxt2"_s;
    QTest::newRow("panel work phone empty") << u"PokupkaTxt2"_s << QString() << u"PokupkaTxt3"_s;
    QTest::newRow("day empty") << u"PokupkaTxt3"_s << QString() << QString();
    QTest::newRow("day") << u"PokupkaTxt3"_s << u"5"_s << u"PokupkaMesac"_s;
    QTest::newRow("month") << u"PokupkaMesac"_s << QString() << u"PokupkaTxt4"_s;
    QTest::newRow("year empty") << u"PokupkaTxt4"_s << QString() << QString();
    // Unlike the birth year, the panel's year is accepted with a single digit.
    QTest::newRow("year one digit") << u"PokupkaTxt4"_s << u"6"_s << u"PokupkaTovar"_s;
    QTest::newRow("goods empty") << u"PokupkaTovar"_s << QString() << QString();
    QTest::newRow("goods") << u"PokupkaTovar"_s << u"Утюг"_s << u"PokupkaTxt5"_s;
    QTest::newRow("sum empty") << u"PokupkaTxt5"_s << QString() << QString();
    QTest::newRow("sum") << u"PokupkaTxt5"_s << u"1"_s << u"PokupkaTxt6"_s;
    QTest::newRow("item empty") << u"PokupkaTxt6"_s << QString() << QString();
    QTest::newRow("item") << u"PokupkaTxt6"_s << u"М"_s << u"PokupkaTxt7"_s;
}

void TestItemsInput::enterOrder()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, next);

    Env e;
    QVERIFY(e.active());
    QWidget* from = e.widget(box);
    QVERIFY(from);
    // A line edit and an editable combo box take the text in different ways. A combo box that is
    // not editable matches neither branch and keeps its choice.
    if (auto* edit = qobject_cast<QLineEdit*>(from))
        edit->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(from); combo && combo->isEditable())
        combo->setEditText(text);
    // Counted before Enter because an editable QComboBox by default adds the entered text to its
    // list when Enter is pressed.
    const int goodsCount = e.goodsBox()->count();
    from->setFocus();
    // Makes sure the box really has the focus; otherwise a row that expects the focus to stay
    // could fail or pass for the wrong reason.
    QCOMPARE(QApplication::focusWidget(), from);
    QTest::keyClick(from, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), next.isEmpty() ? from : e.widget(next));
    // Enter is never typed into a box, and the goods box does not take the text into its list.
    if (auto* edit = qobject_cast<QLineEdit*>(from))
        QCOMPARE(edit->text(), text);
    QCOMPARE(e.goodsBox()->count(), goodsCount);
    QVERIFY(e.messages().shown.isEmpty());
}

void TestItemsInput::serialNumberEnter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("nameAfter");
    QTest::addColumn<QString>("serialAfter");

    // A complete pair is added, both boxes are emptied and the focus returns to the name, ready
    // for the next item.
    QTest::newRow("both") << u"Монитор"_s << u"123"_s << QStringList {u" 1 Монитор №123"_s} << u"PokupkaTxt6"_s
                          << QString() << QString();
    // Without a name nothing is added. The focus goes to the empty name box and the serial number
    // already typed is kept.
    QTest::newRow("no name") << QString() << u"123"_s << QStringList {} << u"PokupkaTxt6"_s << QString() << u"123"_s;
    // Without a serial number nothing is added either, and the focus stays where the number is
    // missing.
    QTest::newRow("no serial") << u"Монитор"_s << QString() << QStringList {} << u"PokupkaTxt7"_s << u"Монитор"_s
                               << QString();
}

void TestItemsInput::serialNumberEnter()
{
    QFETCH(QString, name);
    QFETCH(QString, serial);
    QFETCH(QStringList, lines);
    QFETCH(QString, focus);
    QFETCH(QString, nameAfter);
    QFETCH(QString, serialAfter);

    Env e;
    QVERIFY(e.active());
    QLineEdit* nameBox = e.box(u"PokupkaTxt6"_s);
    QLineEdit* serialBox = e.box(u"PokupkaTxt7"_s);
    nameBox->setText(name);
    serialBox->setText(serial);
    serialBox->setFocus();
    QTest::keyClick(serialBox, Qt::Key_Return);
    QCOMPARE(e.itemLines(), lines);
    QCOMPARE(QApplication::focusWidget(), e.widget(focus));
    QCOMPARE(nameBox->text(), nameAfter);
    QCOMPARE(serialBox->text(), serialAfter);
}

// Typed text goes in key by key, with \b standing for Backspace. Digit boxes drop any other
// character, the sum also takes a comma and a dot, and the free text boxes take what is typed.
void TestItemsInput::keyFilter_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("card home phone") << u"BzDTxt5"_s << u"12а-3 4"_s << u"1234"_s;
    QTest::newRow("card work phone") << u"BzDTxt6"_s << u"x9+"_s << u"9"_s;
    QTest::newRow("birth day") << u"BzDTxt3"_s << u"д1,2"_s << u"12"_s;
    // The dot is dropped, 7 goes in, Backspace removes it again and 8 remains. The filter must let
    // Backspace through although it is no digit.
    QTest::newRow("birth year") << u"BzDTxt4"_s << u".7\b8"_s << u"8"_s;
    QTest::newRow("panel home phone") << u"PokupkaTxt1"_s << u"-5b5"_s << u"55"_s;
    QTest::newRow("panel work phone") << u"PokupkaTxt2"_s << u"(3)"_s << u"3"_s;
    QTest::newRow("day") << u"PokupkaTxt3"_s << u"1."_s << u"1"_s;
    QTest::newRow("year") << u"PokupkaTxt4"_s << u"2,0"_s << u"20"_s;
    // When typed, both separators are kept and only the letter is dropped. A pasted sum is treated
    // more strictly, see pasteGuard_data().
    QTest::newRow("sum") << u"PokupkaTxt5"_s << u"12,5.0р"_s << u"12,5.0"_s;
    QTest::newRow("sum backspace") << u"PokupkaTxt5"_s << u"12\b"_s << u"1"_s;
    // Only the first letter is raised to a capital; the apostrophe, the hyphen and the digit are
    // kept.
    QTest::newRow("surname any") << u"BzDTxt0"_s << u"о'Нил-2"_s << u"О'Нил-2"_s;
    QTest::newRow("item any") << u"PokupkaTxt6"_s << u"a-1 №"_s << u"a-1 №"_s;
    QTest::newRow("serial any") << u"PokupkaTxt7"_s << u"P-17"_s << u"P-17"_s;
}

void TestItemsInput::keyFilter()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    Env e;
    QVERIFY(e.active());
    QLineEdit* edit = e.box(box);
    // Some boxes do not start empty, the birth year for one holds 19, and that would mix with the
    // typed text.
    edit->clear();
    edit->setFocus();
    typeText(edit, typed);
    QCOMPARE(edit->text(), shown);
    // A key that the filter drops is dropped silently, without a message.
    QVERIFY(e.messages().shown.isEmpty());
}

void TestItemsInput::pasteShortcutInDigitBox()
{
    Env e;
    QVERIFY(e.active());
    QLineEdit* phone = e.box(u"PokupkaTxt1"_s);
    QLineEdit* surname = e.box(u"PokupkaTxt0"_s);
    QGuiApplication::clipboard()->setText(u"555"_s);
    phone->setFocus();
    // The filter that drops letters must not swallow the V of the shortcut.
    QTest::keySequence(phone, QKeySequence::Paste);
    QCOMPARE(phone->text(), u"555"_s);
    // As a real keyboard sends it: Ctrl+V arrives with the control character 0x16, which
    // never reaches the box as text.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
    // The event is delivered at once, so the second paste is already in the box on the next line:
    // 555 becomes 555555.
    QApplication::sendEvent(phone, &press);
    QCOMPARE(phone->text(), u"555555"_s);
    // Boxes that take any key still paste.
    surname->setFocus();
    QTest::keySequence(surname, QKeySequence::Paste);
    QCOMPARE(surname->text(), u"555"_s);
    QVERIFY(e.messages().shown.isEmpty());
}

// Every row starts with "7" in the box and the caret behind it. Text that is taken therefore shows
// after the 7, and a refused paste leaves just "7".
void TestItemsInput::pasteGuard_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("message"); // empty: taken without a word

    const QString unstorable = msg(PurchaseTexts::kNotStorable);
    // A phone or a sum keeps what it takes, without a word.
    QTest::newRow("letters into a phone") << u"PokupkaTxt1"_s << u"12ab"_s << u"712"_s << QString();
    QTest::newRow("letters into a card phone") << u"BzDTxt5"_s << u"тел. 12"_s << u"712"_s << QString();
    // The plus, brackets, spaces and hyphens go and eleven digits remain, 74951234567, which
    // follow the 7 already there.
    QTest::newRow("formatted phone") << u"BzDTxt6"_s << u"+7 (495) 123-45-67"_s << u"774951234567"_s << QString();
    QTest::newRow("nothing a phone takes") << u"PokupkaTxt2"_s << u"тел."_s << u"7"_s << QString();
    // In a digit box the emoji is dropped like a letter, without the message that a free text box
    // would give.
    QTest::newRow("emoji into a phone") << u"PokupkaTxt1"_s << u"1😀2"_s << u"712"_s << QString();
    QTest::newRow("digits into a phone") << u"PokupkaTxt1"_s << u"123"_s << u"7123"_s << QString();
    QTest::newRow("comma into the sum") << u"PokupkaTxt5"_s << u"5,50"_s << u"75,50"_s << QString();
    QTest::newRow("letter into the sum") << u"PokupkaTxt5"_s << u"5 р"_s << u"75"_s << QString();
    // The spaces and the letter are dropped and the comma stays as the one separator, so the final
    // dot goes too: 1500,50 after the 7.
    QTest::newRow("one separator in the sum") << u"PokupkaTxt5"_s << u"1 500,50 р."_s << u"71500,50"_s << QString();
    QTest::newRow("a year keeps its length") << u"PokupkaTxt4"_s << u"1a9"_s << u"719"_s << QString();
    // A paste that does not fit is refused as a whole. Cutting it to 71 would leave a day that
    // nobody entered.
    QTest::newRow("too long for a day") << u"PokupkaTxt3"_s << u"12"_s << u"7"_s << QString();
    QTest::newRow("check mark") << u"PokupkaTxt0"_s << u"✓"_s << u"7"_s << unstorable;
    // A free text box refuses the whole paste because of one character: the storable "Ан" does not
    // get in either.
    QTest::newRow("emoji") << u"BzDTxt1"_s << u"Ан😀"_s << u"7"_s << unstorable;
    QTest::newRow("Chinese item") << u"PokupkaTxt6"_s << u"电视"_s << u"7"_s << unstorable;
    QTest::newRow("line break") << u"PokupkaTxt7"_s << u"A1\r\nB2"_s << u"7"_s << unstorable;
    QTest::newRow("tab") << u"BzDTxt2"_s << u"a\tb"_s << u"7"_s << unstorable;
    // Both the euro sign and the numero sign exist in code page 1251, so being outside ASCII is no
    // reason to refuse a character.
    QTest::newRow("euro sign is storable") << u"PokupkaTxt6"_s << u"€ №1"_s << u"7€ №1"_s << QString();
    // The first letter stays small because it is no longer the first character of the box; the 7
    // stands before it.
    QTest::newRow("Cyrillic name") << u"BzDTxt0"_s << u"ёжиков"_s << u"7ёжиков"_s << QString();
}

void TestItemsInput::pasteGuard()
{
    QFETCH(QString, box);
    QFETCH(QString, clip);
    QFETCH(QString, shown);
    QFETCH(QString, message);

    Env e;
    QVERIFY(e.active());
    QLineEdit* edit = e.box(box);
    edit->setText(u"7"_s);
    edit->setFocus();
    edit->end(false);
    QGuiApplication::clipboard()->setText(clip);
    edit->paste(); // what the context menu, a drop or Shift+Insert do
    QCOMPARE(edit->text(), shown);
    // A refusal is told only after the edit, from the event loop. The loop gets a turn before the
    // list is checked, otherwise a wrongly sent message would go unnoticed.
    if (message.isEmpty()) {
        QCoreApplication::processEvents();
        QVERIFY(e.messages().shown.isEmpty());
    } else {
        // The message comes later than the paste, so the comparison is repeated until it arrives
        // or the time runs out.
        QTRY_COMPARE(e.messages().texts(), QStringList {message});
        QCOMPARE(e.messages().shown.first().kind, FakeMessages::Shown::Error);
    }
}

void TestItemsInput::typedUnstorableCharacterIsRefused()
{
    Env e;
    QVERIFY(e.active());
    QLineEdit* goods = e.goodsEdit();
    e.goodsBox()->setFocus();
    // The keys go to the combo box while the text is read from its inner line edit. Typing is
    // judged key by key, so "Чай" stays and only the check mark is refused.
    typeText(e.goodsBox(), u"Чай✓"_s);
    QCOMPARE(goods->text(), u"Чай"_s);
    QTRY_COMPARE(e.messages().texts(), QStringList {msg(PurchaseTexts::kNotStorable)});
    // The goods box takes a pasted text only when the file can hold it.
    QGuiApplication::clipboard()->setText(u"ник 電"_s);
    goods->paste();
    // Refused as a whole: the storable "ник" in front must not be added without the rest.
    QCOMPARE(goods->text(), u"Чай"_s);
    QGuiApplication::clipboard()->setText(u"ник"_s);
    goods->paste();
    QCOMPARE(goods->text(), u"Чайник"_s);
}

void TestItemsInput::programTextIsNotJudged()
{
    // A card file may hold anything in a phone line; it is shown and stays editable.
    Env e;
    QVERIFY(e.active());
    QLineEdit* phone = e.box(u"BzDTxt5"_s);
    // Text set by the program passes by the digit filter, so the hyphen stays in a phone box.
    phone->setText(u"12-34"_s);
    QCOMPARE(phone->text(), u"12-34"_s);
    phone->setFocus();
    // The 5 makes 12-345, the first Backspace gives 12-34 and the second 12-3.
    typeText(phone, u"5\b\b"_s);
    QCOMPARE(phone->text(), u"12-3"_s);
    QGuiApplication::clipboard()->setText(u"9"_s);
    phone->paste();
    // Only the pasted part is judged. The hyphen already in the box is neither removed nor a
    // reason to refuse the 9.
    QCOMPARE(phone->text(), u"12-39"_s);
    QCoreApplication::processEvents();
    QVERIFY(e.messages().shown.isEmpty());
}

void TestItemsInput::capitalisation()
{
    Env e;
    QVERIFY(e.active());
    QLineEdit* surname = e.box(u"BzDTxt0"_s);
    surname->setFocus();
    typeText(surname, u"и"_s);
    QCOMPARE(surname->text(), u"И"_s);
    // Changing the letter to a capital must leave the caret behind it; with the caret at 0 the
    // following letters would land in front of it.
    QCOMPARE(surname->cursorPosition(), 1);
    typeText(surname, u"ванов"_s);
    QCOMPARE(surname->text(), u"Иванов"_s);
    surname->setText(u"иванов"_s);
    surname->end(false);
    // Five Backspaces leave the first of the six letters. It has to read as a capital although the
    // program put the text in with a small one.
    typeText(surname, u"\b\b\b\b\b"_s);
    QCOMPARE(surname->text(), u"И"_s);

    QLineEdit* serial = e.box(u"PokupkaTxt7"_s); // serial numbers keep their case
    serial->setFocus();
    typeText(serial, u"p"_s);
    QCOMPARE(serial->text(), u"p"_s);
    e.goodsBox()->setFocus();
    typeText(e.goodsBox(), u"ё"_s);
    QCOMPARE(e.goodsBox()->currentText(), u"Ё"_s);
}

void TestItemsInput::caretAtEndOnFocus_data()
{
    QTest::addColumn<QString>("box");
    // The focus reason travels through the table as an int and is cast back in the test.
    QTest::addColumn<int>("reason");
    QTest::newRow("birth year by Tab") << u"BzDTxt4"_s << int(Qt::TabFocusReason);
    QTest::newRow("surname by Tab") << u"BzDTxt0"_s << int(Qt::TabFocusReason);
    QTest::newRow("sum by Backtab") << u"PokupkaTxt5"_s << int(Qt::BacktabFocusReason);
    QTest::newRow("buyer by program") << u"PokupkaTxt0"_s << int(Qt::OtherFocusReason);
    QTest::newRow("goods by Tab") << u"PokupkaTovar"_s << int(Qt::TabFocusReason);
    QTest::newRow("serial by shortcut") << u"PokupkaTxt7"_s << int(Qt::ShortcutFocusReason);
}

void TestItemsInput::caretAtEndOnFocus()
{
    QFETCH(QString, box);
    QFETCH(int, reason);

    Env e;
    QVERIFY(e.active());
    QWidget* target = e.widget(box);
    // The goods box is a combo box: it takes the focus itself, but caret and selection belong to
    // its inner line edit. A cast of the box to QLineEdit would give null.
    QLineEdit* edit = box == u"PokupkaTovar"_s ? e.goodsEdit() : qobject_cast<QLineEdit*>(target);
    // The birth year keeps the 19 it starts with, since the test continues that text at its end.
    if (box == u"BzDTxt4"_s)
        QCOMPARE(edit->text(), u"19"_s);
    else
        edit->setText(u"Иванов"_s);
    // Leaves a selection and a caret near the start, so that both have to be put right when the
    // focus arrives.
    edit->setSelection(0, 1);
    // The focus must first be elsewhere, or setFocus() on the box would be no move into it.
    e.itemList()->setFocus();
    target->setFocus(static_cast<Qt::FocusReason>(reason));
    QCOMPARE(QApplication::focusWidget(), target);
    QVERIFY(!edit->hasSelectedText());
    QCOMPARE(edit->cursorPosition(), edit->text().size());
    if (box == u"BzDTxt4"_s) {
        // QLineEdit normally selects its whole text when entered by Tab, and typing would then
        // replace 19 and leave 70. With the caret at the end the result is 1970.
        typeText(target, u"70"_s);
        QCOMPARE(edit->text(), u"1970"_s);
    }
}

void TestItemsInput::focusBackFromMenuKeepsSelection_data()
{
    QTest::addColumn<int>("reason");
    QTest::newRow("its context menu closed") << int(Qt::PopupFocusReason);
    QTest::newRow("back from another program") << int(Qt::ActiveWindowFocusReason);
}

void TestItemsInput::focusBackFromMenuKeepsSelection()
{
    // The focus returning to the same box is no move into it: Copy and Paste of the
    // context menu must still act on the selected part.
    QFETCH(int, reason);
    Env e;
    QVERIFY(e.active());
    QLineEdit* surname = e.box(u"BzDTxt0"_s);
    surname->setText(u"Иванов"_s);
    surname->setFocus();
    surname->setSelection(0, 3);
    // The event is sent by hand to a box that already has the focus, which imitates the return
    // from a menu or another program without opening either.
    QFocusEvent back(QEvent::FocusIn, static_cast<Qt::FocusReason>(reason));
    QApplication::sendEvent(surname, &back);
    QCOMPARE(surname->selectedText(), u"Ива"_s);
    QGuiApplication::clipboard()->setText(u"Пет"_s);
    surname->paste();
    // The paste replaces the selected "Ива". Had the selection been lost, "Пет" would have been
    // added to the whole surname.
    QCOMPARE(surname->text(), u"Петнов"_s);
}

void TestItemsInput::listClicksKeepSelection()
{
    // As a list box: a click below the lines, a Ctrl+click or a middle click never
    // leaves the item list without the selected line or moves it elsewhere.
    Env e;
    QVERIFY(e.active());
    e.addItems(2);
    QListWidget* list = e.items();
    list->setCurrentRow(0);
    const QPoint below(list->viewport()->width() / 2, list->viewport()->height() - 2);
    // Proves that the point lies below the last line; on an item the click would test something
    // else.
    QVERIFY(!list->indexAt(below).isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(e.selected(), 0);
    const QPoint first = list->visualItemRect(list->item(0)).center();
    const QPoint second = list->visualItemRect(list->item(1)).center();
    // A Ctrl+click on the selected line would by default take the selection away in a Qt list;
    // here it must stay.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, first);
    QCOMPARE(e.selected(), 0);
    QTest::mouseClick(list->viewport(), Qt::MiddleButton, {}, second);
    QCOMPARE(e.selected(), 0);
    // On another line a Ctrl+click acts like a plain click and moves the selection there.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, second);
    QCOMPARE(e.selected(), 1);
}

void TestItemsInput::enterPressesFocusedButton()
{
    // Tab to a button and Enter presses it, as Space does.
    Env e;
    QVERIFY(e.active());
    e.addItems(1);
    e.items()->setCurrentRow(0);
    bool ran = false;
    whenEditorOpens(
        [](ItemEditor* d) {
            d->nameEdit()->setText(u"Другое"_s);
            d->cancelButton()->setFocus();
            // Enter must press the focused Cancel and not the default OK, which would store the
            // changed name.
            QTest::keyClick(d->cancelButton(), Qt::Key_Return);
        },
        &ran);
    e.editSelected();
    QVERIFY(ran);
    QCOMPARE(e.itemLines(), QStringList {u" 1 А №111"_s});

    // Reset because it is still true from the first dialog, and the check below would pass even if
    // the second never opened.
    ran = false;
    whenEditorOpens(
        [](ItemEditor* d) {
            d->serialNumberEdit()->clear(); // OK is no default button now, yet focused it takes Enter
            d->okButton()->setFocus();
            // This is the Enter of the number pad, a different key code from the Return used
            // above.
            QTest::keyClick(d->okButton(), Qt::Key_Enter, Qt::KeypadModifier);
        },
        &ran);
    e.editSelected();
    QVERIFY(ran);
    // The serial number was cleared and stored empty, which leaves the numero sign with nothing
    // after it.
    QCOMPARE(e.itemLines(), QStringList {u" 1 А №"_s});

    // The panel's OK: with the surname empty, Enter on it runs the checks.
    e.okButton()->setFocus();
    QTest::keyClick(e.okButton(), Qt::Key_Return);
    QCOMPARE(e.messages().texts(), QStringList {msg(PurchaseTexts::kNoSurname)});
}

void TestItemsInput::noLengthLimitOnFreeText()
{
    // Boxes without a limit take any length, by typing, pasting or from a file.
    Env e;
    QVERIFY(e.active());
    // 40000 characters exceed QLineEdit's default limit of 32767, so a box left at that default
    // would cut the text and fail here.
    const QString longText(40000, u'я');
    QLineEdit* item = e.box(u"PokupkaTxt6"_s);
    item->setText(longText);
    QCOMPARE(item->text().size(), longText.size());
    item->clear();
    item->setFocus();
    QGuiApplication::clipboard()->setText(longText);
    // Pasting takes another path than setText(): it goes through the check for storable text,
    // which must not shorten a long one.
    item->paste();
    QCOMPARE(item->text().size(), longText.size());
}

// Creates the QApplication and runs the slots. The class with Q_OBJECT is declared in a .cpp file,
// so the moc output has to be included after it.
QTEST_MAIN(TestItemsInput)
#include "test_items_input.moc"

/*
 * Runs the main window on a copy of four fixture cards, or on cards a test makes itself, and uses
 * the search window as a clerk does: Ctrl+F, a typed query, then keys or the mouse on the results.
 * Most tests go through start(), which returns null when the window fails to come up, then
 * search(), and read the answer back with countLine, resultRows and warrantyColumn. Cards, clock
 * and loading mode are set before the window starts. Comparisons with QCOMPARE expect an answer at
 * once, those with QTRY_COMPARE allow for one from another thread or a fresh reading of the cards.
 */
#include "buyer_list_panel.h"
#include "card_format.h"
#include "cp1251.h"
#include "fault_seam.h"
#include "index_loader.h"
#include "main_window.h"
#include "search_placement.h"
#include "search_texts.h"
#include "search_window.h"
#include "test_files.h"
#include "window_fixture.h"
#include "window_texts.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// Position of the warranty column and, as it comes last, also the number of purchase columns
// before it, which is how resultRow uses it.
constexpr int kWarrantyColumn = 6;

const QStringList kFixtureCards {u"00000001.dat"_s, u"00000002.dat"_s, u"00000003.dat"_s, u"00000004.dat"_s};

// The program on a copy of the search fixture's cards, or on an empty Baza.
std::unique_ptr<WindowFixture> start(bool withCards = true, bool inBackground = false)
{
    auto run = std::make_unique<WindowFixture>();
    if (withCards) {
        for (const QString& name : kFixtureCards)
            run->putCard(name, testData(u"search/Baza/"_s + name));
    }
    // Set before the start, because it decides how that start reads the cards.
    run->shop().loadInBackground = inBackground;
    if (!run->start())
        return nullptr;
    return run;
}

QWidget* searchWindow(const WindowFixture& run)
{
    return run.find<QWidget>(u"SearchWindow"_s);
}
QLineEdit* query(const WindowFixture& run)
{
    return run.find<QLineEdit>(u"SearchQuery"_s);
}
QTableView* results(const WindowFixture& run)
{
    return run.find<QTableView>(u"SearchResults"_s);
}
QString countLine(const WindowFixture& run)
{
    return run.find<QLabel>(u"SearchCount"_s)->text();
}

// Ctrl+F where the clerk is in the main window.
void pressCtrlF(const WindowFixture& run)
{
    // A search may have left its own window in front, so the main window is made active first and
    // the key goes to whatever has the focus there.
    run.window()->activateWindow();
    QTRY_VERIFY(run.window()->isActiveWindow());
    QWidget* at = QApplication::focusWidget();
    QTest::keyClick(at ? at : run.window(), Qt::Key_F, Qt::ControlModifier);
}

// Ctrl+F, then the query typed as the clerk types it.
void search(const WindowFixture& run, const QString& text)
{
    pressCtrlF(run);
    QLineEdit* box = query(run);
    QTRY_VERIFY(box->hasFocus());
    // The window keeps its last query, so the box is emptied before typing; otherwise a second
    // search in the same test would depend on what Ctrl+F had selected.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    typeText(box, text);
}

// A result row as the clerk reads it, the columns of the purchase joined by " | "; the
// warranty column, last, has its own test.
QString resultRow(const WindowFixture& run, int row)
{
    const QAbstractItemModel* m = results(run)->model();
    QStringList cells;
    // Empty cells are kept, so a buyer without purchases reads as name and phone followed by four
    // empty columns and their separators.
    for (int c = 0; c < kWarrantyColumn; ++c)
        cells << m->index(row, c).data().toString();
    return cells.join(u" | "_s);
}

QStringList warrantyColumn(const WindowFixture& run)
{
    const QAbstractItemModel* m = results(run)->model();
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, kWarrantyColumn).data().toString();
    return out;
}

QStringList resultRows(const WindowFixture& run)
{
    QStringList out;
    for (int r = 0; r < results(run)->model()->rowCount(); ++r)
        out << resultRow(run, r);
    return out;
}

bool italic(const WindowFixture& run, int row)
{
    // Only the first cell of the row is looked at. A cell without a font of its own gives a
    // default QFont, which is not italic.
    return results(run)->model()->index(row, 0).data(Qt::FontRole).value<QFont>().italic();
}

} // namespace

// Each slot starts a program of its own, so no cards or queries pass from one test to the next.
// Slots whose names end in _data fill the rows for the test they are named after.
class TestSearchWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void menuItem();
    void matching_data();
    void matching();
    void warrantyStatus_data();
    void warrantyStatus();
    void editedTermsShowAtTheNextSearch();
    void downEnterOpensThePurchase();
    void doubleClickOpensThePurchase();
    void buyerWithoutPurchasesOpensTheCard();
    void escClosesAndTheQueryStays();
    void newPurchaseForTheRowsBuyer();
    void captionsFitTheirColumns();
    void placedInsideTheScreen_data();
    void placedInsideTheScreen();
    void emptyBaza();
    void manyResultsShowTheFirst500();
    void rebuildShowsProgressAndTheOldIndexAnswers();
    void rebuildOfAFollowedFolderReadsOnlyWhatChanged();
    void backgroundStartFillsTheList();
    void recordedPurchaseIsFoundAtOnce();
    void anotherTillsChangesShowWithQueryAndSelectionKept_data();
    void anotherTillsChangesShowWithQueryAndSelectionKept();
};

void TestSearchWindow::menuItem()
{
    auto run = start();
    QVERIFY(run);
    QAction* found = run->action(u"EditFound"_s);
    QVERIFY(found->isVisible());
    QCOMPARE(found->text(), u"&Поиск"_s);
    QCOMPARE(found->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    // The window already exists at start-up and is only hidden, so the helpers can find it and its
    // parts before the first Ctrl+F.
    QVERIFY(!searchWindow(*run)->isVisible());
    run->trigger(u"EditFound"_s);
    QTRY_VERIFY(searchWindow(*run)->isVisible());
    // Non-modal: the main window still takes the clerk's typing.
    QVERIFY(!searchWindow(*run)->isModal());
    QCOMPARE(searchWindow(*run)->windowTitle(), u"Поиск"_s);
    const QAbstractItemModel* m = results(*run)->model();
    QStringList headers;
    for (int c = 0; c < m->columnCount(); ++c)
        headers << m->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers,
             (QStringList {u"Покупатель"_s, u"Телефон"_s, u"Дата покупки"_s, u"Товар"_s, u"Изделие"_s,
                           u"Серийный номер"_s, u"Гарантия"_s}));
}

// Each row gives a typed query, the count line, the result rows in order, and whether they are in
// italics. In the expected rows the items of one purchase keep the order of the card, and the
// purchases of one buyer run from newest to oldest.
void TestSearchWindow::matching_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("marked");
    const QString petrov = u"Петров Иван Сергеевич | 8 (912) 123-45-67 | "_s;
    const QString semenova = u"Семёнова Алёна Петровна | +7 912 765-43-21, 222-33-44 | "_s;
    const QString sidorov = u"Сидоров Олег Петрович | 333-22-11, 777-00-00 | "_s;
    // Hyphen, slash and letter case do not count, and the Cyrillic а is taken as the Latin letter:
    // "sn-123/а" becomes SN123A.
    QTest::newRow("serial with separators and Cyrillic а")
        << u"sn-123/а"_s << u"Найдено: 1"_s << QStringList {petrov + u"15.06.2005 | Телевизор | Телевизор | SN123A"_s}
        << false;
    // SN-123 is the whole serial once the hyphen is dropped, so this purchase of 2003 comes before
    // the two serials that only begin with the query. Those follow by date, 2006 before 2005.
    QTest::newRow("exact serial first, then newest")
        << u"sn123"_s << u"Найдено: 3"_s
        << QStringList {sidorov + u"05.05.2003 | Пылесос | Пылесос | SN-123"_s,
                        semenova + u"20.12.2006 | Стиральная машина | Шланг | SN1234"_s,
                        petrov + u"15.06.2005 | Телевизор | Телевизор | SN123A"_s}
        << false;
    // The keys that type "ыт" on a Russian keyboard type "sn" on a Latin one, so the query is
    // found as sn1234. The rows are then in italics and the count line says why.
    QTest::newRow("wrong keyboard layout, said in the count line")
        << u"ыт1234"_s << u"Найдено: 1 (курсивом — найдено в другой раскладке)"_s
        << QStringList {semenova + u"20.12.2006 | Стиральная машина | Шланг | SN1234"_s} << true;
    QTest::newRow("Cyrillic look-alikes in a stored serial")
        << u"AB777K"_s << u"Найдено: 1"_s
        << QStringList {semenova + u"01.03.2004 | Холодильник | Холодильник | АВ-777/к"_s} << false;
    // The leading 8 stands for +7, so the digits 8912765 match the start of +7 912 765-43-21. Both
    // items of the washing machine purchase are listed, each in a row of its own.
    QTest::newRow("phone, 8 as +7")
        << u"8 (912) 765"_s << u"Найдено: 3"_s
        << QStringList {semenova + u"20.12.2006 | Стиральная машина | Стиральная машина | WM-500.1"_s,
                        semenova + u"20.12.2006 | Стиральная машина | Шланг | SN1234"_s,
                        semenova + u"01.03.2004 | Холодильник | Холодильник | АВ-777/к"_s}
        << false;
    // The iron was sold without items, so its purchase still has one row, with item and serial
    // empty.
    QTest::newRow("phone +7 against 8 on the card")
        << u"+7 (912) 123-45-67"_s << u"Найдено: 3"_s
        << QStringList {petrov + u"03.01.2006 | Утюг |  | "_s,
                        petrov + u"15.06.2005 | Телевизор | Телевизор | SN123A"_s,
                        petrov + u"15.06.2005 | Телевизор | Пульт | P-17"_s}
        << false;
    // The query matches the start of a surname and of two patronymics: 3 rows for Петров, 3 for
    // Петровна and 1 for Петрович, 7 in all. The rows stay together by buyer here, unlike the
    // serial search above, where dates order the rows across buyers.
    QTest::newRow("Latin e and p inside a Cyrillic surname")
        << u"Пeтpов"_s << u"Найдено: 7"_s
        << QStringList {petrov + u"03.01.2006 | Утюг |  | "_s,
                        petrov + u"15.06.2005 | Телевизор | Телевизор | SN123A"_s,
                        petrov + u"15.06.2005 | Телевизор | Пульт | P-17"_s,
                        semenova + u"20.12.2006 | Стиральная машина | Стиральная машина | WM-500.1"_s,
                        semenova + u"20.12.2006 | Стиральная машина | Шланг | SN1234"_s,
                        semenova + u"01.03.2004 | Холодильник | Холодильник | АВ-777/к"_s,
                        sidorov + u"05.05.2003 | Пылесос | Пылесос | SN-123"_s}
        << false;
    QTest::newRow("buyer without purchases")
        << u"555-12"_s << u"Найдено: 1"_s << QStringList {u"Иванов Пётр Ильич | 555 12 34 |  |  |  | "_s} << false;
    // Each typed word has to begin a word of the name: "семен" begins Семёнова and "ал" begins
    // Алёна.
    QTest::newRow("name words, Ё as Е")
        << u"семен ал"_s << u"Найдено: 3"_s
        << QStringList {semenova + u"20.12.2006 | Стиральная машина | Стиральная машина | WM-500.1"_s,
                        semenova + u"20.12.2006 | Стиральная машина | Шланг | SN1234"_s,
                        semenova + u"01.03.2004 | Холодильник | Холодильник | АВ-777/к"_s}
        << false;
    // Goods and item bear the same name here, yet the purchase is listed once.
    QTest::newRow("goods") << u"пыл"_s << u"Найдено: 1"_s
                           << QStringList {sidorov + u"05.05.2003 | Пылесос | Пылесос | SN-123"_s} << false;
    QTest::newRow("item name") << u"шланг"_s << u"Найдено: 1"_s
                               << QStringList {semenova + u"20.12.2006 | Стиральная машина | Шланг | SN1234"_s}
                               << false;
    QTest::newRow("nothing") << u"нет такого"_s << u"Ничего не найдено."_s << QStringList {} << false;
}

void TestSearchWindow::matching()
{
    QFETCH(QString, typed);
    QFETCH(QString, count);
    QFETCH(QStringList, rows);
    QFETCH(bool, marked);
    auto run = start();
    QVERIFY(run);
    search(*run, typed);
    // Compared without waiting: below the limit for answering behind the window, the answer is
    // there as soon as the last key is handled.
    QCOMPARE(countLine(*run), count);
    QCOMPARE(resultRows(*run), rows);
    for (int r = 0; r < rows.size(); ++r)
        QCOMPARE(italic(*run, r), marked);
    QVERIFY(run->messages().shown.isEmpty());

    // Answered behind the window's thread, as for a big shop, while each key asks again:
    // the last query's answer is the one shown.
    run->find<SearchWindow>(u"SearchWindow"_s)->setAnsweredBehindFrom(0);
    search(*run, typed);
    QTRY_COMPARE(countLine(*run), count);
    QTRY_COMPARE(resultRows(*run), rows);
    for (int r = 0; r < rows.size(); ++r)
        QCOMPARE(italic(*run, r), marked);
}

// The rows follow from the dates of purchase. Without a terms file the warranty is 12 months; with
// it, goods marked as complex also have a return window of 15 days, which the column shows first
// while it is open. An empty tip that is null means that the tool tip is not checked.
void TestSearchWindow::warrantyStatus_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("terms");
    QTest::addColumn<QStringList>("statuses");
    // The first row's tool tip, where it says more than the column.
    QTest::addColumn<QString>("tip");
    // 15.06.2005 plus 12 months is 15.06.2006. From 2 March that leaves 29 + 30 + 31 + 15 = 105
    // days.
    QTest::newRow("default period") << u"sn123a"_s << QDate(2006, 3, 2) << false
                                    << QStringList {u"до 15.06.2006 (ещё 105 дн.)"_s} << QString();
    // The file gives Телевизор 24 months, so the end moves on by a year: 105 + 365 = 470 days.
    QTest::newRow("period of the goods") << u"sn123a"_s << QDate(2006, 3, 2) << true
                                         << QStringList {u"до 15.06.2007 (ещё 470 дн.)"_s}
                                         << u"до 15.06.2007 (ещё 470 дн.)"_s;
    // Every item of the purchase has the purchase's goods' period.
    QTest::newRow("another item of the purchase")
        << u"P-17"_s << QDate(2006, 3, 2) << true << QStringList {u"до 15.06.2007 (ещё 470 дн.)"_s} << QString();
    // 15.06.2005 plus 15 days is 30.06.2005, 10 days after the 20th. The column has room for the
    // return window alone, so the tip adds the warranty behind it.
    QTest::newRow("return window of complex goods")
        << u"sn123a"_s << QDate(2005, 6, 20) << true << QStringList {u"возврат ещё 10 дн."_s}
        << u"возврат ещё 10 дн.; до 15.06.2007 (ещё 725 дн.)"_s;
    // The three rows come in the order of the sn123 search. The vacuum cleaner is not in the file
    // and ran out after 12 months, on 05.05.2004; the purchase of 20.12.2006 can be returned until
    // 04.01.2007, 11 days on; the television set runs to 15.06.2007.
    QTest::newRow("expired, return window open, running")
        << u"sn123"_s << QDate(2006, 12, 24) << true
        << QStringList {u"истекла 05.05.2004"_s, u"возврат ещё 11 дн."_s, u"до 15.06.2007 (ещё 173 дн.)"_s}
        << QString();
    // The warranty belongs to an item, so a row without one leaves the column empty, even though
    // its purchase has a date.
    QTest::newRow("purchase without items")
        << u"утюг"_s << QDate(2006, 3, 2) << true << QStringList {QString()} << QString();
    QTest::newRow("buyer without purchases")
        << u"555-12"_s << QDate(2006, 3, 2) << true << QStringList {QString()} << QString();
}

void TestSearchWindow::warrantyStatus()
{
    QFETCH(QString, typed);
    QFETCH(QDate, today);
    QFETCH(bool, terms);
    QFETCH(QStringList, statuses);
    QFETCH(QString, tip);
    // Built by hand and not with start(), because the terms file and the day have to be in place
    // before the program starts.
    auto run = std::make_unique<WindowFixture>();
    for (const QString& name : kFixtureCards)
        run->putCard(name, testData(u"search/Baza/"_s + name));
    if (terms) {
        QVERIFY(writeBytes(run->path(u"Garantiya.ini"_s),
                           u"[Сроки]\r\nТелевизор=24, технически сложный\r\n"
                           u"Стиральная машина=по умолчанию, технически сложный\r\n"_s.toUtf8()));
    }
    run->fakes.clock.day = today;
    QVERIFY(run->start());
    search(*run, typed);
    QCOMPARE(warrantyColumn(*run), statuses);
    QVERIFY(run->messages().shown.isEmpty());
    // QString() in the data is null and skips this check. An empty string that is not null would
    // be compared.
    if (!tip.isNull())
        QCOMPARE(results(*run)->model()->index(0, kWarrantyColumn).data(Qt::ToolTipRole).toString(), tip);
}

// Edits the terms file while the search window is closed. The old query stays in the box, so
// opening the window again has to read the terms anew and answer without a key being typed.
void TestSearchWindow::editedTermsShowAtTheNextSearch()
{
    auto run = start();
    QVERIFY(run);
    search(*run, u"sn123a"_s);
    QCOMPARE(warrantyColumn(*run), QStringList {u"до 15.06.2006 (ещё 105 дн.)"_s});
    QTest::keyClick(query(*run), Qt::Key_Escape);
    QTRY_VERIFY(!searchWindow(*run)->isVisible());
    QVERIFY(writeBytes(run->path(u"Garantiya.ini"_s), u"[Общие]\nПо умолчанию=36\n"_s.toUtf8()));
    pressCtrlF(*run);
    QTRY_VERIFY(searchWindow(*run)->isVisible());
    // 36 months from 15.06.2005 end on 15.06.2008. That is 836 days from 2 March 2006: 470 to June
    // 2007 and 366 more, as the year after it holds a 29 February.
    QCOMPARE(warrantyColumn(*run), QStringList {u"до 15.06.2008 (ещё 836 дн.)"_s});
}

// Goes from the query to a purchase by keyboard alone. The first Down moves the focus into the
// table and lands on row 0; it takes a second one to reach row 1, the hose in Семёнова's washing
// machine purchase.
void TestSearchWindow::downEnterOpensThePurchase()
{
    auto run = start();
    QVERIFY(run);
    search(*run, u"sn123"_s);
    QTest::keyClick(query(*run), Qt::Key_Down);
    QTRY_VERIFY(results(*run)->hasFocus());
    QCOMPARE(results(*run)->currentIndex().row(), 0);
    QTest::keyClick(results(*run), Qt::Key_Down);
    QCOMPARE(results(*run)->currentIndex().row(), 1);
    QTest::keyClick(results(*run), Qt::Key_Return);

    // Семёнова's card, her second purchase as a recorded purchase, the hose selected.
    QCOMPARE(run->cardBox(0)->text(), u"Семёнова"_s);
    QCOMPARE(run->cardBox(5)->text(), u"+7 912 765-43-21"_s);
    QCOMPARE(run->lines(run->purchaseList()), (QStringList {u" 1 Холодильник"_s, u" 2 Стиральная машина"_s}));
    // The card lists purchases oldest first, so this one is at index 1 there although it is the
    // newest.
    QCOMPARE(run->selectedRow(run->purchaseList()), 1);
    QVERIFY(!run->newPurchaseShown());
    QCOMPARE(run->purchaseHeading()->text(), msg(WindowTexts::kRecordedPurchaseHeading));
    QCOMPARE(run->goodsEdit()->text(), u"Стиральная машина"_s);
    QCOMPARE(run->purchaseBox(3)->text(), u"20"_s);
    QCOMPARE(run->purchaseBox(4)->text(), u"2006"_s);
    QCOMPARE(run->lines(run->itemList()), (QStringList {u" 1 Стиральная машина №WM-500.1"_s, u" 2 Шланг №SN1234"_s}));
    QCOMPARE(run->selectedRow(run->itemList()), 1);
    QVERIFY(run->backButton()->isVisible());
    // Opening changed nothing on disk.
    QCOMPARE(run->card(u"00000002.dat"_s), testData(u"search/Baza/00000002.dat"_s));
}

// Uses a serial found in one row only, the second item of its purchase, so that opening has to
// select the item as well as the purchase.
void TestSearchWindow::doubleClickOpensThePurchase()
{
    auto run = start();
    QVERIFY(run);
    search(*run, u"P-17"_s);
    QCOMPARE(countLine(*run), u"Найдено: 1"_s);
    QTableView* view = results(*run);
    const QRect cell = view->visualRect(view->model()->index(0, 5));
    // Mouse events go to the viewport, and visualRect gives its coordinates. The click comes
    // before the double click, at the same point, as from a real mouse.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(run->cardBox(0)->text(), u"Петров"_s);
    QCOMPARE(run->selectedRow(run->purchaseList()), 0);
    QCOMPARE(run->goodsEdit()->text(), u"Телевизор"_s);
    QCOMPARE(run->selectedRow(run->itemList()), 1);
    QCOMPARE(run->lines(run->itemList()).value(1), u" 2 Пульт №P-17"_s);
}

void TestSearchWindow::buyerWithoutPurchasesOpensTheCard()
{
    auto run = start();
    QVERIFY(run);
    search(*run, u"иванов п"_s);
    QCOMPARE(resultRows(*run).size(), 1);
    // Enter in the query box opens the first row, with no need to move into the table.
    QTest::keyClick(query(*run), Qt::Key_Return);
    QCOMPARE(run->cardBox(0)->text(), u"Иванов"_s);
    QCOMPARE(run->cardBox(1)->text(), u"Пётр"_s);
    QVERIFY(run->lines(run->purchaseList()).isEmpty());
    // There is no purchase to show, so the panel stays ready for a new one.
    QVERIFY(run->newPurchaseShown());
}

// Closes the window twice, from the query box and from the results, as each handles Escape with
// the focus in a different widget. After both, the query and its answer have to be there again.
void TestSearchWindow::escClosesAndTheQueryStays()
{
    auto run = start();
    QVERIFY(run);
    search(*run, u"шланг"_s);
    QTest::keyClick(query(*run), Qt::Key_Escape);
    QTRY_VERIFY(!searchWindow(*run)->isVisible());
    pressCtrlF(*run);
    QTRY_VERIFY(searchWindow(*run)->isVisible());
    // From the results too.
    QTest::keyClick(query(*run), Qt::Key_Down);
    QTRY_VERIFY(results(*run)->hasFocus());
    QTest::keyClick(results(*run), Qt::Key_Escape);
    QTRY_VERIFY(!searchWindow(*run)->isVisible());
    pressCtrlF(*run);
    QTRY_VERIFY(searchWindow(*run)->isVisible());
    QCOMPARE(query(*run)->text(), u"шланг"_s);
    // Selected whole, so typing replaces it.
    QCOMPARE(query(*run)->selectedText(), u"шланг"_s);
    QCOMPARE(countLine(*run), u"Найдено: 1"_s);
    QCOMPARE(resultRows(*run).size(), 1);
}

// Takes the three ways to the command in turn, in one run of the program: the shortcut in the
// results, the shortcut in the query box and the button. Each starts a new search, so each also
// checks that the buyer of the previous one is replaced on the panel.
void TestSearchWindow::newPurchaseForTheRowsBuyer()
{
    auto run = start();
    QVERIFY(run);
    QAction* action = run->find<QAction>(u"SearchNewPurchase"_s);
    QVERIFY(action);
    QCOMPARE(action->text(), u"&Новая покупка"_s);
    QCOMPARE(action->toolTip(), u"Покупка для этого покупателя на панели главного окна (Ctrl+Shift+N)"_s);
    QCOMPARE(action->shortcut(), QKeySequence(u"Ctrl+Shift+N"_s));
    search(*run, u"нет такого"_s);
    // With no rows there is no buyer to sell to, so the action is off until a search finds
    // something.
    QVERIFY(!action->isEnabled());

    // From the results: the second row is Семёнова's.
    search(*run, u"sn123"_s);
    QVERIFY(action->isEnabled());
    QTest::keyClick(query(*run), Qt::Key_Down);
    QTRY_VERIFY(results(*run)->hasFocus());
    QTest::keyClick(results(*run), Qt::Key_Down);
    // Acts on the current row, the second one, and not on the first.
    QTest::keyClick(results(*run), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(run->cardBox(0)->text(), u"Семёнова"_s);
    QVERIFY(run->newPurchaseShown());
    QCOMPARE(run->purchaseBox(0)->text(), u"Семёнова"_s);
    QCOMPARE(run->purchaseBox(1)->text(), u"+7 912 765-43-21"_s);
    QCOMPARE(run->purchaseBox(2)->text(), u"222-33-44"_s);
    QTRY_VERIFY(run->window()->isActiveWindow());
    // Name and phones are filled in already, so the clerk can go on with the goods at once.
    QCOMPARE(QApplication::focusWidget(), run->goodsBox());

    // From the query box, for the first row; a buyer without purchases too.
    search(*run, u"555-12"_s);
    QTest::keyClick(query(*run), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(run->cardBox(0)->text(), u"Иванов"_s);
    QCOMPARE(run->purchaseBox(0)->text(), u"Иванов"_s);
    QCOMPARE(run->purchaseBox(1)->text(), u"555 12 34"_s);
    // This buyer has one phone, so the second box has to be emptied: it still held 222-33-44 from
    // the purchase before.
    QCOMPARE(run->purchaseBox(2)->text(), QString());

    // The button, reached by Tab from the results.
    search(*run, u"пыл"_s);
    QTest::keyClick(query(*run), Qt::Key_Down);
    QTRY_VERIFY(results(*run)->hasFocus());
    auto* button = run->find<QWidget>(u"SearchNewPurchaseButton"_s);
    QVERIFY(button);
    QTest::keyClick(results(*run), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), button);
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(run->purchaseBox(0)->text(), u"Сидоров"_s);
    QCOMPARE(run->purchaseBox(1)->text(), u"333-22-11"_s);
    QCOMPARE(run->purchaseBox(2)->text(), u"777-00-00"_s);
    QVERIFY(run->messages().shown.isEmpty());
    // Nothing written.
    for (const QString& name : kFixtureCards)
        QCOMPARE(run->card(name), testData(u"search/Baza/"_s + name));
}

void TestSearchWindow::captionsFitTheirColumns()
{
    // A larger font, as at 150 %: the captions still fit.
    for (const int points : {0, 15}) {
        // The size 0 keeps the application's font as it is; 15 sets that size in points.
        QFont font = QApplication::font();
        if (points > 0)
            font.setPointSize(points);
        // Set before the window is made, so that the columns are laid out for this font from the
        // start.
        QApplication::setFont(font);
        auto run = start();
        QVERIFY(run);
        search(*run, u"sn123"_s);
        const QHeaderView* header = results(*run)->horizontalHeader();
        // The last column is left out of the check.
        for (int c = 0; c < header->count() - 1; ++c) {
            const QString caption = header->model()->headerData(c, Qt::Horizontal).toString();
            // The size hint is the width the header itself needs for its caption, so a narrower
            // section would cut the caption short.
            QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c),
                     qPrintable(caption + u' ' + QString::number(points)));
        }
    }
}

// The expected places are client areas inside a frame of 2 pixels at the sides and bottom and 24
// at the top, while the main window's rectangle includes its frame. The rows imply a gap of 8
// pixels between the two frames.
void TestSearchWindow::placedInsideTheScreen_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("placed");
    const QSize wanted(1140, 420);
    // The main window ends at 710; with the gap of 8 and the frame of 2 the client area starts at
    // 720. Its top is 47 + 24 = 71, so the two frames are level.
    QTest::newRow("wide screen: to the right")
        << QRect(0, 0, 1920, 1050) << QRect(10, 47, 700, 600) << wanted << QRect(720, 71, 1140, 420);
    // 1600 less the frame of 2 less the start at 720 leaves a width of 878.
    QTest::newRow("right edge near: narrowed to it")
        << QRect(0, 0, 1600, 870) << QRect(10, 47, 700, 600) << wanted << QRect(720, 71, 878, 420);
    // To the right only 1366 - 2 - 840 = 524 would remain, which is too narrow, and below the main
    // window there is no room. The window goes to the bottom edge: 738 - 2 - 420 = 316, over the
    // main window and level with its left side.
    QTest::newRow("1366x768, main window tall: as low as it fits, over the main window")
        << QRect(0, 0, 1366, 738) << QRect(10, 47, 820, 640) << wanted << QRect(12, 316, 1140, 420);
    // Below fits: 20 + 250 + 8 + 24 = 302, and the frame ends at 302 + 420 + 2 = 724, inside the
    // 738.
    QTest::newRow("1366x768, room below")
        << QRect(0, 0, 1366, 738) << QRect(10, 20, 820, 250) << wanted << QRect(12, 302, 1140, 420);
    // The wanted 1140 is cut to the screen's width less both frame sides, 667 - 4 = 663, and the
    // left edge moves to 2 to make room for it.
    QTest::newRow("1000 px at 150 %: the whole width and no more")
        << QRect(0, 0, 667, 500) << QRect(7, 31, 600, 420) << wanted << QRect(2, 78, 663, 420);
    // Height gives way as well as width: 300 - 24 - 2 = 274.
    QTest::newRow("small and low screen: its whole area")
        << QRect(0, 0, 640, 300) << QRect(0, 0, 600, 280) << wanted << QRect(2, 24, 636, 274);
    // Positions count from the screen's own left edge at 1920, so its right edge is 3200 and the
    // width left is 3200 - 2 - 2540 = 658. That is still enough to stay on the right, where 524
    // was not.
    QTest::newRow("second screen to the right")
        << QRect(1920, 0, 1280, 1000) << QRect(1930, 40, 600, 500) << wanted << QRect(2540, 64, 658, 420);
}

void TestSearchWindow::placedInsideTheScreen()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, main);
    QFETCH(QSize, wanted);
    QFETCH(QRect, placed);
    const QMargins frame(2, 24, 2, 2);
    const QRect at = SearchPlacement::place(screen, main, wanted, frame);
    QCOMPARE(at, placed);
    // The frame is added back, because a client area inside the screen could still have its title
    // bar or border outside.
    QVERIFY(screen.contains(at.marginsAdded(frame)));
}

// A folder without cards is an ordinary state: the search says that nothing was found and no
// message box appears.
void TestSearchWindow::emptyBaza()
{
    auto run = start(/*withCards=*/false);
    QVERIFY(run);
    search(*run, u"sn123"_s);
    QCOMPARE(countLine(*run), u"Ничего не найдено."_s);
    QCOMPARE(resultRows(*run), QStringList {});
    QVERIFY(run->messages().shown.isEmpty());
}

// Makes 1200 cards, each with one purchase of two items whose serials begin with LOT, so the query
// matches 2400 rows. The count line gives the full number while the table holds the first 500.
void TestSearchWindow::manyResultsShowTheFirst500()
{
    auto run = std::make_unique<WindowFixture>();
    for (int i = 1; i <= 1200; ++i) {
        const QString n = QString::number(i);
        run->putCard(CardFile::fileNameFor(i),
                     cp1251Lines({u"Фам"_s + n, u"Имя"_s, u""_s, n, u""_s, u"1"_s, u" 0 "_s, u"1970"_s, u"1"_s,
                                  u" 1 "_s, u"2005"_s, u"Утюг"_s, u"100"_s, u" 4 "_s, u"Утюг"_s, u"LOT-A"_s + n,
                                  u"Шнур"_s, u"LOT-B"_s + n}));
    }
    QVERIFY(run->start());
    search(*run, u"lot"_s);
    QCOMPARE(countLine(*run), u"Показаны первые 500 из 2 400"_s);
    QCOMPARE(results(*run)->model()->rowCount(), 500);
}

// Follows one full reading behind the window: before it, while it runs and after it. The new card
// is a copy of Иванов's, so the query 555 finds 1 buyer in the old index and 2 in the new one.
void TestSearchWindow::rebuildShowsProgressAndTheOldIndexAnswers()
{
    auto run = start(/*withCards=*/true, /*inBackground=*/true);
    QVERIFY(run);
    const IndexLoader& loader = run->window()->indexLoader();
    // The first reading has to be over, or the F5 below would meet a reading already under way.
    QTRY_VERIFY(loader.ready() && !loader.running());
    QLabel* progress = run->find<QLabel>(u"LoadProgress"_s);
    QVERIFY(!progress->isVisible());
    QCOMPARE(run->buyerLines().size(), 4);

    search(*run, u"555"_s);
    QCOMPARE(countLine(*run), u"Найдено: 1"_s);

    // Another till adds a buyer; F5 in the list reads the cards again behind the window.
    run->putCard(u"00000005.dat"_s, testData(u"search/Baza/00000003.dat"_s));
    QTest::keyClick(run->buyerList(), Qt::Key_F5);
    QVERIFY(loader.running());
    QVERIFY(progress->isVisible());
    QVERIFY(progress->text().startsWith(u"Загрузка карточек"_s));
    // The old index answers meanwhile, without waiting for the new one.
    typeText(query(*run), u"\b5"_s);
    // The backspace and the 5 leave the query at 555 but make the window ask again. The comparison
    // does not wait, so the answer has to come from the old index.
    QCOMPARE(countLine(*run), u"Найдено: 1"_s);
    QVERIFY(loader.running());
    QTRY_VERIFY(!loader.running());
    QVERIFY(!progress->isVisible());
    // No key is pressed after the reading ends, so the window has to repeat the query by itself.
    QTRY_COMPARE(countLine(*run), u"Найдено: 2"_s);
    QCOMPARE(run->buyerLines().size(), 5);
    QVERIFY(run->find<QLabel>(u"SearchReadAt"_s)->text().startsWith(u"Карточки прочитаны: "_s));
}

// With followFolder set, F5 reads only the cards whose files have changed, and does so before the
// key press returns. The test counts those reads and makes sure that no progress is reported for
// them.
void TestSearchWindow::rebuildOfAFollowedFolderReadsOnlyWhatChanged()
{
    auto run = std::make_unique<WindowFixture>();
    for (const QString& name : kFixtureCards) {
        run->putCard(name, testData(u"search/Baza/"_s + name));
        // Well before the reading, so that only a change makes the look read a card.
        QFile card(run->programDir() + u"/Baza/"_s + name);
        QVERIFY(card.open(QIODevice::ReadWrite));
        QVERIFY(card.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    run->shop().followFolder = true;
    QVERIFY(run->start());
    const IndexLoader& loader = run->window()->indexLoader();
    run->trigger(u"FileList"_s);
    QTest::keyClick(run->buyerList(), Qt::Key_End);
    // A buyer is selected and his details are shown, so that the check for empty details after F5
    // means something.
    QVERIFY(!run->buyerDetails().last().isEmpty());

    // A card added by hand; F5 reads it and no other, and the list is new.
    run->putCard(u"00000005.dat"_s, testData(u"search/Baza/00000003.dat"_s));
    // Connected before F5, so that no progress signal can go by uncounted.
    QSignalSpy progress(&loader, &IndexLoader::progressChanged);
    QTest::keyClick(run->buyerList(), Qt::Key_F5);
    QVERIFY(!loader.running());
    // One read for five cards: the four old ones were dated an hour back and are unchanged.
    QCOMPARE(loader.refreshReads(), 1);
    QCOMPARE(progress.count(), 0);
    QVERIFY(!run->find<QLabel>(u"LoadProgress"_s)->isVisible());
    QCOMPARE(run->buyerLines().size(), 5);
    // F5 makes the list anew without a selection, so the three detail lines are empty.
    QCOMPARE(run->buyerDetails(), QStringList(3, QString()));
    search(*run, u"555"_s);
    QCOMPARE(countLine(*run), u"Найдено: 2"_s);
}

void TestSearchWindow::backgroundStartFillsTheList()
{
    // The reading of the cards is held at its first read until the clerk has typed.
    using Platform::FaultSeam::Call;
    std::mutex mutex;
    std::condition_variable released;
    // Guarded by mutex, since the window's thread sets it and the reading thread waits on it. It
    // is declared before run, like the mutex and the condition, so all three outlive the reading
    // that uses them.
    bool release = false;
    // A std::function declared ahead of its value, so that the lambda can name itself when it arms
    // the stall again.
    std::function<void()> hold;
    hold = [&] {
        // Only the reading behind the window is held; a read of the window's own goes on.
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            Platform::FaultSeam::stallAt(Call::Read, 1, hold);
            return;
        }
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is checked before and after each wait, so a release that comes first is
        // not missed and a stray wake-up does not let go. The 10 seconds keep a failed test from
        // hanging for ever.
        released.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
    };
    // Armed before start(), because the reading begins during it.
    Platform::FaultSeam::stallAt(Call::Read, 1, hold);
    const auto letGo = [&] {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            release = true;
        }
        released.notify_all();
    };
    auto run = start(/*withCards=*/true, /*inBackground=*/true);
    // Let go before the run ends whatever happens, or its end waits for the reading.
    const auto done = qScopeGuard([&] {
        // The guard is declared after run and therefore destroyed before it, also when a QVERIFY
        // returns early. A second letGo() after the one in the test does no harm.
        letGo();
        Platform::FaultSeam::disarm();
    });
    QVERIFY(run);
    // The window is up before the cards are read, and a search answers at once.
    QVERIFY(run->window()->isVisible());
    // Holds for certain because the first read is stalled; without the stall four cards could be
    // read before this line.
    QVERIFY(!run->window()->indexLoader().ready());
    search(*run, u"ab777k"_s);
    QCOMPARE(countLine(*run), u"Карточки ещё читаются…"_s);
    QCOMPARE(results(*run)->model()->rowCount(), 0);
    letGo();
    // The answer comes by itself once the cards are read.
    QTRY_COMPARE(countLine(*run), u"Найдено: 1"_s);
    QCOMPARE(query(*run)->text(), u"ab777k"_s);
    QTRY_COMPARE(run->buyerLines().size(), 4);
    QVERIFY(!run->find<QLabel>(u"LoadProgress"_s)->isVisible());
    QVERIFY(!run->find<QLabel>(u"ListLoadProgress"_s)->isVisible());
}

// The purchase goes in through the main window's panel, and the next search has to find it with no
// F5 and no waiting in between.
void TestSearchWindow::recordedPurchaseIsFoundAtOnce()
{
    auto run = start();
    QVERIFY(run);
    run->fillPurchase(u"Иванов"_s, u"555 12 34"_s, QString(), u"Магнитола"_s, u"900"_s);
    run->addItem(u"Магнитола"_s, u"MG-77"_s);
    run->clickOk();
    QVERIFY2(run->messages().shown.isEmpty(), qPrintable(run->messages().last()));
    search(*run, u"mg77"_s);
    QCOMPARE(countLine(*run), u"Найдено: 1"_s);
    // Only the surname and phone were typed, so the full name shows that the purchase went to the
    // buyer's existing card. The date is left out of the comparison, between the two halves of the
    // row.
    QVERIFY(resultRow(*run, 0).startsWith(u"Иванов Пётр Ильич | 555 12 34 | "_s));
    QVERIFY(resultRow(*run, 0).endsWith(u" | Магнитола | Магнитола | MG-77"_s));
}

void TestSearchWindow::anotherTillsChangesShowWithQueryAndSelectionKept_data()
{
    QTest::addColumn<bool>("behind");
    QTest::newRow("answered on the window's thread") << false;
    QTest::newRow("answered behind it") << true;
}

// A refresh from the folder must not disturb the clerk: the query, the chosen result and the buyer
// selected in the list stay, though each of the two rows moves down by one.
void TestSearchWindow::anotherTillsChangesShowWithQueryAndSelectionKept()
{
    QFETCH(bool, behind);
    auto run = std::make_unique<WindowFixture>();
    for (const QString& name : kFixtureCards)
        run->putCard(name, testData(u"search/Baza/"_s + name));
    run->shop().followFolder = true;
    QVERIFY(run->start());
    IndexLoader& loader = run->window()->indexLoader();
    // A limit of 0 sends each search to the other thread, whatever the number of cards.
    if (behind)
        run->find<SearchWindow>(u"SearchWindow"_s)->setAnsweredBehindFrom(0);

    run->trigger(u"FileList"_s);
    QTest::keyClick(run->buyerList(), Qt::Key_End);
    const QStringList buyer = run->buyerDetails();
    QCOMPARE(buyer.size(), 3);
    QVERIFY(!buyer.last().isEmpty());
    // Drops the first two fields between spaces, so the comparison after the refresh does not rest
    // on the number in front, which changes when a buyer comes in above.
    const QString buyerName = run->buyerLines().last().section(u' ', 2);

    search(*run, u"sn123"_s);
    QTRY_COMPARE(countLine(*run), u"Найдено: 3"_s);
    QTest::keyClick(query(*run), Qt::Key_Down);
    QTRY_VERIFY(results(*run)->hasFocus());
    QTest::keyClick(results(*run), Qt::Key_Down);
    QCOMPARE(results(*run)->currentIndex().row(), 1);
    const QString chosen = resultRow(*run, 1);

    // Another till records a purchase that sorts above the chosen one, and adds a buyer who
    // comes first in the list; nothing is pressed here.
    const Purchase sold {u"24"_s, 0, u"2007"_s, u"Утюг"_s, u"1500"_s, {u"Утюг"_s, u"SN-1235"_s}};
    // The bytes of the purchase are added at the end of the card, as a further purchase of the
    // same buyer. SN-1235 only begins with the query, so it stays below the exact SN-123, but its
    // year 2007 puts it above the chosen row of 20.12.2006.
    run->putCard(u"00000001.dat"_s, testData(u"search/Baza/00000001.dat"_s) + CardFile::encodePurchase(sold));
    // A copy of Иванов's card with the surname changed in the card's own encoding; Аванов sorts
    // before everyone else in the list.
    run->putCard(u"00000005.dat"_s,
                 testData(u"search/Baza/00000003.dat"_s).replace(Cp1251::encode(u"Иванов"), Cp1251::encode(u"Аванов")));
    QCOMPARE(run->buyerDetails(), buyer);
    // Connected before the refresh is asked for, so that its signal is counted.
    QSignalSpy refreshed(&loader, &IndexLoader::refreshed);
    loader.refreshNow();
    QVERIFY(refreshed.wait(5000));
    QVERIFY(refreshed.last().first().toBool());

    QCOMPARE(query(*run)->text(), u"sn123"_s);
    QTRY_COMPARE(countLine(*run), u"Найдено: 4"_s);
    QVERIFY(resultRow(*run, 1).endsWith(u" | Утюг | Утюг | SN-1235"_s));
    // The chosen purchase was in row 1 and the new one has taken that place. The selection has to
    // follow the purchase and not the row number.
    QTRY_COMPARE(results(*run)->currentIndex().row(), 2);
    QCOMPARE(resultRow(*run, 2), chosen);
    QVERIFY(results(*run)->selectionModel()->isRowSelected(2, QModelIndex()));
    QCOMPARE(run->find<QLabel>(u"SearchReadAt"_s)->text(),
             msg(SearchTexts::kReadAt) + loader.readAt().toString(u"dd.MM.yyyy HH:mm:ss"_s));

    QCOMPARE(run->buyerLines().size(), 5);
    QVERIFY(run->buyerLines().first().endsWith(u"Аванов Пётр Ильич"_s));
    // The same three lines as before the refresh, so the selection in the buyer list went along
    // with its buyer as well.
    QCOMPARE(run->buyerDetails(), buyer);
    QCOMPARE(run->buyerLines().last().section(u' ', 2), buyerName);
}

QTEST_MAIN(TestSearchWindow)
#include "test_search_window.moc"

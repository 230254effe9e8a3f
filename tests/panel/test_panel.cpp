/*
 * Drives a BuyerListPanel with synthetic mouse and key input and checks its list lines, detail
 * labels, signals, focus, geometry and painted frame. A test writes card files into a temporary
 * folder, then builds the panel on that folder and a Shop, and reads the result back through child
 * widgets found by object name and through the Shop's buyer index. Cards have to be on disk before
 * the panel is built, because its constructor already fills the index and the list; later changes
 * show only after F5, the reload button or refillList. Two numberings run through the checks: the
 * zero-based position of a line in the list, and the row of a buyer in the index, with viewRow
 * leading from the first to the second.
 */
#include "buyer_list_panel.h"
#include "close_button.h"
#include "cp1251.h"
#include "shop.h"
#include "test_files.h"
#include "test_keys.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// What one card file needs. The file is a bare name inside Baza, and home and work are the phone
// lines that the panel shows in TelTxt1 and TelTxt2.
struct Buyer
{
    QString file;
    QString surname;
    QString name;
    QString patronymic;
    QString home;
    QString work;
};

// Five buyers whose files are not in alphabetical order.
const QList<Buyer> kFive = {
    {u"00000001.dat"_qs, u"Сидоров"_qs, u"Пётр"_qs, u"Ильич"_qs, u"111-11-11"_qs, u"211-11-11"_qs},
    {u"00000002.dat"_qs, u"Андреев"_qs, u"Иван"_qs, u"Иванович"_qs, u"122-22-22"_qs, u"222-22-22"_qs},
    {u"00000003.dat"_qs, u"Петров"_qs, u"Олег"_qs, u"Сергеевич"_qs, u"133-33-33"_qs, u"233-33-33"_qs},
    {u"00000004.dat"_qs, u"борисов"_qs, u"Глеб"_qs, u"Юрьевич"_qs, u"144-44-44"_qs, u"244-44-44"_qs},
    {u"00000005.dat"_qs, u"Яковлев"_qs, u"Марк"_qs, u"Львович"_qs, u"155-55-55"_qs, u"255-55-55"_qs},
};

// The five buyers' visible lines, numbered in alphabetical order without regard to case.
const QStringList kFiveLines = {
    u" 1 Андреев Иван Иванович"_qs, u" 2 борисов Глеб Юрьевич"_qs, u" 3 Петров Олег Сергеевич"_qs,
    u" 4 Сидоров Пётр Ильич"_qs,    u" 5 Яковлев Марк Львович"_qs,
};

// A program folder with a Baza of card files written as the program writes them.
class ProgramFolder
{
public:
    // Without Baza, writeFile has no directory to write into, so such a folder can only be used
    // with no cards added.
    explicit ProgramFolder(bool withBaza = true)
    {
        if (withBaza)
            QDir(m_dir.path()).mkdir(u"Baza"_qs);
    }
    QString path() const { return m_dir.path(); }

    // A card is eight lines, each ended by CR LF. The last three are the same for every buyer, as
    // no check here depends on them. Writing a second card under a file name already in use is how
    // the tests rename a buyer without changing the number of files.
    void addCard(const Buyer& b) const
    {
        // The program's own table: Qt without ICU (on Windows) has no Windows-1251.
        QByteArray bytes;
        for (const QString& line : {b.surname, b.name, b.patronymic, b.home, b.work, u"5"_qs, u" 0 "_qs, u"1970"_qs})
            bytes += Cp1251::encode(line) + "\r\n";
        writeFile(b.file, bytes);
    }
    // QVERIFY leaves only the function it stands in. If the write fails the test is marked as
    // failed, but the calling test carries on with its next statement.
    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QVERIFY(writeBytes(m_dir.path() + u"/Baza/"_qs + name, bytes));
    }

private:
    // Deletes the folder and its contents when destroyed, so this object has to live as long as a
    // panel that may still read the cards.
    QTemporaryDir m_dir;
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot named like a test with
// _data added fills the table that the test reads with QFETCH, and the test then runs once for
// every row, with init and cleanup around each run.
class TestPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void emptyBaza_data();
    void emptyBaza();
    void fiveBuyersListedAlphabetically();
    void captionsDoNotOverlap();
    void selectingShowsDetails_data();
    void selectingShowsDetails();
    void firstArrowSelectsFirstLine();
    void clicksKeepABuyerSelected();
    void detailsShowStoredTextAsIs();
    void rebuildPicksUpNewFile_data();
    void rebuildPicksUpNewFile();
    void rebuildOfAsManyLinesShowsThemAnew_data();
    void rebuildOfAsManyLinesShowsThemAnew();
    void rebuildToEmptyFolderEmptiesList();
    void openDoesNothingWithoutSelection_data();
    void openDoesNothingWithoutSelection();
    void openDeliversRowAfterHiding_data();
    void openDeliversRowAfterHiding();
    void hideKeepsContents_data();
    void hideKeepsContents();
    void refillAfterIndexChange();
    void keysAfterRefill_data();
    void keysAfterRefill();
    void typeAhead_data();
    void typeAhead();
    void typeAheadInterval_data();
    void typeAheadInterval();
    void typeAheadLatinAndOtherKeys();
    void spaceSelectsFocusedLine();
    void typeAheadThenEnterOpens();
    void resizeMovesListAndClose_data();
    void resizeMovesListAndClose();
    void appDirEndsInOneSeparator_data();
    void appDirEndsInOneSeparator();
    void frameIsDrawnOnce();

private:
    // A shown panel on the folder; hideRequested hides it as the main window does.
    BuyerListPanel* makePanel(const QString& programDir);
    // Finds a descendant of the panel by its object name and type. A missing child ends the whole
    // run through qFatal, so callers can use the result without a null check; renaming a widget in
    // the panel means changing the names here too.
    template <typename T>
    T* child(const char* name)
    {
        T* w = m_panel->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no child %s", name);
        return w;
    }
    QListView* list() { return child<QListView>("FIOLst"); }
    QString text(const char* label) { return child<QLabel>(label)->text(); }
    QStringList visibleLines();
    void selectLine(int position);
    void doubleClickAt(QPoint where);
    void verifyNoSelectionNoDetails();

    // Declared in order of dependence: a later member may refer to an earlier one. Members are
    // destroyed in reverse order, which gives the same sequence as cleanup.
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<Shop> m_shop;
    // Set only by keysAfterRefill, which needs the panel inside another window; in the other tests
    // it stays null and the panel is a window of its own.
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<BuyerListPanel> m_panel;
};

// Leaves the panel unbuilt, because each test must first put its cards into the folder. The Shop
// is new as well, so no index rows carry over from the run before.
void TestPanel::init()
{
    m_folder = std::make_unique<ProgramFolder>();
    m_shop = std::make_unique<Shop>();
}

// The panel goes first. It holds a reference to the Shop, and in keysAfterRefill it is also a
// child of m_host: destroying the host first would delete the panel as its child, and m_panel
// would then delete it a second time.
void TestPanel::cleanup()
{
    m_panel.reset();
    m_host.reset();
    m_shop.reset();
    m_folder.reset();
}

// The panel only asks to be hidden by emitting hideRequested, so this connection plays the owner's
// part. It is made before a test can add its own, and Qt calls directly connected slots in the
// order of connection, so a test's handler for hideRequested runs with the panel already hidden.
// The returned pointer stays owned by m_panel. A failed exposure uses qFatal because QVERIFY, with
// its bare return, does not compile in a function that returns a value.
BuyerListPanel* TestPanel::makePanel(const QString& programDir)
{
    m_panel = std::make_unique<BuyerListPanel>(*m_shop, programDir);
    connect(m_panel.get(), &BuyerListPanel::hideRequested, m_panel.get(), &QWidget::hide);
    m_panel->show();
    if (!QTest::qWaitForWindowExposed(m_panel.get()))
        qFatal("panel not exposed");
    return m_panel.get();
}

// Reads the display text from the model and not from the painted view, so lines scrolled out of
// sight are included.
QStringList TestPanel::visibleLines()
{
    QStringList lines;
    const QAbstractItemModel* model = list()->model();
    for (int i = 0; i < model->rowCount(); ++i)
        lines.append(model->index(i, 0).data().toString());
    return lines;
}

// The position counts from zero, so 2 means the line that shows number 3. The click lands at the
// centre of the line's rectangle, which works only while that line is in sight; the callers use it
// on lists of five or six lines.
void TestPanel::selectLine(int position)
{
    QListView* view = list();
    const QRect rect = view->visualRect(view->model()->index(position, 0));
    QVERIFY(rect.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(view->selectionModel()->selectedIndexes().size(), 1);
    QCOMPARE(view->selectionModel()->selectedIndexes().first().row(), position);
}

// As the window system sends it: a press and release, then the double click.
void TestPanel::doubleClickAt(QPoint where)
{
    // Mouse events for an item view go to its viewport, so the point is in viewport coordinates,
    // the same ones visualRect returns. The first click selects the line under the point, if there
    // is one, before the double click arrives.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, where);
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, where);
}

// An empty selection and empty detail labels belong together: leftover details would describe a
// buyer who is no longer chosen. The current line is left out, since a focused list may have one
// without any selection.
void TestPanel::verifyNoSelectionNoDetails()
{
    QVERIFY(!list()->selectionModel()->hasSelection());
    QCOMPARE(text("TelTxt1"), QString());
    QCOMPARE(text("TelTxt2"), QString());
    QCOMPARE(text("FileTxt"), QString());
}

// A missing folder, an empty one and one without .dat files must all look the same: a count of 0,
// no lines and no details.
void TestPanel::emptyBaza_data()
{
    QTest::addColumn<bool>("withBaza");
    QTest::addColumn<QStringList>("otherFiles");
    QTest::newRow("no Baza folder") << false << QStringList();
    QTest::newRow("empty Baza") << true << QStringList();
    QTest::newRow("no .dat file") << true << QStringList {u"00000001.txt"_qs, u"notes"_qs};
}

void TestPanel::emptyBaza()
{
    QFETCH(bool, withBaza);
    QFETCH(QStringList, otherFiles);
    // Replaces the folder from init, because here the row decides whether Baza exists.
    m_folder = std::make_unique<ProgramFolder>(withBaza);
    // These files have text in them, so a count of 0 shows that it is the name that keeps them out
    // and not an empty content.
    for (const QString& name : otherFiles)
        m_folder->writeFile(name, "Иванов\r\n");
    makePanel(m_folder->path());

    QCOMPARE(text("Label1"), u"Всего покупателей:"_qs);
    QCOMPARE(text("VsegoLbl"), u" 0"_qs);
    QCOMPARE(list()->model()->rowCount(), 0);
    verifyNoSelectionNoDetails();
}

void TestPanel::fiveBuyersListedAlphabetically()
{
    for (const Buyer& b : kFive)
        m_folder->addCard(b);
    makePanel(m_folder->path());

    QCOMPARE(text("VsegoLbl"), u" 5"_qs);
    QCOMPARE(visibleLines(), kFiveLines);
    verifyNoSelectionNoDetails();
    QCOMPARE(text("Label2"), u"Тел. дом:"_qs);
    QCOMPARE(text("Label3"), u"Тел. раб:"_qs);
    QCOMPARE(text("Label4"), u"Файл:"_qs);
    QCOMPARE(child<QPushButton>("ReLoad")->text(), u"Обновить"_qs);
}

// Each label must show its whole caption and stay clear of its neighbour.
void TestPanel::captionsDoNotOverlap()
{
    for (const Buyer& b : kFive)
        m_folder->addCard(b);
    makePanel(m_folder->path());
    // The phone labels are empty until a line is selected, and an empty label would pass any width
    // check.
    selectLine(0);

    const struct
    {
        const char* label;
        const char* next;
    } pairs[] = {{"Label1", "VsegoLbl"}, {"Label2", "TelTxt1"}, {"Label3", "TelTxt2"}, {"Label4", "FileTxt"}};
    for (const auto& p : pairs) {
        QLabel* label = child<QLabel>(p.label);
        // Measured with the label's own font, so the check follows whatever font the machine
        // really uses.
        QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()), p.label);
        // QRect::right() is the last column inside the rectangle, x + width - 1. With the strict
        // comparison two labels may touch but not share a column.
        QVERIFY2(label->geometry().right() < child<QLabel>(p.next)->x(), p.label);
    }
    for (const char* detail : {"TelTxt1", "TelTxt2"}) {
        QLabel* label = child<QLabel>(detail);
        QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()), detail);
        QVERIFY2(label->geometry().right() < child<QPushButton>("ReLoad")->x(), detail);
    }
    QPushButton* reload = child<QPushButton>("ReLoad");
    // Leaves more than 8 pixels for the button's edges: at the width of 89 that
    // resizeMovesListAndClose expects, the text may take at most 80.
    QVERIFY(reload->fontMetrics().horizontalAdvance(reload->text()) < reload->width() - 8);
}

void TestPanel::selectingShowsDetails_data()
{
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("mouse") << false;
    QTest::newRow("arrow keys") << true;
}

// Both ways of selecting must fill the details alike. The second move, one line up, checks that
// the details of the earlier buyer are replaced.
void TestPanel::selectingShowsDetails()
{
    QFETCH(bool, byKeyboard);
    for (const Buyer& b : kFive)
        m_folder->addCard(b);
    makePanel(m_folder->path());

    if (byKeyboard) {
        list()->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(list(), Qt::Key_Down);
    } else {
        selectLine(2);
    }
    // Third line: Петров, file 00000003.dat.
    QCOMPARE(text("TelTxt1"), u"133-33-33"_qs);
    QCOMPARE(text("TelTxt2"), u"233-33-33"_qs);
    QCOMPARE(text("FileTxt"), u"00000003.dat"_qs);

    if (byKeyboard)
        QTest::keyClick(list(), Qt::Key_Up);
    else
        selectLine(1);
    QCOMPARE(text("TelTxt1"), u"144-44-44"_qs);
    QCOMPARE(text("TelTxt2"), u"244-44-44"_qs);
    QCOMPARE(text("FileTxt"), u"00000004.dat"_qs);
}

// As a list box does: a click below the lines, or a Ctrl+click, never leaves the
// panel without a selected buyer and its details.
void TestPanel::clicksKeepABuyerSelected()
{
    for (const Buyer& b : kFive)
        m_folder->addCard(b);
    makePanel(m_folder->path());
    selectLine(2);
    QListView* view = list();
    const QPoint below(view->viewport()->width() / 2, view->viewport()->height() - 2);
    // Makes sure the point is really below the fifth line. With a taller font or a lower list the
    // click would hit a line and prove nothing.
    QVERIFY(!view->indexAt(below).isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(view->selectionModel()->selectedIndexes().size(), 1);
    QCOMPARE(text("FileTxt"), u"00000003.dat"_qs);

    // In a single-selection Qt view a Ctrl+click on the selected line normally deselects it, so
    // this is the click most likely to leave the panel without a buyer.
    const QPoint third = view->visualRect(view->model()->index(2, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, third);
    QCOMPARE(view->selectionModel()->selectedIndexes().size(), 1);
    QCOMPARE(text("FileTxt"), u"00000003.dat"_qs);

    // On another line a Ctrl+click must move the selection as a plain click does: from Петров to
    // борисов, whose file is 00000004.dat.
    const QPoint second = view->visualRect(view->model()->index(1, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, second);
    QCOMPARE(view->selectionModel()->selectedIndexes().first().row(), 1);
    QCOMPARE(text("FileTxt"), u"00000004.dat"_qs);
}

void TestPanel::detailsShowStoredTextAsIs()
{
    // A phone line of a card file edited by hand is shown as it stands, never as markup.
    Buyer b = kFive[0];
    b.home = u"<b>12</b>"_qs;
    m_folder->addCard(b);
    makePanel(m_folder->path());
    selectLine(0);
    // QLabel::text() returns the string as it was set, whether or not it is rendered as markup, so
    // comparing the text alone would not tell. The format has to be checked too, as a label left
    // on automatic detection would show a bold 12.
    QCOMPARE(child<QLabel>("TelTxt1")->textFormat(), Qt::PlainText);
    QCOMPARE(text("TelTxt1"), u"<b>12</b>"_qs);
}

// After a refill nothing is selected; the first arrow press selects the first line,
// not the second.
void TestPanel::firstArrowSelectsFirstLine()
{
    for (const Buyer& b : kFive)
        m_folder->addCard(b);
    makePanel(m_folder->path());
    // A focused list can have a current line while nothing is selected, as spaceSelectsFocusedLine
    // checks. A plain step down from that current line would land on the second one, 00000004.dat.
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Down);
    QCOMPARE(list()->selectionModel()->selectedIndexes().first().row(), 0);
    QCOMPARE(text("FileTxt"), u"00000002.dat"_qs);
}

// The names in this column are matched by the chain of comparisons in the test; a name it doesn't
// know falls through to Enter on the button.
void TestPanel::rebuildPicksUpNewFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("F5 in the list") << u"list F5"_qs;
    QTest::newRow("Shift+F5 in the list") << u"list Shift+F5"_qs;
    QTest::newRow("F5 on Обновить") << u"button F5"_qs;
    QTest::newRow("click on Обновить") << u"button click"_qs;
    QTest::newRow("Space on Обновить") << u"button Space"_qs;
    QTest::newRow("Enter on Обновить") << u"button Enter"_qs;
}

void TestPanel::rebuildPicksUpNewFile()
{
    QFETCH(QString, how);
    for (const Buyer& b : kFive)
        m_folder->addCard(b);
    makePanel(m_folder->path());
    // Gives the rebuild a selection and details to clear; without them the last checks would hold
    // even if the rebuild cleared nothing.
    selectLine(4);
    QCOMPARE(text("FileTxt"), u"00000005.dat"_qs);

    // Sorts before "Андреев", so every old line moves down by one. The empty patronymic still
    // leaves its separating blank, hence the line " 1 Абрамов Ян " with a blank at its end.
    m_folder->addCard({u"00000006.dat"_qs, u"Абрамов"_qs, u"Ян"_qs, QString(), u"1"_qs, u"2"_qs});
    QPushButton* reload = child<QPushButton>("ReLoad");
    // Keys go straight to the widget named here, so both the list and the button are tried
    // whichever of them has the focus.
    if (how == u"list F5")
        QTest::keyClick(list(), Qt::Key_F5);
    else if (how == u"list Shift+F5")
        QTest::keyClick(list(), Qt::Key_F5, Qt::ShiftModifier);
    else if (how == u"button F5")
        QTest::keyClick(reload, Qt::Key_F5);
    else if (how == u"button click")
        QTest::mouseClick(reload, Qt::LeftButton);
    else if (how == u"button Space")
        QTest::keyClick(reload, Qt::Key_Space);
    else
        QTest::keyClick(reload, Qt::Key_Return);

    QCOMPARE(text("VsegoLbl"), u" 6"_qs);
    QStringList expected {u" 1 Абрамов Ян "_qs};
    // Renumbers the old lines. The leading blank makes section 0 empty, section 1 the number and
    // the rest the name, so " 4 Сидоров Пётр Ильич" becomes " 5 Сидоров Пётр Ильич".
    for (const QString& line : kFiveLines)
        expected.append(u' ' + QString::number(line.section(u' ', 1, 1).toInt() + 1) + u' ' + line.section(u' ', 2));
    QCOMPARE(visibleLines(), expected);
    verifyNoSelectionNoDetails();
    QVERIFY(m_panel->isVisible());
}

// A rebuild that leaves as many lines shows each line anew, and takes the selection and the
// current line as one that changes their number does; whether the first line changed or not.
void TestPanel::rebuildOfAsManyLinesShowsThemAnew_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("renamedAt");
    QTest::newRow("the first line the same")
        << u"Борисенко"_qs
        << QStringList {u" 1 Андреев Иван Иванович"_qs, u" 2 Борисенко Ян "_qs, u" 3 борисов Глеб Юрьевич"_qs,
                        u" 4 Петров Олег Сергеевич"_qs, u" 5 Яковлев Марк Львович"_qs}
        << 1;
    QTest::newRow("a new first line") << u"Абрамов"_qs
                                      << QStringList {u" 1 Абрамов Ян "_qs, u" 2 Андреев Иван Иванович"_qs,
                                                      u" 3 борисов Глеб Юрьевич"_qs, u" 4 Петров Олег Сергеевич"_qs,
                                                      u" 5 Яковлев Марк Львович"_qs}
                                      << 0;
}

void TestPanel::rebuildOfAsManyLinesShowsThemAnew()
{
    QFETCH(QString, surname);
    QFETCH(QStringList, lines);
    QFETCH(int, renamedAt);
    for (const Buyer& b : kFive)
        m_folder->addCard(b);
    makePanel(m_folder->path());
    selectLine(3);
    QCOMPARE(text("FileTxt"), u"00000001.dat"_qs);

    // Reuses an existing file name, so the folder still holds five cards while the content of one
    // has changed.
    m_folder->addCard({u"00000001.dat"_qs, surname, u"Ян"_qs, QString(), u"1"_qs, u"2"_qs});
    QTest::keyClick(list(), Qt::Key_F5);

    QCOMPARE(text("VsegoLbl"), u" 5"_qs);
    QCOMPARE(visibleLines(), lines);
    verifyNoSelectionNoDetails();
    // The current line has to go as well as the selection, or the arrow presses below would start
    // from the old place.
    QVERIFY(!list()->currentIndex().isValid());
    for (int i = 0; i <= renamedAt; ++i)
        QTest::keyClick(list(), Qt::Key_Down);
    QCOMPARE(text("FileTxt"), u"00000001.dat"_qs);
    // The new phone shows that the rebuild read the card again and did not keep "111-11-11" from
    // the earlier row.
    QCOMPARE(text("TelTxt1"), u"1"_qs);
}

void TestPanel::rebuildToEmptyFolderEmptiesList()
{
    for (const Buyer& b : kFive)
        m_folder->addCard(b);
    makePanel(m_folder->path());
    selectLine(1);
    // Removes the cards but leaves Baza itself, while the panel still lists all five and has one
    // selected.
    for (const Buyer& b : kFive)
        QVERIFY(QFile::remove(m_folder->path() + u"/Baza/"_qs + b.file));

    QTest::keyClick(list(), Qt::Key_F5);
    QCOMPARE(text("VsegoLbl"), u" 0"_qs);
    QCOMPARE(list()->model()->rowCount(), 0);
    verifyNoSelectionNoDetails();
    // The emptied list must not reach back into rows it no longer has.
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_Return);
    // grab() paints the whole panel, so the emptied list goes through its drawing code once more;
    // the width check merely uses the result.
    QVERIFY(m_panel->grab().width() > 0);
}

void TestPanel::openDoesNothingWithoutSelection_data()
{
    QTest::addColumn<bool>("withBuyers");
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("Enter, nothing selected") << true << false;
    QTest::newRow("Enter, empty list") << false << false;
    QTest::newRow("double click, empty list") << false << true;
    QTest::newRow("double click below the lines, nothing selected") << true << true;
}

void TestPanel::openDoesNothingWithoutSelection()
{
    QFETCH(bool, withBuyers);
    QFETCH(bool, doubleClick);
    if (withBuyers)
        for (const Buyer& b : kFive)
            m_folder->addCard(b);
    makePanel(m_folder->path());
    // Created after the panel is built, so the spies count just what the key or the click below
    // sets off.
    QSignalSpy opened(m_panel.get(), &BuyerListPanel::openRequested);
    QSignalSpy hidden(m_panel.get(), &BuyerListPanel::hideRequested);

    list()->setFocus();
    // Four pixels above the lower edge of the viewport, which is below the last of five lines; in
    // the empty list any point would do.
    if (doubleClick)
        doubleClickAt(QPoint(20, list()->viewport()->height() - 4));
    else
        QTest::keyClick(list(), Qt::Key_Return);

    QCOMPARE(opened.count(), 0);
    // Opening starts with hideRequested, so a panel that asks to be hidden and then finds nothing
    // to open would be caught here.
    QCOMPARE(hidden.count(), 0);
    QVERIFY(m_panel->isVisible());
}

void TestPanel::openDeliversRowAfterHiding_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("Enter on line 1") << 0 << u"00000002.dat"_qs << false;
    QTest::newRow("Enter on line 3") << 2 << u"00000003.dat"_qs << false;
    QTest::newRow("Enter on line 4") << 3 << u"00000001.dat"_qs << false;
    QTest::newRow("double click on line 2") << 1 << u"00000004.dat"_qs << true;
    QTest::newRow("double click on line 5") << 4 << u"00000005.dat"_qs << true;
}

// A buyer is opened in two steps, hideRequested and then openRequested, and the second must find
// the panel already out of sight.
void TestPanel::openDeliversRowAfterHiding()
{
    QFETCH(int, position);
    QFETCH(QString, file);
    QFETCH(bool, doubleClick);
    for (const Buyer& b : kFive)
        m_folder->addCard(b);
    makePanel(m_folder->path());

    QStringList events;
    connect(m_panel.get(), &BuyerListPanel::hideRequested, this, [&] { events.append(u"hide"_qs); });
    connect(m_panel.get(), &BuyerListPanel::openRequested, this, [&](int row) {
        events.append(u"open "_qs + m_shop->buyers.row(row).fileName);
        QVERIFY(!m_panel->isVisible());
    });

    // No line is selected beforehand; the first click within doubleClickAt has to do that.
    if (doubleClick) {
        const QRect rect = list()->visualRect(list()->model()->index(position, 0));
        doubleClickAt(rect.center());
    } else {
        selectLine(position);
        QTest::keyClick(list(), Qt::Key_Return);
    }

    // Comparing the whole list checks the order and also that each signal came exactly once.
    QCOMPARE(events, (QStringList {u"hide"_qs, u"open "_qs + file}));
    QVERIFY(!m_panel->isVisible());
}

void TestPanel::hideKeepsContents_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc in the list") << u"list"_qs;
    QTest::newRow("Esc on Обновить") << u"button"_qs;
    QTest::newRow("Close1") << u"close"_qs;
}

// Hiding must not refill or clear anything: on the next show the same line is selected with the
// same details. The spy checks that leaving the panel opens no buyer.
void TestPanel::hideKeepsContents()
{
    QFETCH(QString, how);
    for (const Buyer& b : kFive)
        m_folder->addCard(b);
    makePanel(m_folder->path());
    selectLine(3);
    QSignalSpy opened(m_panel.get(), &BuyerListPanel::openRequested);

    if (how == u"list")
        QTest::keyClick(list(), Qt::Key_Escape);
    else if (how == u"button")
        QTest::keyClick(child<QPushButton>("ReLoad"), Qt::Key_Escape);
    else
        Q_EMIT child<Close>("Close1")->CLICKED();

    QVERIFY(!m_panel->isVisible());
    QCOMPARE(opened.count(), 0);
    // Shown again without refillList, so whatever the checks below find has been kept since before
    // the hiding.
    m_panel->show();
    QCOMPARE(visibleLines(), kFiveLines);
    QCOMPARE(list()->selectionModel()->selectedIndexes().first().row(), 3);
    QCOMPARE(text("FileTxt"), u"00000001.dat"_qs);
    QCOMPARE(text("TelTxt1"), u"111-11-11"_qs);
}

// A saved card changes the index and refills the list: the new buyer takes its place and the
// selection and details go.
void TestPanel::refillAfterIndexChange()
{
    for (const Buyer& b : kFive)
        m_folder->addCard(b);
    makePanel(m_folder->path());
    selectLine(0);

    // Changes the index in memory only, with no card file for 00000006.dat. The buyer can then
    // appear only if refillList takes its lines from the index and doesn't read the folder again.
    BuyerIndex& index = m_shop->buyers;
    const int row = index.appendRow(u"00000006.dat"_qs);
    index.rewriteRow(row, u"Виноградов"_qs, u"Лев"_qs, u"Ефимович"_qs, u"7"_qs, u"8"_qs);
    m_panel->refillList();

    QCOMPARE(text("VsegoLbl"), u" 6"_qs);
    // "Виноградов" sorts after "борисов" and before "Петров", so it takes position 2 and the lines
    // behind it get the next numbers.
    QCOMPARE(visibleLines().at(2), u" 3 Виноградов Лев Ефимович"_qs);
    QCOMPARE(visibleLines().at(5), u" 6 Яковлев Марк Львович"_qs);
    verifyNoSelectionNoDetails();

    // The new buyer was appended last in the index but stands third in the list, so correct
    // details here show that the mapping from line to row was refreshed too.
    selectLine(2);
    QCOMPARE(text("FileTxt"), u"00000006.dat"_qs);
    QCOMPARE(text("TelTxt2"), u"8"_qs);
}

void TestPanel::keysAfterRefill_data()
{
    QTest::addColumn<QString>("refill");
    QTest::addColumn<QList<int>>("keys");
    // The line expected after each key, counted from zero, with one entry per key. An entry of -1
    // only asks for a line further down than the one before: how far Page Down goes depends on the
    // height of the lines.
    QTest::addColumn<QList<int>>("lines");
    // The last position with 60 buyers, that is after "save" or a plain F5. A rename keeps 59
    // buyers, so its last line is the same as at start.
    const int last = 59;
    // At start there are 59 buyers, after a refill 60.
    const int lastAtStart = 58;
    QTest::newRow("save while hidden: End") << u"save"_qs << QList<int> {Qt::Key_End} << QList<int> {last};
    QTest::newRow("save while hidden: End, Home")
        << u"save"_qs << QList<int> {Qt::Key_End, Qt::Key_Home} << QList<int> {last, 0};
    QTest::newRow("save while hidden: Home") << u"save"_qs << QList<int> {Qt::Key_Home} << QList<int> {0};
    QTest::newRow("save while hidden: Down to below the fold")
        << u"save"_qs << QList<int>(20, Qt::Key_Down)
        << QList<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    QTest::newRow("save while hidden: End, Up")
        << u"save"_qs << QList<int> {Qt::Key_End, Qt::Key_Up, Qt::Key_Up} << QList<int> {last, last - 1, last - 2};
    QTest::newRow("save while hidden: Page Down")
        << u"save"_qs << QList<int> {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_PageDown} << QList<int> {0, -1, -1};
    QTest::newRow("F5 shown: End") << u"F5"_qs << QList<int> {Qt::Key_End} << QList<int> {last};
    QTest::newRow("F5 shown: End, Home") << u"F5"_qs << QList<int> {Qt::Key_End, Qt::Key_Home} << QList<int> {last, 0};
    QTest::newRow("F5 shown: Home") << u"F5"_qs << QList<int> {Qt::Key_Home} << QList<int> {0};
    QTest::newRow("F5 shown: Down to below the fold")
        << u"F5"_qs << QList<int>(20, Qt::Key_Down)
        << QList<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    QTest::newRow("F5 shown: End, Up") << u"F5"_qs << QList<int> {Qt::Key_End, Qt::Key_Up}
                                       << QList<int> {last, last - 1};
    // The list scrolled to its end with the scroll bar, nothing selected.
    QTest::newRow("save while hidden, scrolled: Down")
        << u"save scrolled"_qs << QList<int> {Qt::Key_Down} << QList<int> {0};
    QTest::newRow("save while hidden, scrolled: Home")
        << u"save scrolled"_qs << QList<int> {Qt::Key_Home} << QList<int> {0};
    QTest::newRow("F5 shown, scrolled: Down") << u"F5 scrolled"_qs << QList<int> {Qt::Key_Down} << QList<int> {0};
    QTest::newRow("F5 shown, scrolled: Home") << u"F5 scrolled"_qs << QList<int> {Qt::Key_Home} << QList<int> {0};
    QTest::newRow("F5 shown, scrolled: Up") << u"F5 scrolled"_qs << QList<int> {Qt::Key_Up} << QList<int> {0};
    QTest::newRow("F5 renamed, scrolled: Down") << u"rename scrolled"_qs << QList<int> {Qt::Key_Down} << QList<int> {0};
    QTest::newRow("F5 renamed, scrolled: Up") << u"rename scrolled"_qs << QList<int> {Qt::Key_Up} << QList<int> {0};
    QTest::newRow("F5 renamed: End, Home")
        << u"rename"_qs << QList<int> {Qt::Key_End, Qt::Key_Home} << QList<int> {lastAtStart, 0};
    // The list as filled at start-up and first given the focus.
    QTest::newRow("start, scrolled: Home") << u"start scrolled"_qs << QList<int> {Qt::Key_Home} << QList<int> {0};
    QTest::newRow("start, scrolled: Down") << u"start scrolled"_qs << QList<int> {Qt::Key_Down} << QList<int> {0};
    QTest::newRow("start: End, Home") << u"start"_qs << QList<int> {Qt::Key_End, Qt::Key_Home}
                                      << QList<int> {lastAtStart, 0};
}

// After the list is refilled, Home and End go to the first and last line, the arrows step
// from where the selection is, and the selected line is always in sight.
void TestPanel::keysAfterRefill()
{
    QFETCH(QString, refill);
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, lines);
    // Padding the numbers makes alphabetical order the same as numeric order: "Фамилия002" comes
    // before "Фамилия010". Each buyer's home phone is its own number, so the details tell exactly
    // which buyer is selected.
    for (int i = 1; i <= 59; ++i)
        m_folder->addCard({u"%1.dat"_qs.arg(i, 8, 10, QLatin1Char('0')),
                           u"Фамилия%1"_qs.arg(i, 3, 10, QLatin1Char('0')), u"Имя"_qs, u"Отчество"_qs,
                           QString::number(i), QString()});
    // Inside a window, as the main window holds it, so hiding and showing keep the focus in that window.
    m_host = std::make_unique<QWidget>();
    m_host->resize(400, 320);
    m_panel = std::make_unique<BuyerListPanel>(*m_shop, m_folder->path(), m_host.get());
    connect(m_panel.get(), &BuyerListPanel::hideRequested, m_panel.get(), &QWidget::hide);
    m_host->show();
    m_host->activateWindow();
    // QApplication::focusWidget() is set only within the active window, so the later focus check
    // needs this wait.
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    QListView* view = list();
    view->setFocus();
    if (refill.startsWith(u"start")) {
        QCOMPARE(view->model()->rowCount(), 59);
    } else {
        // Scrolled away and a line chosen, as the clerk leaves it before the refill.
        QTest::keyClick(view, Qt::Key_End);
        QTest::keyClick(view, Qt::Key_Up);
    }

    if (refill.startsWith(u"start")) {
        // No refill.
    } else if (refill.startsWith(u"save")) {
        // Goes through hideRequested, so the panel hides itself by the connection above and stays
        // hidden during the refill.
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!m_panel->isVisible());
        // The card is written to disk as well as entered in the index, so both agree, as after a
        // real save. "Фамилия000" sorts first and pushes every other line down by one.
        m_folder->addCard({u"00000060.dat"_qs, u"Фамилия000"_qs, u"Имя"_qs, u"Отчество"_qs, u"60"_qs, QString()});
        BuyerIndex& index = m_shop->buyers;
        const int row = index.appendRow(u"00000060.dat"_qs);
        index.rewriteRow(row, u"Фамилия000"_qs, u"Имя"_qs, u"Отчество"_qs, u"60"_qs, QString());
        m_panel->refillList();
        m_panel->show();
        // The focus is given to the panel while the check below expects it on the list, so the
        // panel has to pass it on.
        m_panel->setFocus();
    } else {
        // A card renamed leaves as many lines, the first the same; a card added, one more.
        if (refill.startsWith(u"rename"))
            m_folder->addCard({u"00000002.dat"_qs, u"Фамилия999"_qs, u"Имя"_qs, u"Отчество"_qs, u"2"_qs, QString()});
        else
            m_folder->addCard({u"00000060.dat"_qs, u"Фамилия000"_qs, u"Имя"_qs, u"Отчество"_qs, u"60"_qs, QString()});
        QTest::keyClick(view, Qt::Key_F5);
    }
    const int count = view->model()->rowCount();
    QCOMPARE(count, refill.startsWith(u"start") || refill.startsWith(u"rename") ? 59 : 60);
    verifyNoSelectionNoDetails();
    QCOMPARE(QApplication::focusWidget(), view);
    if (refill.endsWith(u"scrolled")) {
        // Moves the view only; no line becomes selected or current by it. The keys then start with
        // the first line out of sight.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        // If all lines fitted into the view, the scrolled cases would pass without any scrolling
        // being needed.
        QVERIFY(!view->viewport()->rect().contains(view->visualRect(view->model()->index(0, 0))));
    }

    // Lower than any position, so an entry of -1 for the first key would accept any line.
    int previous = -1;
    for (int i = 0; i < keys.size(); ++i) {
        QTest::keyClick(view, Qt::Key(keys[i]));
        const QModelIndexList selected = view->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 1);
        const int line = selected.first().row();
        if (lines[i] >= 0)
            QCOMPARE(line, lines[i]);
        else
            QVERIFY2(line > previous, qPrintable(u"key %1 stayed on line %2"_qs.arg(i).arg(line)));
        previous = line;
        // The arrows step from the current line while Enter and the details follow the selection;
        // if the two drifted apart, the next key would move from the wrong place.
        QCOMPARE(view->currentIndex().row(), line);
        const QRect shown = view->visualRect(selected.first());
        // The whole rectangle must fit, so a line cut off at the edge of the view counts as out of
        // sight.
        QVERIFY2(view->viewport()->rect().contains(shown),
                 qPrintable(u"key %1: line %2 at %3,%4 %5x%6"_qs.arg(i)
                                .arg(line)
                                .arg(shown.x())
                                .arg(shown.y())
                                .arg(shown.width())
                                .arg(shown.height())));
        // viewRow turns the position in the list into a row of the index, where the expected phone
        // is read.
        QCOMPARE(text("TelTxt1"), m_shop->buyers.row(m_shop->buyers.viewRow(line)).homePhone);
    }
}

namespace {

// The five, fifty namesakes between them and a few more, so that a jump needs scrolling.
void addTypeAheadBuyers(const ProgramFolder& folder)
{
    for (const Buyer& b : kFive)
        folder.addCard(b);
    // The five buyers already use files 1 to 5. The count goes up with each card, so the files
    // stay distinct and so do the phones: number 6 gives 00000006.dat and "36".
    int n = 6;
    const auto add = [&](const QString& surname, const QString& name, const QString& patronymic) {
        folder.addCard(
            {u"%1.dat"_qs.arg(n, 8, 10, QLatin1Char('0')), surname, name, patronymic, u"3%1"_qs.arg(n), QString()});
        ++n;
    };
    // Padded to Имя00 up to Имя49, so the namesakes are listed in the order of their numbers and
    // "имя4" first meets Имя40.
    for (int i = 0; i < 50; ++i)
        add(u"Кузнецов"_qs, u"Имя%1"_qs.arg(i, 2, 10, QLatin1Char('0')), u"Отчество"_qs);
    add(u"Ёлкин"_qs, u"Ян"_qs, u"Ефимович"_qs);
    add(u"Елисеев"_qs, u"Ян"_qs, u"Ильич"_qs);
    add(u"Яшин"_qs, u"Лев"_qs, QString());
    add(u"Петров-Водкин"_qs, u"Кузьма"_qs, u"Сергеевич"_qs);
    add(u"Smith"_qs, u"John"_qs, QString());
}

// A key as the window system sends it, pressed at a given time.
void keyAt(QWidget* widget, QChar c, quint64 time)
{
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        event.setTimestamp(time);
        QApplication::sendEvent(widget, &event);
    }
}

} // namespace

void TestPanel::typeAhead_data()
{
    QTest::addColumn<QString>("typed");
    // The full name expected at the current line, without its number. An empty one means that
    // nobody matches and the current line must stay where it was.
    QTest::addColumn<QString>("name");
    QTest::newRow("one letter") << u"п"_qs << u"Петров Олег Сергеевич"_qs;
    QTest::newRow("capitals") << u"ПЕТРОВ-"_qs << u"Петров-Водкин Кузьма Сергеевич"_qs;
    QTest::newRow("first of the namesakes") << u"кузнецов"_qs << u"Кузнецов Имя00 Отчество"_qs;
    QTest::newRow("into the namesakes") << u"Кузнецов имя4"_qs << u"Кузнецов Имя40 Отчество"_qs;
    QTest::newRow("lower case file name, upper case typed") << u"БОР"_qs << u"борисов Глеб Юрьевич"_qs;
    // Е and Ё count as the same letter both in sorting and in matching, so "ел" fits "Елисеев" and
    // "Ёлкин", and "Елисеев" is listed first because и precedes к.
    QTest::newRow("е, first of Е and Ё") << u"ел"_qs << u"Елисеев Ян Ильич"_qs;
    QTest::newRow("е for Ё") << u"елк"_qs << u"Ёлкин Ян Ефимович"_qs;
    QTest::newRow("ё for е") << u"сидоров петр"_qs << u"Сидоров Пётр Ильич"_qs;
    QTest::newRow("Ё for Е") << u"ЁЛИ"_qs << u"Елисеев Ян Ильич"_qs;
    QTest::newRow("near the end") << u"яш"_qs << u"Яшин Лев "_qs;
    // The empty patronymic leaves "Яшин Лев " with one blank at its end. The first typed blank
    // still matches it, while the second matches nobody and must not move the selection.
    QTest::newRow("past the whole name: stays where it got to") << u"яшин лев  "_qs << u"Яшин Лев "_qs;
    QTest::newRow("nobody") << u"ю"_qs << QString();
    // The visible lines begin with a blank and a number, so these two rows show that the search
    // runs over the names and not over the text of the lines.
    QTest::newRow("a line number") << u"1"_qs << QString();
    QTest::newRow("a blank") << u" "_qs << QString();
}

// Typed letters jump to the first buyer, in the list's order, whose full name starts with
// them; the line is selected, in sight, and its details shown.
void TestPanel::typeAhead()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    addTypeAheadBuyers(*m_folder);
    // In milliseconds, long enough for all letters to count as one word even on a slow machine.
    // The setting belongs to the application and outlives the test, so each type-ahead test sets
    // its own before typing.
    QApplication::setKeyboardInputInterval(1000000);
    makePanel(m_folder->path());
    QListView* view = list();
    view->setFocus();
    // Scrolled to the top, with a line near the end chosen.
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Home);
    QTest::keyClick(view, Qt::Key_Down);
    // The four keys go to the last line, one up, to the first and one down, so position 1 is
    // current when the typing starts. The rows that match nobody must still find it there.
    const int before = view->currentIndex().row();
    QCOMPARE(before, 1);

    typeText(view, typed);
    const int line = view->currentIndex().row();
    if (name.isEmpty()) {
        QCOMPARE(line, before);
    } else {
        // Section 2 onwards drops the leading blank and the number, leaving the full name.
        QCOMPARE(visibleLines().at(line).section(u' ', 2), name);
        QCOMPARE(view->selectionModel()->selectedIndexes().size(), 1);
        QCOMPARE(view->selectionModel()->selectedIndexes().first().row(), line);
        QVERIFY(view->viewport()->rect().contains(view->visualRect(view->currentIndex())));
        const BuyerEntry& e = m_shop->buyers.row(m_shop->buyers.viewRow(line));
        QCOMPARE(e.fullName, name);
        QCOMPARE(text("FileTxt"), e.fileName);
        QCOMPARE(text("TelTxt1"), e.homePhone);
    }
    QCOMPARE(QApplication::focusWidget(), view);
    QVERIFY(m_panel->isVisible());
}

void TestPanel::typeAheadInterval_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<QList<quint64>>("times");
    QTest::addColumn<QString>("name");
    // "я", "ш", "п" typed at these times (milliseconds).
    QTest::newRow("within the interval: яшп, nobody, stays on Яшин")
        << 400 << QList<quint64> {1000, 1100, 1399} << u"Яшин Лев "_qs;
    QTest::newRow("pause before п: п") << 400 << QList<quint64> {1000, 1100, 1500} << u"Петров Олег Сергеевич"_qs;
    // A gap of exactly 400, from 1000 to 1400, already counts as a pause. "ш" then starts a new
    // word that matches nobody, "шп" doesn't either, and the line found by "я" remains.
    QTest::newRow("pause before ш: я, then ш and шп, nobody")
        << 400 << QList<quint64> {1000, 1400, 1500} << u"Яковлев Марк Львович"_qs;
    QTest::newRow("pause before ш and п: п") << 400 << QList<quint64> {1000, 1400, 1800} << u"Петров Олег Сергеевич"_qs;
    // All three have the same time, yet with an interval of 0 even a gap of 0 is a pause, so the
    // last letter alone decides.
    QTest::newRow("interval 0: each letter alone")
        << 0 << QList<quint64> {1000, 1000, 1000} << u"Петров Олег Сергеевич"_qs;
    // The third key is stamped 200 before the second. Added to the word it would give "яшп" and
    // stay on "Яшин", so landing on "Петров" shows that a new word was begun.
    QTest::newRow("clock going back: starts anew")
        << 400 << QList<quint64> {1000, 1100, 900} << u"Петров Олег Сергеевич"_qs;
}

void TestPanel::typeAheadInterval()
{
    QFETCH(int, interval);
    QFETCH(QList<quint64>, times);
    QFETCH(QString, name);
    addTypeAheadBuyers(*m_folder);
    QApplication::setKeyboardInputInterval(interval);
    makePanel(m_folder->path());
    QListView* view = list();
    view->setFocus();
    const QString letters = u"яшп"_qs;
    for (int i = 0; i < letters.size(); ++i)
        keyAt(view, letters[i], times[i]);
    QCOMPARE(visibleLines().at(view->currentIndex().row()).section(u' ', 2), name);
    QVERIFY(view->viewport()->rect().contains(view->visualRect(view->currentIndex())));
}

// QTest::keyClicks for Latin letters; keys with Ctrl or Alt, Esc and the arrows keep their
// own meaning.
void TestPanel::typeAheadLatinAndOtherKeys()
{
    addTypeAheadBuyers(*m_folder);
    QApplication::setKeyboardInputInterval(1000000);
    makePanel(m_folder->path());
    QListView* view = list();
    view->setFocus();
    QTest::keyClicks(view, u"sm"_qs);
    const int smith = view->currentIndex().row();
    QCOMPARE(visibleLines().at(smith).section(u' ', 2), u"Smith John "_qs);
    // The typing interval is still open here, so these letters would be added to "sm" if the
    // search didn't pass over keys with a modifier.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_I, Qt::AltModifier);
    QCOMPARE(view->currentIndex().row(), smith);
    QCOMPARE(view->selectionModel()->selectedIndexes().first().row(), smith);
    // An arrow steps from the line that typing reached, even with the interval still running.
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(view->currentIndex().row(), smith - 1);
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!m_panel->isVisible());
}

// Space, naming nobody, selects the focused line as the list's own Space does.
void TestPanel::spaceSelectsFocusedLine()
{
    addTypeAheadBuyers(*m_folder);
    QApplication::setKeyboardInputInterval(1000000);
    makePanel(m_folder->path());
    QListView* view = list();
    view->setFocus();
    QVERIFY(!view->selectionModel()->hasSelection());
    // Having the focus makes a line current without selecting it. This is the state in which Space
    // has something to select.
    QVERIFY(view->currentIndex().isValid());
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(view->selectionModel()->selectedIndexes().size(), 1);
    QCOMPARE(view->selectionModel()->selectedIndexes().first().row(), view->currentIndex().row());
    // The line selected is the first one, "Андреев", and selecting it with Space fills the details
    // as a click would.
    QCOMPARE(text("FileTxt"), u"00000002.dat"_qs);
}

// The line typed to is the one Enter opens.
void TestPanel::typeAheadThenEnterOpens()
{
    addTypeAheadBuyers(*m_folder);
    QApplication::setKeyboardInputInterval(1000000);
    makePanel(m_folder->path());
    QSignalSpy opened(m_panel.get(), &BuyerListPanel::openRequested);
    list()->setFocus();
    typeText(list(), u"ёлк"_qs);
    QTest::keyClick(list(), Qt::Key_Return);
    QCOMPARE(opened.count(), 1);
    // The signal's only argument is a row of the index, so it can be looked up directly without
    // viewRow.
    QCOMPARE(m_shop->buyers.row(opened.first().first().toInt()).fullName, u"Ёлкин Ян Ефимович"_qs);
    QVERIFY(!m_panel->isVisible());
}

void TestPanel::resizeMovesListAndClose_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("listWidth");
    QTest::addColumn<int>("closeX");
    // The list keeps 8 pixels free on either side, so its width is the panel's less 16: 320 gives
    // 304. Close1 keeps its distance from the right edge, at width less 27: 320 gives 293.
    QTest::newRow("designed 320") << 320 << 304 << 293;
    QTest::newRow("instance 321") << 321 << 305 << 294;
    QTest::newRow("400") << 400 << 384 << 373;
    QTest::newRow("narrow 200") << 200 << 184 << 173;
}

void TestPanel::resizeMovesListAndClose()
{
    QFETCH(int, width);
    QFETCH(int, listWidth);
    QFETCH(int, closeX);
    makePanel(m_folder->path());
    // One more than the height of 280 that the panel is created with, so even the row for 320
    // changes the size, and the list must still be 180 high.
    m_panel->resize(width, 281);

    QCOMPARE(list()->geometry(), QRect(8, 26, listWidth, 180));
    QCOMPARE(child<Close>("Close1")->pos(), QPoint(closeX, 4));
    // The button and the labels keep their places at every width. At 200 the button's left edge,
    // at 224, is already beyond the panel.
    QCOMPARE(child<QPushButton>("ReLoad")->geometry(), QRect(224, 208, 89, 33));
    QCOMPARE(child<QLabel>("VsegoLbl")->pos(), QPoint(160, 8));
}

void TestPanel::appDirEndsInOneSeparator_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("without separator") << QString();
    QTest::newRow("with separator") << u"/"_qs;
    QTest::newRow("with two separators") << u"//"_qs;
}

void TestPanel::appDirEndsInOneSeparator()
{
    QFETCH(QString, suffix);
    m_folder->addCard(kFive.first());
    // Built directly and never shown, so both checks below concern what the constructor alone
    // does.
    m_panel = std::make_unique<BuyerListPanel>(*m_shop, m_folder->path() + suffix);

    // The constructor stores the folder in the Shop with exactly one separator at its end: it is
    // added when missing, and two are cut down to one. Paths formed by appending to appDir depend
    // on that.
    QCOMPARE(m_shop->appDir, m_folder->path() + u'/');
    // The index was built from that folder.
    QCOMPARE(child<QLabel>("VsegoLbl")->text(), u" 1"_qs);
}

// The raised frame is drawn at the panel's size at creation and not again.
void TestPanel::frameIsDrawnOnce()
{
    m_panel = std::make_unique<BuyerListPanel>(*m_shop, m_folder->path());
    QCOMPARE(m_panel->size(), QSize(320, 280));
    const QPalette pal = m_panel->palette();
    const QRgb white = QColor(Qt::white).rgb();
    const QRgb black = QColor(Qt::black).rgb();
    const QRgb light = pal.color(QPalette::Midlight).rgb();
    const QRgb workspace = pal.color(QPalette::Dark).rgb();
    const QRgb background = pal.color(QPalette::Window).rgb();
    // The pixel checks below can tell the parts of the frame apart only if the palette gives them
    // different colours.
    QVERIFY(light != white && workspace != black && workspace != background);

    const QImage image = m_panel->grab().toImage();
    QCOMPARE(image.size(), QSize(320, 280));
    const int w = 320;
    const int h = 280;
    // The frame is two pixels wide, and the dark lines own the corners they share with the light
    // ones. On the left edge the white ends at (0,278), while (0,279) is already black; at the
    // top, (318,0) is white and (319,0) black.
    const struct
    {
        int x, y;
        QRgb colour;
    } pixels[] = {
        {0, 0, white},         {0, h - 2, white},          {w - 2, 0, white}, // outer left and top
        {1, 1, light},         {1, h - 3, light},          {w - 3, 1, light}, // inner left and top
        {1, h - 2, workspace}, {w - 3, h - 2, workspace}, // inner bottom
        {w - 2, 1, workspace}, {w - 2, h - 2, workspace}, // inner right
        {0, h - 1, black},     {w - 1, h - 1, black},      {w - 1, 0, black}, // outer bottom and right
        {2, 2, background},    {w - 3, h - 3, background}, // inside the frame
    };
    for (const auto& p : pixels)
        QVERIFY2(image.pixel(p.x, p.y) == p.colour,
                 qPrintable(u"pixel %1,%2 is %3"_qs.arg(p.x).arg(p.y).arg(image.pixel(p.x, p.y), 0, 16)));

    // A frame redrawn for the new size would leave light and dark lines along the new edges.
    // Instead the old corner at (319,0) is still black, and three corners of the grown panel show
    // plain background.
    m_panel->resize(400, 300);
    const QImage grown = m_panel->grab().toImage();
    QCOMPARE(grown.size(), QSize(400, 300));
    QCOMPARE(grown.pixel(w - 1, 0), black);
    QCOMPARE(grown.pixel(399, 0), background);
    QCOMPARE(grown.pixel(0, 299), background);
    QCOMPARE(grown.pixel(399, 299), background);
}

QTEST_MAIN(TestPanel)
#include "test_panel.moc"

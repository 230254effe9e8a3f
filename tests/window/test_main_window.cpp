/*
 * Runs the program's main window inside a fixture and checks what a clerk would see and what ends
 * up on disk. Each test starts a program of its own: it lays out Tovary.ini and card files first,
 * because they are read at start-up, then works the window through keys, menu actions and signals,
 * and last compares widgets, recorded messages and file bytes. The tests of big files also arm the
 * fault seam, which stops a worker thread at a chosen file call, so that the window can be
 * examined while the work is under way; the seam is armed before the action and disarmed after it.
 */
#include "buyer_list_panel.h"
#include "card_format.h"
#include "cp1251.h"
#include "fault_seam.h"
#include "main_window.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QThread>
#include <atomic>
#include <future>
#include <memory>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

// The seam's calls of the program's thread of that name alone (a worker beside the window).
Platform::FaultSeam::OnThread onThread(const QString& name)
{
    // The name is captured by value, because the seam keeps the filter after this call has
    // returned. The filter compares the name of the thread it is run on, so it tells the "card"
    // and "catalogue" workers from the window's thread when run on the thread that makes the file
    // call.
    return [name] { return QThread::currentThread()->objectName() == name; };
}

// Reads up to the terminating zero. Cyrillic texts go through here, since name() takes its bytes
// as Latin-1 and would turn them into other letters.
QString u16(const char16_t* s)
{
    return QString::fromUtf16(s);
}

QString name(const char* latin)
{
    return QString::fromLatin1(latin);
}

// Which file the name holds: a replace puts another one there.
quint64 inodeOf(const QString& path)
{
#ifdef Q_OS_WIN
    // An access of 0 is enough to query the file's identity, and sharing read, write and delete
    // keeps this handle from clashing with others that are open on the file.
    const HANDLE h = ::CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    // 0 stands for failure here and in the other branch. A caller has to rule it out before
    // comparing, or two failed lookups would pass for the same file.
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    BY_HANDLE_FILE_INFORMATION info {};
    const bool ok = ::GetFileInformationByHandle(h, &info);
    ::CloseHandle(h);
    // The two 32-bit halves are joined into one number: a high part of 1 and a low part of 2 give
    // 4294967298. The cast comes before the shift, as a 32-bit value cannot be shifted by 32.
    return ok ? (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow : 0;
#else
    struct stat st
    {
    };
    // The structure is read only after stat() has returned 0; the name is first put into the file
    // system's own encoding.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
#endif
}

// Lays out the folder (optionally Tovary.ini and Petrov's card) and starts the program;
// null when the window never became active.
std::unique_ptr<WindowFixture> start(const QByteArray& tovary = QByteArray(), bool withCard = false)
{
    auto run = std::make_unique<WindowFixture>();
    // Null and empty differ: the default argument is null and leaves the folder without a
    // Tovary.ini, while an empty array that is not null would still be handed on as a catalogue.
    if (!tovary.isNull())
        run->putCatalogue(tovary);
    if (withCard)
        run->putCard(name("00000001.dat"), testData(name("records/card_petrov.dat")));
    // QVERIFY returns without a value, so it cannot be used in a function that returns a pointer.
    // The failure goes out as null, and each caller checks it with QVERIFY(run) before touching
    // the window.
    if (!run->start())
        return nullptr;
    return run;
}

// Records a purchase of `goods` for Petrov (whose card is in Baza) through the OK button.
void recordPurchase(const WindowFixture& run, const QString& goods)
{
    // The surname and home phone are the ones that name the buyer; the work phone stays empty and
    // the sum is 100. The date is left as the new purchase set it.
    run.fillPurchase(u16(u"Петров"), name("1234567"), QString(), goods, name("100"));
    run.clickOk();
}

// The focus usually sits on a child of the panel, such as its list, so ancestors count too. With
// no focus widget at all the answer is false.
bool focusInPanel(const WindowFixture& run)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == run.panel() || run.panel()->isAncestorOf(focus));
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data is
// not a test: it fills the table for the slot of the same name without the ending, which then runs
// once for each row. A new test needs its declaration in this section, or it is not run.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startUpState();
    void windowFrame();
    void geometry_data();
    void geometry();
    void captionsFullyVisible();
    void texts_data();
    void texts();
    void monthLists();
    void maxLengths_data();
    void maxLengths();
    void menus();
    void popUpMenusStayOutOfTheBar();
    void shortcutsFromAnyBox_data();
    void shortcutsFromAnyBox();
    void panelShowAndHide();
    void menuWiring();
    void capitalisation_data();
    void capitalisation();
    void changedMark_data();
    void changedMark();
    void goodsBoxSortedOnLoad_data();
    void goodsBoxSortedOnLoad();
    void typingInGoodsBoxAddsNothing();
    void exitWithoutNewNameLeavesCatalogue();
    void newNameWrittenSortedAtExit_data();
    void newNameWrittenSortedAtExit();
    void readOnlyCatalogueKeepsItsBytes();
    void purchaseWhileCatalogueIsReadKeepsItsName();
    void bigCardIsReadBehindALiveWindow();
    void bigCardIsSavedBehindALiveWindow();
    void bigCardTakesAPurchaseBehindALiveWindow();
    void bigCardIsLetGoBehindALiveWindow_data();
    void bigCardIsLetGoBehindALiveWindow();
    void exitAsksBeforeDroppingCard();
};

// Starts with an empty folder, so what is checked is what the program sets up by itself. The
// second half then saves a first card from that state.
void TestMainWindow::startUpState()
{
    auto run = start();
    QVERIFY(run);

    QVERIFY(run->window()->isVisible());
    // The folder carries its closing slash, so file names can be appended directly, as
    // menuWiring() does with Help.htm.
    QCOMPARE(run->shop().appDir, run->programDir() + QLatin1Char('/'));
    // Box 4, the year of birth, is left out of the loop: it starts with the century 19 already in
    // it.
    for (int i : {0, 1, 2, 3, 5, 6})
        QVERIFY2(run->cardBox(i)->text().isEmpty(), qPrintable(QString::number(i)));
    QCOMPARE(run->cardBox(4)->text(), name("19"));
    QCOMPARE(run->birthMonth()->currentIndex(), 0);
    QCOMPARE(run->birthMonth()->currentText(), u16(u"Января"));
    QCOMPARE(run->purchaseList()->count(), 0);

    // The load handler started a new purchase dated today.
    QVERIFY(run->newPurchaseShown());
    QCOMPARE(run->purchaseHeading()->text(), u16(u"Новая покупка"));
    // The date expected is fixed, 2 March 2006, so this holds only while the program's today is
    // that day. The purchase built by hand in bigCardTakesAPurchaseBehindALiveWindow() relies on
    // the same date.
    QCOMPARE(run->purchaseBox(3)->text(), name("2"));
    QCOMPARE(run->purchaseMonth()->currentText(), u16(u"Марта"));
    QCOMPARE(run->purchaseBox(4)->text(), name("2006"));
    QCOMPARE(run->itemList()->count(), 0);

    QCOMPARE(run->goodsBox()->count(), 0);
    QVERIFY(run->goodsBox()->currentText().isEmpty());
    QVERIFY(!run->goodsCatalogue().changed());
    QVERIFY(!run->panel()->isVisible());
    QVERIFY(!run->backButton()->isVisible());
    QVERIFY(run->messages().shown.isEmpty());

    // No card is open: the first save writes a new file, with the month the program chose,
    // and lists the buyer.
    typeText(run->cardBox(0), u16(u"Ли"));
    typeText(run->cardBox(1), u16(u"Ян"));
    typeText(run->cardBox(3), name("1"));
    run->save();
    QVERIFY2(run->messages().shown.isEmpty(), qPrintable(run->messages().last()));
    QCOMPARE(run->cardFiles(), QStringList {name("00000001.dat")});
    // The lines of a card do not follow the numbers of the boxes: after the three names come the
    // two phones, and only then day, month and year. The month is its index in the list counted
    // from 0, with a space on each side, so January is " 0 ". The year stays 19, as nothing was
    // typed after it.
    QCOMPARE(run->card(name("00000001.dat")), cp1251Lines({u"Ли", u"Ян", u"", u"", u"", u"1", u" 0 ", u"19"}));
    // The space at the end belongs to the empty patronymic: its separator is written all the same.
    QCOMPARE(run->buyerLines(), QStringList {u16(u" 1 Ли Ян ")});
}

void TestMainWindow::windowFrame()
{
    auto run = start();
    QVERIFY(run);
    MainWindow* w = run->window();
    QCOMPARE(w->windowTitle(), u16(u"Таллирол"));
    QVERIFY(!w->windowIcon().isNull());
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(w->centralWidget()->size(), QSize(583, 428));
    // Equal minimum and maximum sizes are what keep the window from being resized; the missing
    // maximize button goes with it.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    // The 428 pixels are the client area alone. Menu bar and status bar come on top of it, so the
    // rectangles in geometry_data() do not depend on how tall the bars are.
    QCOMPARE(w->size().height(), 428 + w->menuBar()->height() + w->statusBar()->height());
}

void TestMainWindow::geometry_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("rect");
    // Twips / 15 at 96 dpi, relative to the client area.
    QTest::newRow("BzDTxt0") << name("BzDTxt0") << QRect(92, 29, 178, 24);
    // An inch has 1440 twips, hence 15 to a pixel at 96 dpi: the left edge of 92 pixels is 1380
    // twips and the width of 32 is 480.
    QTest::newRow("BzDTxt3") << name("BzDTxt3") << QRect(92, 110, 32, 24);
    QTest::newRow("BzDMesac") << name("BzDMesac") << QRect(128, 110, 91, 24);
    QTest::newRow("BzDTxt4") << name("BzDTxt4") << QRect(222, 110, 48, 24);
    QTest::newRow("BzDTxt6") << name("BzDTxt6") << QRect(92, 164, 178, 24);
    QTest::newRow("PokupkiLst") << name("PokupkiLst") << QRect(8, 208, 262, 212);
    // Two lines one pixel wide, at 280 and 281, stand side by side and make up one divider between
    // the card and the purchase.
    QTest::newRow("Line1") << name("Line1") << QRect(280, 0, 1, 428);
    QTest::newRow("Line2") << name("Line2") << QRect(281, 0, 1, 428);
    QTest::newRow("Back1") << name("Back1") << QRect(288, 0, 27, 28);
    QTest::newRow("PokupkaTxt3") << name("PokupkaTxt3") << QRect(396, 110, 32, 24);
    QTest::newRow("PokupkaMesac") << name("PokupkaMesac") << QRect(432, 110, 91, 24);
    QTest::newRow("PokupkaTxt4") << name("PokupkaTxt4") << QRect(526, 110, 48, 24);
    QTest::newRow("PokupkaTovar") << name("PokupkaTovar") << QRect(396, 137, 179, 24);
    QTest::newRow("PokupkaTxt7") << name("PokupkaTxt7") << QRect(396, 218, 178, 24);
    QTest::newRow("IzdelieLst") << name("IzdelieLst") << QRect(288, 264, 289, 116);
    QTest::newRow("kOK") << name("kOK") << QRect(496, 388, 81, 33);
    // This rectangle spans x from 128 to 448 and so lies across the divider; it shares its place
    // with other controls and has to be stacked above them, which panelShowAndHide() checks for
    // the panel.
    QTest::newRow("UsrForma1") << name("UsrForma1") << QRect(128, 72, 321, 281);
    // A size of -1 tells geometry() to compare the position alone.
    QTest::newRow("BzDLbl0 at its place") << name("BzDLbl0") << QRect(8, 32, -1, -1);
    QTest::newRow("BzDLbl6 at its place") << name("BzDLbl6") << QRect(8, 192, -1, -1);
    QTest::newRow("PokupkaLbl8 at its place") << name("PokupkaLbl8") << QRect(288, 248, -1, -1);
    QTest::newRow("Label11 at its place") << name("Label11") << QRect(320, 0, -1, -1);
}

void TestMainWindow::geometry()
{
    QFETCH(QString, control);
    QFETCH(QRect, rect);
    auto run = start();
    QVERIFY(run);
    // The table holds pixels for 96 dpi. Checking the resolution first makes a differently scaled
    // screen fail here, with a clear cause, and not as a row of odd rectangles.
    QCOMPARE(run->window()->logicalDpiX(), 96);
    auto* widget = run->window()->findChild<QWidget*>(control);
    QVERIFY(widget);
    // geometry() and pos() are relative to the parent, so the numbers compare only for direct
    // children of the central widget.
    QCOMPARE(widget->parentWidget(), run->window()->centralWidget());
    if (rect.width() < 0) // labels size themselves
        QCOMPARE(widget->pos(), rect.topLeft());
    else
        QCOMPARE(widget->geometry(), rect);
}

void TestMainWindow::captionsFullyVisible()
{
    auto run = start();
    QVERIFY(run);
    MainWindow* w = run->window();
    const auto label = [&run](const QString& objectName) { return run->find<QLabel>(objectName); };
    const int divider = run->widget(name("Line1"))->x();
    // Each label with the left edge of what lies to its right.
    QList<std::pair<QLabel*, int>> labels;
    // The first six labels stand beside the boxes and must end before them. Label 6 is the heading
    // of the purchase list, has no box to its right and may run up to the divider. The purchase
    // side below follows the same pattern, with the window's edge as the limit for its list
    // heading.
    for (int i = 0; i < 6; ++i)
        labels.append({label(name("BzDLbl%1").arg(i)), run->cardBox(0)->x()});
    labels.append({label(name("BzDLbl6")), divider});
    for (int i = 0; i < 8; ++i)
        labels.append({label(name("PokupkaLbl%1").arg(i)), run->purchaseBox(0)->x()});
    labels.append({label(name("PokupkaLbl8")), w->centralWidget()->width()});
    labels.append({label(name("Label10")), divider});
    labels.append({run->purchaseHeading(), w->centralWidget()->width()});

    for (const auto& [label, limit] : labels) {
        const QString what = label->objectName() + QLatin1Char(' ') + label->text();
        QVERIFY2(label->font().bold(), qPrintable(what));
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(what));
        // QRect::right() is the last pixel inside, one less than x plus width. A label at 8 that
        // is 84 wide ends at 91 and still passes against a box at 92.
        QVERIFY2(label->geometry().right() < limit, qPrintable(what));
        // One Cyrillic letter stands for the alphabet: if the font lacked it, the widths measured
        // above would be those of substitute glyphs.
        QVERIFY2(label->fontMetrics().inFont(QChar(u'Ж')), qPrintable(what));
    }
    // Both texts of the purchase heading show in full.
    QLabel* heading = run->purchaseHeading();
    // The heading changes its text while the program runs, so the label has to grow with it. The
    // width is read straight after setText(), with no events run in between.
    heading->setText(u16(u"Совершённая покупка"));
    QVERIFY(heading->width() >= heading->sizeHint().width());
    QVERIFY(label(name("Label10"))->font().pointSizeF() > label(name("BzDLbl0"))->font().pointSizeF());

    // The longest month name fits in the month list's text field.
    for (QComboBox* list : {run->birthMonth(), run->purchaseMonth()}) {
        // The style works out the text field from the list's real rectangle and state, which
        // initFrom() copies. The field leaves out the arrow, so the check is stricter than one
        // against the whole width of the box.
        QStyleOptionComboBox option;
        option.initFrom(list);
        const QRect field =
            list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        for (int i = 0; i < list->count(); ++i)
            QVERIFY2(list->fontMetrics().horizontalAdvance(list->itemText(i)) <= field.width(),
                     qPrintable(list->itemText(i)));
    }
}

void TestMainWindow::texts_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    const std::pair<const char*, const char16_t*> rows[] = {
        {"Label10", u"Учётная карточка"},  {"Label11", u"Новая покупка"},
        {"BzDLbl0", u"Фамилия:"},          {"BzDLbl1", u"Имя:"},
        {"BzDLbl2", u"Отчество:"},         {"BzDLbl3", u"Дата рожд:"},
        {"BzDLbl4", u"Тел. дом.:"},        {"BzDLbl5", u"Тел. раб.:"},
        {"BzDLbl6", u"Список покупок:"},   {"PokupkaLbl0", u"Фамилия:"},
        {"PokupkaLbl1", u"Тел. дом.:"},    {"PokupkaLbl2", u"Тел. рабочий:"},
        {"PokupkaLbl3", u"Дата покупки:"}, {"PokupkaLbl4", u"Наим. товара:"},
        {"PokupkaLbl5", u"Сумма:"},        {"PokupkaLbl6", u"Изделие:"},
        {"PokupkaLbl7", u"Сер. номер:"},   {"PokupkaLbl8", u"Список изделий:"},
    };
    // The control's name also serves as the row's name, so a failure names the label at once.
    for (const auto& [control, text] : rows)
        QTest::newRow(control) << name(control) << u16(text);
}

void TestMainWindow::texts()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    auto run = start();
    QVERIFY(run);
    // The search is by type and name together: a control of this name that is not a label gives
    // null and fails in the next line.
    auto* label = run->window()->findChild<QLabel*>(control);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(run->okButton()->text(), name("OK"));
    QCOMPARE(run->backButton()->toolTip(), u16(u"Вернуть данные о новой покупке"));
}

void TestMainWindow::monthLists()
{
    auto run = start();
    QVERIFY(run);
    // The order matters as much as the words. The position in the list is what a card stores as
    // its month, so a moved entry would change the meaning of cards already written.
    const QStringList months {u16(u"Января"),   u16(u"Февраля"), u16(u"Марта"),  u16(u"Апреля"),
                              u16(u"Мая"),      u16(u"Июня"),    u16(u"Июля"),   u16(u"Августа"),
                              u16(u"Сентября"), u16(u"Октября"), u16(u"Ноября"), u16(u"Декабря")};
    for (QComboBox* list : {run->birthMonth(), run->purchaseMonth()}) {
        // A list that cannot be edited keeps the month to one of the twelve positions.
        QVERIFY(!list->isEditable());
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown.append(list->itemText(i));
        QCOMPARE(shown, months);
    }
}

void TestMainWindow::maxLengths_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("maxLength"); // 0: no limit
    QTest::newRow("BzDTxt3") << name("BzDTxt3") << 2;
    QTest::newRow("BzDTxt4") << name("BzDTxt4") << 4;
    QTest::newRow("PokupkaTxt3") << name("PokupkaTxt3") << 2;
    QTest::newRow("PokupkaTxt4") << name("PokupkaTxt4") << 4;
    QTest::newRow("BzDTxt0") << name("BzDTxt0") << 0;
    QTest::newRow("BzDTxt5") << name("BzDTxt5") << 0;
    QTest::newRow("PokupkaTxt5") << name("PokupkaTxt5") << 0;
    QTest::newRow("PokupkaTovar") << name("PokupkaTovar") << 0;
}

void TestMainWindow::maxLengths()
{
    QFETCH(QString, control);
    QFETCH(int, maxLength);
    auto run = start();
    QVERIFY(run);
    QLineEdit* edit = run->box(control);
    // The year boxes, and the day of the purchase, already hold a text after start-up. Without the
    // clearing they would have little or no room left for the keys.
    edit->clear();
    edit->setFocus();
    typeText(edit, name("123456"));
    // With a limit of 2 the six keys leave 12, with a limit of 4 they leave 1234, and with 0 the
    // text is whole.
    QCOMPARE(edit->text(), maxLength ? name("123456").left(maxLength) : name("123456"));
    // The limit is the user's: a longer text the program puts in (from a card file)
    // stays whole, so it is written back as it was.
    edit->setText(name("1234567"));
    QCOMPARE(edit->text(), name("1234567"));
    if (maxLength) {
        // Seven characters are already beyond the limit, so a further key must add nothing, and it
        // must not cut the text down either.
        typeText(edit, name("8"));
        QCOMPARE(edit->text(), name("1234567"));
        QGuiApplication::clipboard()->setText(name("99"));
        edit->clear();
        typeText(edit, name("1"));
        edit->paste();
        // A paste goes in whole or not at all. After the typed 1 the two characters 99 would make
        // three: too many for a limit of 2, where the 1 stays alone and is not filled up to 19,
        // but within a limit of 4, where the box shows 199.
        QCOMPARE(edit->text(), maxLength == 2 ? name("1") : name("199"));
    }
}

void TestMainWindow::menus()
{
    auto run = start();
    QVERIFY(run);
    MainWindow* w = run->window();

    QStringList bar;
    for (QAction* a : w->menuBar()->actions())
        bar.append(a->text());
    QCOMPARE(bar, (QStringList {u16(u"&Файл"), u16(u"&Правка"), u16(u"&Справка")}));

    struct Item
    {
        const char* objectName;
        const char16_t* caption;
        QKeySequence shortcut;
        bool visible;
    };
    // Compares a menu entry by entry, in order; the sizes are compared first, so that at(i) stays
    // in range. A QCOMPARE that fails here leaves only the lambda: the test is marked as failed,
    // and the menus after it are still checked.
    const auto check = [w](QMenu* menu, const QList<Item>& items) {
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Item& item = items.at(i);
            QAction* a = actions.at(i);
            QCOMPARE(a->objectName(), name(item.objectName));
            // A separator has no caption or shortcut to compare, so its kind is checked and the
            // rest skipped.
            if (QLatin1String(item.objectName) == QLatin1String("FileSep")) {
                QVERIFY(a->isSeparator());
                continue;
            }
            QCOMPARE(a->text(), u16(item.caption));
            QCOMPARE(a->shortcut(), item.shortcut);
            QCOMPARE(a->isVisible(), item.visible);
            // Looks the action up from the window by name as well, because other tests reach it
            // that way.
            QCOMPARE(w->findChild<QAction*>(name(item.objectName)), a);
        }
    };
    check(run->find<QMenu>(name("File")),
          {{"FileNewKlient", u"&Новый покупатель", QKeySequence(name("Ctrl+N")), true},
           {"FileSave", u"&Сохранить", QKeySequence(name("Ctrl+S")), true},
           {"FileList", u"&Таллирол", QKeySequence(name("F4")), true},
           {"FileSep", u"", QKeySequence(), true},
           {"FileExit", u"В&ыход", QKeySequence(), true}});
    check(run->find<QMenu>(name("Edit")),
          {{"EditNewPokupka", u"&Новая покупка", QKeySequence(), true},
           {"EditPokupkaKlient", u"Покупка для &этого покупателя", QKeySequence(name("Ctrl+Shift+N")), true},
           {"EditFound", u"&Поиск", QKeySequence(Qt::CTRL | Qt::Key_F), true},
           {"EditReturn", u"&Возврат…", QKeySequence(name("Ctrl+Shift+R")), true},
           {"EditExchange", u"&Обмен…", QKeySequence(name("Ctrl+Shift+E")), true},
           {"EditRepairIn", u"Приём в &ремонт…", QKeySequence(name("Ctrl+Shift+M")), true},
           {"EditRepairOut", u"Вы&дача из ремонта…", QKeySequence(name("Ctrl+Shift+B")), true}});
    check(run->find<QMenu>(name("Help")),
          {{"HelpCallHelp", u"&Вызов справки", QKeySequence(name("F1")), true},
           {"HelpAbout", u"&О программе", QKeySequence(), true}});
}

void TestMainWindow::popUpMenusStayOutOfTheBar()
{
    auto run = start();
    QVERIFY(run);
    MainWindow* w = run->window();
    const QList<QAction*> bar = w->menuBar()->actions();
    // Each row holds a menu, its object name and title, and then the same for its one entry.
    const std::tuple<QMenu*, const char*, const char16_t*, QAction*, const char*, const char16_t*> popUps[] = {
        {run->find<QMenu>(name("DelIzdelie0")), "DelIzdelie0", u"DEL1", run->action(name("DelIzdelie1")), "DelIzdelie1",
         u"Удалить изделие"},
        {run->find<QMenu>(name("DelPokupku0")), "DelPokupku0", u"DEL2", run->action(name("DelPokupku1")), "DelPokupku1",
         u"Удалить покупку"},
    };
    for (const auto& [menu, menuName, title, action, actionName, caption] : popUps) {
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), name(menuName));
        QCOMPARE(menu->title(), u16(title));
        // menuAction() is the entry a menu would have in the bar. Its absence there, together with
        // the menu being hidden, means that the clerk does not see the titles DEL1 and DEL2 in the
        // window.
        QVERIFY(!bar.contains(menu->menuAction()));
        QVERIFY(!menu->isVisible());
        QCOMPARE(menu->actions(), QList<QAction*> {action});
        QCOMPARE(action->objectName(), name(actionName));
        QCOMPARE(action->text(), u16(caption));
    }
}

void TestMainWindow::shortcutsFromAnyBox_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("action");
    // Six places with three shortcuts each make 18 rows. The combo boxes matter most for F4: Qt
    // itself uses that key to drop a list open, so the menu's shortcut has to come first.
    for (const char* focus : {"BzDTxt0", "BzDTxt4", "BzDMesac", "PokupkaTovar", "PokupkaTxt5", "PokupkiLst"}) {
        QTest::addRow("F4 in %s", focus) << name(focus) << QKeySequence(Qt::Key_F4) << name("FileList");
        QTest::addRow("Ctrl+S in %s", focus) << name(focus) << QKeySequence(Qt::CTRL | Qt::Key_S) << name("FileSave");
        QTest::addRow("Ctrl+N in %s", focus)
            << name(focus) << QKeySequence(Qt::CTRL | Qt::Key_N) << name("FileNewKlient");
    }
}

void TestMainWindow::shortcutsFromAnyBox()
{
    QFETCH(QString, focus);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, action);
    auto run = start();
    QVERIFY(run);
    MainWindow* w = run->window();
    w->activateWindow();
    // Shortcuts work in the active window only, so keys sent any earlier could be lost.
    QVERIFY(QTest::qWaitForWindowActive(w));

    QWidget* target = w->findChild<QWidget*>(focus);
    QVERIFY(target);
    // In an editable combo box the keys are typed into its inner line edit, so that is where the
    // focus and the keys have to go.
    if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->isEditable())
        target = combo->lineEdit();
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());

    QSignalSpy triggered(w->findChild<QAction*>(action), &QAction::triggered);
    QTest::keySequence(target, keys);
    // Exactly one: 0 would mean that the control kept the key for itself or that two actions claim
    // it, since Qt triggers neither of those; 2 would mean that the command ran twice.
    QCOMPARE(triggered.count(), 1);
}

void TestMainWindow::panelShowAndHide()
{
    auto run = start();
    QVERIFY(run);
    MainWindow* w = run->window();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    BuyerListPanel* panel = run->panel();
    QLineEdit* surname = run->cardBox(0);
    surname->setFocus();
    QTRY_VERIFY(surname->hasFocus());

    QTest::keyClick(surname, Qt::Key_F4);
    QVERIFY(panel->isVisible());
    // The panel must be visible at once, but the focus may arrive with a later event, hence the
    // check that retries.
    QTRY_VERIFY(focusInPanel(*run));
    // Above every other control of the window.
    QCOMPARE(w->centralWidget()->children().last(), panel);

    // Pressed again: still shown, the focus stays in the panel.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    QVERIFY(panel->isVisible());
    QTRY_VERIFY(focusInPanel(*run));

    // Shown while the focus is elsewhere: it takes the focus back.
    QLineEdit* summa = run->purchaseBox(5);
    summa->setFocus();
    QTRY_VERIFY(summa->hasFocus());
    QTest::keyClick(summa, Qt::Key_F4);
    QTRY_VERIFY(focusInPanel(*run));

    // Escape in the list hides it.
    QTest::keyClick(run->buyerList(), Qt::Key_Escape);
    QVERIFY(!panel->isVisible());

    // The panel asks to be hidden; the window does it.
    run->trigger(name("FileList"));
    QVERIFY(panel->isVisible());
    // The signal is sent from outside in place of the panel. This shows that the window is
    // connected to it, apart from the Escape key tried above.
    Q_EMIT panel->hideRequested();
    QVERIFY(!panel->isVisible());
}

void TestMainWindow::menuWiring()
{
    auto run = start(QByteArray(), true);
    QVERIFY(run);
    MainWindow* w = run->window();
    QCOMPARE(run->shop().buyerCount(), 1);

    run->trigger(name("HelpCallHelp"));
    // The fake shell notes the path and the test compares it, so the full name is checked without
    // opening a help page.
    QCOMPARE(run->fakes.shell.opened, QStringList {run->shop().appDir + name("Help.htm")});

    // The panel's request opens the card of that row; a save writes that card's own file.
    const QByteArray petrov = run->card(name("00000001.dat"));
    // Row 0 is the only buyer, Petrov. The signal stands in for a choice made in the panel.
    Q_EMIT run->panel()->openRequested(0);
    QCOMPARE(run->cardBox(0)->text(), u16(u"Петров"));
    typeText(run->cardBox(6), name("5"));
    run->save();
    QVERIFY2(run->messages().shown.isEmpty(), qPrintable(run->messages().last()));
    // Still one file: the save went into the card that was opened and did not start a second one.
    // The changed bytes in the next line show that it was written at all.
    QCOMPARE(run->cardFiles(), QStringList {name("00000001.dat")});
    QVERIFY(run->card(name("00000001.dat")) != petrov);

    run->newBuyer();
    QVERIFY(run->cardBox(0)->text().isEmpty());

    run->purchaseBox(0)->setText(u16(u"Сидоров"));
    run->newPurchase();
    QVERIFY(run->purchaseBox(0)->text().isEmpty());

    // OK with an empty surname is refused with a message.
    run->clickOk();
    QCOMPARE(run->messages().shown.size(), 1);
    QCOMPARE(run->messages().shown.first().kind, FakeMessages::Shown::Error);

    run->trigger(name("FileExit"));
    QVERIFY(!w->isVisible());
}

void TestMainWindow::capitalisation_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("before"); // placed by the program, not typed
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("backspaces");
    QTest::addColumn<QString>("after");

    // The rows fit one rule: a text that comes down to a single letter gets its capital. Typing
    // иванов starts with и, which becomes И at once, and the later letters follow as typed. The
    // name set as a whole is not one letter long at any moment and stays small.
    QTest::newRow("first letter") << name("BzDTxt0") << QString() << u16(u"и") << 0 << u16(u"И");
    QTest::newRow("whole surname") << name("BzDTxt0") << QString() << u16(u"иванов") << 0 << u16(u"Иванов");
    QTest::newRow("first name, Latin") << name("BzDTxt1") << QString() << name("anna") << 0 << name("Anna");
    QTest::newRow("patronymic, ё") << name("BzDTxt2") << QString() << u16(u"ёжикович") << 0 << u16(u"Ёжикович");
    QTest::newRow("deleted down to one letter") << name("BzDTxt0") << u16(u"ив") << QString() << 1 << u16(u"И");
    QTest::newRow("several letters at once stay")
        << name("BzDTxt0") << u16(u"иванов") << QString() << 0 << u16(u"иванов");
    QTest::newRow("later letters stay") << name("BzDTxt1") << u16(u"И") << u16(u"в") << 0 << u16(u"Ив");
    QTest::newRow("purchase surname") << name("PokupkaTxt0") << QString() << u16(u"петров") << 0 << u16(u"Петров");
    QTest::newRow("goods name") << name("PokupkaTovar") << QString() << u16(u"утюг") << 0 << u16(u"Утюг");
    QTest::newRow("item name stays") << name("PokupkaTxt6") << QString() << u16(u"монитор") << 0 << u16(u"монитор");
    QTest::newRow("serial number stays") << name("PokupkaTxt7") << QString() << name("a1") << 0 << name("a1");
    // Its capital has no Windows-1251 byte; the file could not hold it.
    QTest::newRow("micro sign stays") << name("BzDTxt0") << QString() << u16(u"µ") << 0 << u16(u"µ");
}

void TestMainWindow::capitalisation()
{
    QFETCH(QString, control);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(int, backspaces);
    QFETCH(QString, after);
    auto run = start();
    QVERIFY(run);
    QLineEdit* edit = run->box(control);
    edit->setText(before);
    // Backspace removes the letter before the cursor, so the cursor has to stand after the text;
    // false means that nothing gets selected.
    edit->end(false);
    typeText(edit, typed);
    for (int i = 0; i < backspaces; ++i)
        QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), after);
    // Replacing the letter must not move the cursor. Were it left at the start, и and then в would
    // give вИ.
    QCOMPARE(edit->cursorPosition(), after.size());
}

void TestMainWindow::changedMark_data()
{
    // What the mark does: a save refreshes the buyer's line in the list only when the
    // card was changed. The card is opened from a file that differs from what the list
    // was built from, so a refreshed line shows.
    QTest::addColumn<QString>("control"); // empty: only opened
    QTest::addColumn<bool>("marked");
    QTest::newRow("only opened: every box filled by the program") << QString() << false;
    for (const char* card : {"BzDTxt0", "BzDTxt2", "BzDTxt3", "BzDTxt4", "BzDTxt6", "BzDMesac"})
        QTest::addRow("%s", card) << name(card) << true;
    // These belong to the purchase being entered and not to the card, so an edit there must leave
    // the card unmarked.
    for (const char* purchase : {"PokupkaTxt0", "PokupkaTxt3", "PokupkaMesac", "PokupkaTovar"})
        QTest::addRow("%s", purchase) << name(purchase) << false;
}

void TestMainWindow::changedMark()
{
    QFETCH(QString, control);
    QFETCH(bool, marked);
    auto run = start(QByteArray(), true);
    QVERIFY(run);
    const QStringList listed {u16(u" 1 Петров Иван Сергеевич")};
    QCOMPARE(run->buyerLines(), listed);
    // The file is replaced after the buyer list was built: the list says Петров, the file says
    // Орлов. Which of the two names the list shows after the save tells whether the card was
    // marked.
    run->putCard(name("00000001.dat"),
                 cp1251Lines({u"Орлов", u"Иван", u"Сергеевич", u"1234567", u"55", u"9", u" 5 ", u"1980"}));
    QVERIFY(run->openCard(name("00000001.dat")));
    QCOMPARE(run->cardBox(0)->text(), u16(u"Орлов"));

    if (control.isEmpty()) {
        // nothing typed
    } else if (auto* list = run->window()->findChild<QComboBox*>(control); list && !list->isEditable()) {
        // Index 7 differs from the month in the file, which is 5, so the choice is a real change;
        // setting the same index again would send no signal.
        list->setCurrentIndex(7);
    } else {
        QLineEdit* edit = run->box(control);
        edit->setFocus();
        // The backspace first makes room in a box that is full: the year 1980 becomes 198 and then
        // 1987. In the surname it turns Орлов into Орло7, which is why the line of the list is
        // compared only up to Орло.
        typeText(edit, u16(u"\b7"));
        QCOMPARE(edit->text().right(1), name("7"));
    }
    run->save();
    QVERIFY2(run->messages().shown.isEmpty(), qPrintable(run->messages().last()));
    if (marked)
        QVERIFY2(run->buyerLines().first().startsWith(u16(u" 1 Орло")), qPrintable(run->buyerLines().first()));
    else
        QCOMPARE(run->buyerLines(), listed);
}

// The second file ends without a line break, and its last line counts all the same: six lines give
// six entries.
void TestMainWindow::goodsBoxSortedOnLoad_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("unsorted") << testData(name("records/tovary_unsorted.ini"))
                              << QStringList {u16(u"Телевизор"), u16(u"Утюг"), u16(u"Чайник")};
    // Case does not count; equal names both stay; an empty line is an empty entry on top.
    QTest::newRow("case, repeats, empty line")
        << QByteArray("\xF3\xF2\xFE\xE3\r\n\xC0\xE1\r\n\r\n\xD3\xF2\xFE\xE3\r\n\xE0\xE0\r\n\xF3\xF2\xFE\xE3")
        << QStringList {QString(), u16(u"аа"), u16(u"Аб"), u16(u"утюг"), u16(u"Утюг"), u16(u"утюг")};
}

void TestMainWindow::goodsBoxSortedOnLoad()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, entries);
    auto run = start(file);
    QVERIFY(run);
    QStringList got = run->goods();
    // Equal names may come in any order among themselves.
    QCOMPARE(got.size(), entries.size());
    // Two checks work together. In lower case, position by position, they prove the order without
    // minding which утюг comes first; sorted and compared exactly, they prove that every spelling
    // is there as often as in the file.
    for (qsizetype i = 0; i < got.size(); ++i)
        QCOMPARE(got.at(i).toLower(), entries.at(i).toLower());
    got.sort();
    entries.sort();
    QCOMPARE(got, entries);
    // Filling the list leaves the goods text as the new purchase left it: empty.
    QVERIFY(run->goodsBox()->currentText().isEmpty());
}

void TestMainWindow::typingInGoodsBoxAddsNothing()
{
    auto run = start(testData(name("records/tovary_unsorted.ini")));
    QVERIFY(run);
    // Qt gives an editable combo box a completer by default, which would finish the clerk's text
    // with a known name.
    QVERIFY(!run->goodsBox()->completer());
    QCOMPARE(run->goodsBox()->insertPolicy(), QComboBox::NoInsert);
    QLineEdit* edit = run->goodsEdit();

    // No completion: "т" is a start of "Телевизор", but the text stays what was typed.
    typeText(edit, u16(u"т"));
    QCOMPARE(edit->text(), u16(u"Т"));
    typeText(edit, u16(u"ел"));
    QCOMPARE(edit->text(), u16(u"Тел"));

    edit->clear();
    typeText(edit, u16(u"пылесос"));
    // With Qt's usual policy Return would add the typed text to the list. Here it must stay in the
    // box alone, with the list at three names and the catalogue unmarked.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(run->goods(), (QStringList {u16(u"Телевизор"), u16(u"Утюг"), u16(u"Чайник")}));
    QCOMPARE(run->goodsBox()->currentText(), u16(u"Пылесос"));
    QVERIFY(!run->goodsCatalogue().changed());
}

void TestMainWindow::exitWithoutNewNameLeavesCatalogue()
{
    const QByteArray unsorted = testData(name("records/tovary_unsorted.ini"));
    auto run = start(unsorted);
    QVERIFY(run);
    // Equal bytes alone would not show that the file was left alone. A rewrite through a new file
    // would give the name another identity, so that is compared as well.
    const quint64 before = inodeOf(run->cataloguePath());
    QVERIFY(before != 0);
    QVERIFY(run->window()->close());
    QVERIFY(!run->window()->isVisible());
    QCOMPARE(readBytes(run->cataloguePath()), unsorted);
    QCOMPARE(inodeOf(run->cataloguePath()), before);
    QVERIFY(run->messages().shown.isEmpty());
}

void TestMainWindow::newNameWrittenSortedAtExit_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("unsorted file") << testData(name("records/tovary_unsorted.ini"))
                                   << testData(name("window/tovary_pylesos.ini"));
    QTest::newRow("no file") << QByteArray() << testData(name("window/tovary_only_pylesos.ini"));
}

void TestMainWindow::newNameWrittenSortedAtExit()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, expected);
    // The card is needed even in the row without a catalogue, as the purchase is recorded for
    // Petrov.
    auto run = start(file, true);
    QVERIFY(run);
    recordPurchase(*run, u16(u"Пылесос"));
    QVERIFY2(run->messages().shown.isEmpty(), qPrintable(run->messages().last()));
    // Recording the purchase marks the catalogue as changed; the bytes are compared after close(),
    // when the program has ended and written it.
    QVERIFY(run->goodsCatalogue().changed());

    QVERIFY(run->window()->close());
    QCOMPARE(readBytes(run->cataloguePath()), expected);
    QVERIFY(run->messages().shown.isEmpty());
}

void TestMainWindow::readOnlyCatalogueKeepsItsBytes()
{
    const QByteArray unsorted = testData(name("records/tovary_unsorted.ini"));
    auto run = start(unsorted, true);
    QVERIFY(run);
    // The protection is set after the start, so the catalogue has been read as usual and only the
    // writing at exit meets it.
    QVERIFY(QFile::setPermissions(run->cataloguePath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    recordPurchase(*run, u16(u"Пылесос"));
    QVERIFY(run->goodsCatalogue().changed());
    // Clears what came before, so that the count below covers the exit alone.
    run->messages().clear();

    // The program ends all the same.
    QVERIFY(run->window()->close());
    QVERIFY(!run->window()->isVisible());
    QCOMPARE(run->messages().shown.size(), 1);
    QCOMPARE(run->messages().shown.first().kind, FakeMessages::Shown::Error);
    QCOMPARE(run->messages().last(), u16(u"Файл \"Tovary.ini\" защищён от записи."));
    QCOMPARE(readBytes(run->cataloguePath()), unsorted);
}

void TestMainWindow::purchaseWhileCatalogueIsReadKeepsItsName()
{
    // A big catalogue is read behind the window, which takes input meanwhile: the reading
    // is held at its first read until the clerk has recorded a purchase of a new name.
    QStringList names;
    // The names run backwards, from Товар 99999 down to Товар 00000, so the loading has real
    // sorting to do. The five digits with leading zeros make the order of the texts the order of
    // the numbers.
    for (int i = 0; i < 100000; ++i)
        names << u16(u"Товар %1").arg(99999 - i, 5, 10, QLatin1Char('0'));
    QByteArray file;
    for (const QString& n : names)
        file += Cp1251::encode(n) + "\r\n";
    // start() above is not used, because the seam has to be armed between laying out the files and
    // starting the program.
    auto run = std::make_unique<WindowFixture>();
    run->putCatalogue(file);
    run->putCard(name("00000001.dat"), testData(name("records/card_petrov.dat")));
    // Let go before the window, which waits for its reading as it closes.
    struct Release
    {
        std::promise<void> promise;
        bool done = false;
        void now()
        {
            // A promise can be set once, and a second set_value() would throw. exchange() returns
            // the old flag, so now() acts the first time and does nothing when the destructor
            // calls it again. A check that fails early returns from the test, and the destructor
            // then frees the waiting reader.
            if (!std::exchange(done, true))
                promise.set_value();
        }
        ~Release() { now(); }
    } recorded;
    // std::function needs a callable that can be copied, and a plain future cannot be; the shared
    // one can be captured by value.
    std::shared_future<void> go = recorded.promise.get_future().share();
    // Only the catalogue's own reading is held; the cards are read as ever.
    const std::function<void()> holdReading = [go] { go.wait(); };
    Platform::FaultSeam::stallAt(Platform::FaultSeam::Call::Read, 1, holdReading,
                                 onThread(QStringLiteral("catalogue")));
    QVERIFY(run->start(/*waitForCatalogue=*/false));
    QVERIFY(!run->catalogueLoaded());
    recordPurchase(*run, u16(u"Пылесос"));
    QVERIFY2(run->messages().shown.isEmpty(), qPrintable(run->messages().last()));
    recorded.now();
    // The reading goes on from its first read and still has 100,000 names to load and sort, hence
    // the long limit of 60 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(run->catalogueLoaded(), 60000);
    Platform::FaultSeam::disarm();
    // The 100,000 names of the file and the one recorded meanwhile. It stands first, as П comes
    // before Т.
    QCOMPARE(run->goodsBox()->count(), 100001);
    QCOMPARE(run->goodsBox()->itemText(0), u16(u"Пылесос"));
    QCOMPARE(run->goodsBox()->itemText(1), u16(u"Товар 00000"));
    // The end of the loading must not clear the mark set by the purchase, or the new name would be
    // lost at exit.
    QVERIFY(run->goodsCatalogue().changed());
    QVERIFY(run->window()->close());
    const QByteArray written = readBytes(run->cataloguePath());
    QVERIFY(written.startsWith(Cp1251::encode(u16(u"Пылесос\r\nТовар 00000\r\n"))));
    QCOMPARE(written.count("\r\n"), 100001);
}

namespace {

// Petrov's card with 40,000 purchases more: over a megabyte.
CardData bigCard()
{
    // Starting from a real card gives the big one its names, phones and earlier purchases; the new
    // ones go after them.
    CardData big = CardFile::decode(testData(name("records/card_petrov.dat")));
    Purchase p;
    p.year = name("2006");
    p.sum = name("100");
    for (int i = 0; i < 40000; ++i) {
        // The days run from 1 to 28 and begin again: i = 27 gives 28, i = 28 gives 1. Such a day
        // exists in every month.
        p.day = QString::number(1 + i % 28);
        p.goods = u16(u"Лампа ") + QString::number(i);
        big.purchases.push_back(p);
    }
    return big;
}

} // namespace

void TestMainWindow::bigCardIsReadBehindALiveWindow()
{
    // A card of megabytes is read on a worker: meanwhile the window's thread runs its
    // events, with the busy cursor, and takes no input that could act on the card.
    const CardData big = bigCard();
    const QByteArray bytes = CardFile::encodeCard(big.card, big.purchases);
    // Guards the premise of the test, a file of more than 1,048,576 bytes. The shift binds tighter
    // than the comparison, so no brackets are needed.
    QVERIFY(bytes.size() > 1 << 20);
    auto run = std::make_unique<WindowFixture>();
    run->putCard(name("00000001.dat"), bytes);
    QVERIFY(run->start());

    // The starting values are the opposite of what is expected, so the checks fail if look() is
    // not run at all.
    bool enabled = true;
    int cursor = -1;
    bool seenOnWorker = false;
    // Runs on the worker, which must not touch widgets, so the questions are passed to the
    // window's thread. The blocking connection holds the worker until they are answered; this
    // works only because the window's thread runs its events while the card is being read. If it
    // merely waited for the worker, each would wait for the other.
    const std::function<void()> look = [&] {
        seenOnWorker = true;
        // Answered by the window's thread while this one still reads.
        QMetaObject::invokeMethod(
            run->window(),
            [&] {
                enabled = run->window()->isEnabled();
                cursor = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1;
            },
            Qt::BlockingQueuedConnection);
    };
    Platform::FaultSeam::stallAt(Platform::FaultSeam::Call::Read, 1, look, onThread(QStringLiteral("card")));
    // Returns once the card is in the window, so the results and the locals that look() refers to
    // can be used right after it.
    const bool opened = run->openCard(name("00000001.dat"));
    Platform::FaultSeam::disarm();
    QVERIFY(opened);
    QVERIFY(seenOnWorker);
    QVERIFY(!enabled);
    QCOMPARE(cursor, int(Qt::BusyCursor));
    QVERIFY(run->window()->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(run->box(name("BzDTxt0"))->text(), big.card.surname);
    QCOMPARE(run->purchaseList()->count(), int(big.purchases.size()));
    QCOMPARE(run->purchaseList()->item(run->purchaseList()->count() - 1)->text(),
             purchaseLine(int(big.purchases.size()), u16(u"Лампа 39999")));
}

void TestMainWindow::bigCardIsSavedBehindALiveWindow()
{
    // A card of megabytes is written on a worker, with the busy cursor; the window draws
    // and answers meanwhile but takes no key that would change the card or write it again.
    const CardData big = bigCard();
    const QByteArray bytes = CardFile::encodeCard(big.card, big.purchases);
    QVERIFY(bytes.size() > 1 << 20);
    auto run = std::make_unique<WindowFixture>();
    run->putCard(name("00000001.dat"), bytes);
    QVERIFY(run->start());
    QVERIFY(run->openCard(name("00000001.dat")));
    // A purchase selected, which a Delete would offer to remove.
    WindowFixture::select(run->purchaseList(), 0);
    QLineEdit* surname = run->cardBox(0);
    surname->setFocus();
    typeText(surname, name("X"));
    // The X also marks the card as changed, and its place after the surname is what the comparison
    // of bytes at the end counts on.
    QCOMPARE(surname->text(), big.card.surname + u'X');

    bool seenOnWorker = false;
    bool enabled = true;
    int cursor = -1;
    QString typedMeanwhile;
    int linesMeanwhile = -1;
    const std::function<void()> look = [&] {
        seenOnWorker = true;
        // Just before the new file takes the card's name: the clerk types, saves again,
        // asks for the buyer list and deletes a purchase.
        QMetaObject::invokeMethod(
            run->window(),
            [&] {
                enabled = run->window()->isEnabled();
                cursor = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1;
                // Each key would leave a trace if it got through: a Y in the surname, a second
                // save, the panel, or a question about the selected purchase, which would show up
                // among the messages.
                QTest::keyClicks(surname, name("Y"));
                QTest::keyClick(surname, Qt::Key_S, Qt::ControlModifier);
                QTest::keyClick(surname, Qt::Key_F4);
                QListWidget* list = run->purchaseList();
                QTest::keyClick(list, Qt::Key_Delete);
                // Read inside the call, while the save is still held; afterwards the window is
                // enabled again and the values would prove nothing about the meantime.
                typedMeanwhile = surname->text();
                linesMeanwhile = list->count();
            },
            Qt::BlockingQueuedConnection);
    };
    Platform::FaultSeam::stallAt(Platform::FaultSeam::Call::Rename, 1, look, onThread(QStringLiteral("card")));
    // Comes back when the save is over, though events ran meanwhile. The seam can therefore be
    // disarmed next and the results read without waiting.
    QTest::keyClick(surname, Qt::Key_S, Qt::ControlModifier);
    Platform::FaultSeam::disarm();

    QVERIFY(seenOnWorker);
    QVERIFY(!enabled);
    QCOMPARE(cursor, int(Qt::BusyCursor));
    QCOMPARE(typedMeanwhile, big.card.surname + u'X');
    QCOMPARE(linesMeanwhile, int(big.purchases.size()));
    QVERIFY2(run->messages().shown.isEmpty(), qPrintable(run->messages().last()));
    QVERIFY(run->window()->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    // Qt takes the focus away from a control that is disabled, so the program has to give it back
    // for the clerk to type on.
    QCOMPARE(QApplication::focusWidget(), surname);
    QCOMPARE(run->purchaseList()->count(), int(big.purchases.size()));

    // Byte for byte what the card's format writes, and past the surname the old bytes.
    CardData edited = big;
    edited.card.surname += u'X';
    const QByteArray written = run->card(name("00000001.dat"));
    QCOMPARE(written, CardFile::encodeCard(edited.card, edited.purchases));
    // The first line, up to and including its line feed, is the surname. Splitting the file there
    // shows that the X is the one difference from the old bytes.
    QCOMPARE(written.left(written.indexOf('\n') + 1), Cp1251::encode(QString(big.card.surname + u16(u"X\r\n"))));
    QCOMPARE(written.mid(written.indexOf('\n') + 1), bytes.mid(bytes.indexOf('\n') + 1));
    QCOMPARE(run->cardFiles(), QStringList {name("00000001.dat")});
    // The buyer list follows the saved surname.
    QVERIFY(run->buyerLines().join(u'\n').contains(big.card.surname + u'X'));
}

void TestMainWindow::bigCardTakesAPurchaseBehindALiveWindow()
{
    // OK for the buyer of an open card of megabytes: the record is appended, the indexes
    // follow and the card's list takes it in, all read on a worker; no key acts meanwhile.
    const CardData big = bigCard();
    const QByteArray bytes = CardFile::encodeCard(big.card, big.purchases);
    auto run = std::make_unique<WindowFixture>();
    run->putCard(name("00000001.dat"), bytes);
    QVERIFY(run->start());
    QVERIFY(run->openCard(name("00000001.dat")));
    // Surname and phones are taken from the card itself, so that the purchase finds this buyer and
    // goes into the open card.
    run->fillPurchase(big.card.surname, big.card.homePhone, big.card.workPhone, u16(u"Чайник"), name("990"));

    bool seenOnWorker = false;
    bool enabled = true;
    int cursor = -1;
    QString sumMeanwhile;
    const std::function<void()> look = [&] {
        seenOnWorker = true;
        QMetaObject::invokeMethod(
            run->window(),
            [&] {
                enabled = run->window()->isEnabled();
                cursor = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1;
                QTest::keyClicks(run->purchaseBox(5), name("5"));
                // Space presses a button that has the focus. If it acted here, the purchase would
                // be recorded a second time, and the comparison with a single new record would
                // fail.
                QTest::keyClick(run->okButton(), Qt::Key_Space);
                sumMeanwhile = run->purchaseBox(5)->text();
            },
            Qt::BlockingQueuedConnection);
    };
    // The first write on the card's worker, so the window is looked at while the purchase is being
    // recorded.
    Platform::FaultSeam::stallAt(Platform::FaultSeam::Call::Write, 1, look, onThread(QStringLiteral("card")));
    run->clickOk();
    Platform::FaultSeam::disarm();

    QVERIFY(seenOnWorker);
    QVERIFY(!enabled);
    QCOMPARE(cursor, int(Qt::BusyCursor));
    QCOMPARE(sumMeanwhile, name("990"));
    QVERIFY2(run->messages().shown.isEmpty(), qPrintable(run->messages().last()));
    QVERIFY(run->window()->isEnabled());
    QVERIFY(!QApplication::overrideCursor());

    Purchase typed;
    typed.day = name("2");
    // Months count from 0, so 2 is March, the month startUpState() finds in the new purchase.
    typed.month = 2;
    typed.year = name("2006");
    typed.goods = u16(u"Чайник");
    typed.sum = name("990");
    std::vector<Purchase> all = big.purchases;
    all.push_back(typed);
    const QByteArray written = run->card(name("00000001.dat"));
    // The old file must be the unchanged beginning of the new one, which shows that the record was
    // added at the end. The next line then checks the record itself.
    QVERIFY(written.startsWith(bytes));
    QCOMPARE(written, CardFile::encodeCard(big.card, all));
    QCOMPARE(run->purchaseList()->count(), int(all.size()));
    QCOMPARE(run->purchaseList()->item(run->purchaseList()->count() - 1)->text(),
             purchaseLine(int(all.size()), u16(u"Чайник")));
    // The query is in small letters while the goods name has a capital, so the match also shows
    // that case does not count. A total of 1 means that the index took the purchase in, and took
    // it in once.
    QCOMPARE(run->shop().search.find(u16(u"чайник"), 10).total, qsizetype(1));
    // Taken in once: the next save writes the card as it is on disk.
    run->save();
    QCOMPARE(run->card(name("00000001.dat")), written);
}

void TestMainWindow::bigCardIsLetGoBehindALiveWindow_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("Delete on a purchase") << 0;
    QTest::newRow("Ctrl+N, a new buyer") << 1;
    QTest::newRow("a module's append taken in") << 2;
}

void TestMainWindow::bigCardIsLetGoBehindALiveWindow()
{
    // What a big card's list becomes is what a small card's would: the lines a fresh
    // opening of the card on disk shows, and the window given back afterwards.
    QFETCH(int, step);
    const CardData big = bigCard();
    const QByteArray bytes = CardFile::encodeCard(big.card, big.purchases);
    auto run = std::make_unique<WindowFixture>();
    run->putCard(name("00000001.dat"), bytes);
    QVERIFY(run->start());
    QVERIFY(run->openCard(name("00000001.dat")));
    QListWidget* list = run->purchaseList();
    // Holds the purchases that should remain. Each step changes this copy in the way the program
    // should change its list, and the file and the lines are compared with it at the end.
    std::vector<Purchase> kept = big.purchases;
    int selected = -1;
    if (step == 0) {
        WindowFixture::select(list, 1);
        list->setFocus();
        // The text is taken before the key is pressed, since afterwards row 1 shows another
        // purchase.
        const QString line = list->item(1)->text();
        // The answer has to be ready beforehand, because the question is asked while keyClick() is
        // still running.
        run->messages().setNextAnswer(true);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(run->messages().texts(), QStringList {u16(u"Удалить товар ") + line + u'?'});
        kept.erase(kept.begin() + 1);
        // The selection stays on row 1, which now holds the purchase that followed the deleted
        // one.
        selected = 1;
    } else if (step == 1) {
        QTest::keyClick(run->cardBox(0), Qt::Key_N, Qt::ControlModifier);
        kept.clear();
        QCOMPARE(run->cardBox(0)->text(), QString());
        QCOMPARE(QApplication::focusWidget(), run->cardBox(0));
    } else {
        Purchase added = big.purchases.back();
        added.goods = u16(u"Чайник");
        kept.push_back(added);
        // The file is changed first and the window told afterwards, in the order a module that
        // appends a record would do it: the window takes in what is on disk.
        run->putCard(name("00000001.dat"), CardFile::encodeCard(big.card, kept));
        static_cast<WindowHost*>(run->window())->cardAppended(name("00000001.dat"));
    }
    // A new buyer closes the card without writing it, so the file keeps its old bytes. The
    // deletion reaches the file without a save being asked for.
    const QByteArray expected = step == 1 ? bytes : CardFile::encodeCard(big.card, kept);
    QCOMPARE(run->card(name("00000001.dat")), expected);
    QVERIFY(run->window()->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(WindowFixture::selectedRow(list), selected);
    // The deletion has asked its question, so its messages are not empty; the other two steps must
    // pass without any.
    if (step != 0)
        QVERIFY2(run->messages().shown.isEmpty(), qPrintable(run->messages().last()));
    if (step == 2) {
        // Taken in once: the next save writes the card as it is on disk.
        run->save();
        QCOMPARE(run->card(name("00000001.dat")), expected);
    }
    const QStringList lines = WindowFixture::lines(list);
    // The first program ends before the second starts, so the two do not run side by side. Its
    // lines were copied out just above, as the list goes with the window.
    run.reset();

    QStringList fresh;
    // After Ctrl+N there is no card to open again, and the list to compare with stays empty.
    if (step != 1) {
        auto again = std::make_unique<WindowFixture>();
        again->putCard(name("00000001.dat"), expected);
        QVERIFY(again->start());
        QVERIFY(again->openCard(name("00000001.dat")));
        fresh = WindowFixture::lines(again->purchaseList());
    }
    QCOMPARE(lines.size(), int(kept.size()));
    QCOMPARE(lines, fresh);
}

void TestMainWindow::exitAsksBeforeDroppingCard()
{
    auto run = start(QByteArray(), true);
    QVERIFY(run);
    const QString card = run->cardPath(name("00000001.dat"));
    const QByteArray bytes = readBytes(card);
    QVERIFY(run->openCard(name("00000001.dat")));
    // One letter typed into the first name is enough to mark the card, and the question below
    // shows the edited name, not the one in the file.
    typeText(run->cardBox(1), name("X"));
    QCOMPARE(run->cardBox(1)->text(), u16(u"ИванX"));

    // Answered No: the edit is dropped, the file untouched.
    run->messages().setNextAnswer(Answer::No);
    QVERIFY(run->window()->close());
    QCOMPARE(run->messages().texts(), QStringList {u16(u"Сохранить изменения в карточке Петров ИванX Сергеевич?")});
    QCOMPARE(run->messages().shown.first().kind, FakeMessages::Shown::ThreeWayQuestion);
    QCOMPARE(readBytes(card), bytes);
    // There was no catalogue at the start and no new goods name was recorded, so the exit must not
    // create one.
    QVERIFY(!QFile::exists(run->cataloguePath()));
}

// Supplies main() with the application object that widgets need and runs the class above. The
// included file holds the code moc generates for Q_OBJECT; as the class is declared in a source
// file and not in a header, it has to be included here, after the class.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"

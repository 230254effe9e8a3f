/*
 * Starts the real main window on a fixture and checks what it offers to modules. The menus are
 * compared as lists of text, once with every module installed and once with bare actions added in
 * various orders, so a moved, renamed or lost entry shows as a difference between two lists.
 * Further tests send key events to see that menu letters and shortcuts reach their actions, and
 * one checks that waiting for the background reading leaves the buyers in place. Data, settings
 * and services are set up before the window is asked anything.
 */
#include "index_loader.h"
#include "main_window.h"
#include "modules.h"
#include "window_fixture.h"

#include <QAction>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A menu as the clerk reads it, one line per entry: "objectName | caption | shortcut", a
// separator as "- objectName".
QStringList entries(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            out.append(u"- "_s + a->objectName());
            continue;
        }
        QString line = a->objectName() + u" | "_s + a->text();
        // Portable text reads "Ctrl+N" on every platform and in every language, where the native
        // form may differ.
        if (!a->shortcut().isEmpty())
            line += u" | "_s + a->shortcut().toString(QKeySequence::PortableText);
        // An invisible entry is marked rather than skipped, so hiding one by accident fails the
        // comparison.
        if (!a->isVisible())
            line += u" (hidden)"_s;
        out.append(line);
    }
    return out;
}

// Only the object names, a separator's with a "-" in front.
QStringList names(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        out.append(a->isSeparator() ? u"-"_s + a->objectName() : a->objectName());
    return out;
}

} // namespace

// Each test builds a WindowFixture of its own, so actions added by one are not in the menus of the
// next.
class TestWindowHost : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theProgramsMenus();
    void everyItemHasItsOwnLetter();
    void groupsWhateverTheInstallOrder_data();
    void groupsWhateverTheInstallOrder();
    void shortcutWorksWithTheMenuClosed();
    void firstReadingIsInPlaceOnReturn();
};

// With every module installed, each item of each menu has an underlined letter, none twice
// in one menu; the letter picks the item from the keyboard.
void TestWindowHost::everyItemHasItsOwnLetter()
{
    WindowFixture f;
    QVERIFY(f.start());
    AppSettings settings;
    installModules(*f.window(), f.shop(), settings, f.fakes.services(f.programDir()));

    for (const QString& menu : {u"File"_s, u"Edit"_s, u"Help"_s}) {
        // Started anew for each menu: the same letter may serve in two menus, but not twice in
        // one.
        QStringList letters;
        for (const QAction* a : f.find<QMenu>(menu)->actions()) {
            if (a->isSeparator())
                continue;
            // The sequence is Alt with the letter after the "&": "Н&астройки…" gives Alt+А, which
            // leaves Н to "&Новый покупатель". A caption without "&" gives an empty one.
            const QString letter = QKeySequence::mnemonic(a->text()).toString();
            QVERIFY2(!letter.isEmpty(), qPrintable(a->text()));
            QVERIFY2(!letters.contains(letter), qPrintable(a->text()));
            letters.append(letter);
        }
    }

    QSignalSpy search(f.action(u"EditFound"_s), &QAction::triggered);
    // The key goes to a text box, so the menu must open although an input field has the focus. The
    // key code is the capital letter's code point, the text the small letter typed. Alt+П opens
    // "&Правка".
    QTest::sendKeyEvent(QTest::Click, f.cardBox(0), Qt::Key(u'П'), u"п"_s, Qt::AltModifier);
    auto* edit = f.find<QMenu>(u"Edit"_s);
    QTRY_VERIFY(edit->isVisible());
    // With the menu open the bare letter is enough, and it is sent to the menu itself: П picks
    // "&Поиск".
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(u'П'), u"п"_s, Qt::NoModifier);
    QTRY_COMPARE(search.count(), 1);
    QVERIFY(!edit->isVisible());
}

// Every module installed as at start-up: the menus entry by entry.
void TestWindowHost::theProgramsMenus()
{
    WindowFixture f;
    QVERIFY(f.start());
    AppSettings settings;
    installModules(*f.window(), f.shop(), settings, f.fakes.services(f.programDir()));

    QStringList bar;
    for (const QAction* a : f.window()->menuBar()->actions())
        bar.append(a->text());
    // The extra parentheses keep the commas inside the braces from being read as further arguments
    // of the macro.
    QCOMPARE(bar, (QStringList {u"&Файл"_s, u"&Правка"_s, u"&Справка"_s}));
    QCOMPARE(entries(f.find<QMenu>(u"File"_s)),
             (QStringList {u"FileNewKlient | &Новый покупатель | Ctrl+N"_s, u"FileSave | &Сохранить | Ctrl+S"_s,
                           u"FileList | &Таллирол | F4"_s, u"- FileSep"_s, u"FilePrint | &Печать чека… | Ctrl+P"_s,
                           u"FileReceiptsToday | &Чеки за сегодня… | Ctrl+J"_s,
                           u"FileWarrantyCard | &Гарантийный талон… | Ctrl+G"_s, u"FileExportCsv | &Выгрузить в CSV…"_s,
                           u"FileSalesReport | &Отчёт о продажах…"_s, u"- FileSettingsSep"_s,
                           u"FileSettings | Н&астройки…"_s, u"FileWarrantyTerms | С&роки гарантии…"_s,
                           u"- FileExitSep"_s, u"FileExit | В&ыход"_s}));
    QCOMPARE(
        entries(f.find<QMenu>(u"Edit"_s)),
        (QStringList {u"EditNewPokupka | &Новая покупка"_s,
                      u"EditPokupkaKlient | Покупка для &этого покупателя | Ctrl+Shift+N"_s,
                      u"EditFound | &Поиск | Ctrl+F"_s, u"EditReturn | &Возврат… | Ctrl+Shift+R"_s,
                      u"EditExchange | &Обмен… | Ctrl+Shift+E"_s, u"EditRepairIn | Приём в &ремонт… | Ctrl+Shift+M"_s,
                      u"EditRepairOut | Вы&дача из ремонта… | Ctrl+Shift+B"_s}));
    QCOMPARE(entries(f.find<QMenu>(u"Help"_s)),
             (QStringList {u"HelpCallHelp | &Вызов справки | F1"_s, u"HelpAbout | &О программе"_s}));

    // A shortcut works with its menu closed only when the window has the action too.
    for (const char* menu : {"File", "Edit", "Help"}) {
        // The pointer is not const because contains() below looks it up in a list of QAction*.
        for (QAction* a : f.find<QMenu>(QString::fromLatin1(menu))->actions()) {
            if (!a->shortcut().isEmpty())
                QVERIFY2(f.window()->actions().contains(a), qPrintable(a->objectName()));
        }
    }
}

void TestWindowHost::groupsWhateverTheInstallOrder_data()
{
    // Items added in this order, "group:objectName", and the menus they make.
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QStringList>("edit");
    QTest::addColumn<QStringList>("help");
    // What the window shows before anything is added. FileExit is left out, since it has to come
    // after whatever the modules add.
    const QStringList fileTop {u"FileNewKlient"_s, u"FileSave"_s, u"FileList"_s, u"-FileSep"_s};
    const QStringList editTop {u"EditNewPokupka"_s, u"EditPokupkaKlient"_s, u"EditFound"_s,    u"EditReturn"_s,
                               u"EditExchange"_s,   u"EditRepairIn"_s,      u"EditRepairOut"_s};
    const QStringList helpTop {u"HelpCallHelp"_s, u"HelpAbout"_s};
    // The one result expected of three different orders: output items first, then the settings
    // between two separators, then the exit.
    const QStringList outputAndSettings =
        fileTop + QStringList {u"A"_s, u"B"_s, u"-FileSettingsSep"_s, u"S"_s, u"-FileExitSep"_s, u"FileExit"_s};

    QTest::newRow("nothing") << QStringList() << fileTop + QStringList {u"FileExit"_s} << editTop << helpTop;
    QTest::newRow("output, then settings")
        << QStringList {u"output:A"_s, u"output:B"_s, u"settings:S"_s} << outputAndSettings << editTop << helpTop;
    // A and B come last here and must still be put in above the separator that S brought with it.
    QTest::newRow("settings first") << QStringList {u"settings:S"_s, u"output:A"_s, u"output:B"_s} << outputAndSettings
                                    << editTop << helpTop;
    QTest::newRow("settings between") << QStringList {u"output:A"_s, u"settings:S"_s, u"output:B"_s}
                                      << outputAndSettings << editTop << helpTop;
    // No settings item, so neither FileSettingsSep nor FileExitSep appears, and A stands right
    // before FileExit.
    QTest::newRow("output alone") << QStringList {u"output:A"_s} << fileTop + QStringList {u"A"_s, u"FileExit"_s}
                                  << editTop << helpTop;
    // The first settings item brings both separators; the second, T, joins S between them and adds
    // none.
    QTest::newRow("settings alone") << QStringList {u"settings:S"_s, u"settings:T"_s}
                                    << fileTop +
            QStringList {u"-FileSettingsSep"_s, u"S"_s, u"T"_s, u"-FileExitSep"_s, u"FileExit"_s}
                                    << editTop << helpTop;
    QTest::newRow("edit and help") << QStringList {u"help:H"_s, u"edit:E"_s, u"output:A"_s, u"help:I"_s}
                                   << fileTop + QStringList {u"A"_s, u"FileExit"_s} << editTop + QStringList {u"E"_s}
                                   << helpTop + QStringList {u"H"_s, u"I"_s};
}

void TestWindowHost::groupsWhateverTheInstallOrder()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, file);
    QFETCH(QStringList, edit);
    QFETCH(QStringList, help);
    WindowFixture f;
    QVERIFY(f.start());
    WindowHost& host = *f.window();
    // A prefix missing from this table would not fail: value() would quietly hand back a default
    // MenuGroup. New rows must keep to these four words.
    const QHash<QString, MenuGroup> groups {{u"output"_s, MenuGroup::FileOutput},
                                            {u"settings"_s, MenuGroup::FileSettings},
                                            {u"edit"_s, MenuGroup::Edit},
                                            {u"help"_s, MenuGroup::Help}};
    for (const QString& item : added) {
        const QStringList parts = item.split(u':');
        // The window's widget is the parent and so deletes the action; the object name set next is
        // what names() reads back.
        auto* action = new QAction(parts[1], host.widget());
        action->setObjectName(parts[1]);
        host.addMenuAction(groups.value(parts[0]), action);
    }
    QCOMPARE(names(f.find<QMenu>(u"File"_s)), file);
    QCOMPARE(names(f.find<QMenu>(u"Edit"_s)), edit);
    QCOMPARE(names(f.find<QMenu>(u"Help"_s)), help);
}

void TestWindowHost::shortcutWorksWithTheMenuClosed()
{
    WindowFixture f;
    QVERIFY(f.start());
    auto* action = new QAction(u"Ещё"_s, f.window());
    action->setShortcut(QKeySequence(Qt::Key_F9));
    f.window()->addMenuAction(MenuGroup::Help, action);
    QSignalSpy triggered(action, &QAction::triggered);
    QLineEdit* box = f.cardBox(0);
    box->setFocus();
    // The key is sent to the focused text box and the Help menu is never opened, so only the
    // shortcut can trigger the action.
    QTest::keyClick(box, Qt::Key_F9);
    QCOMPARE(triggered.count(), 1);
    // The box is still empty: the key was taken as a shortcut and not as typing.
    QCOMPARE(box->text(), QString());
}

void TestWindowHost::firstReadingIsInPlaceOnReturn()
{
    WindowFixture f;
    f.putCards(u"sales/Baza"_s);
    // Must be set, and the cards put in place, before start() begins the reading.
    f.shop().loadInBackground = true;
    QVERIFY(f.start());
    f.window()->waitForFirstReading();
    // Plain checks without retries: the result has to be there the moment the wait returns, with
    // no further turn of the event loop.
    QVERIFY(f.window()->indexLoader().ready());
    QVERIFY(f.shop().buyers.buyerCount() > 0);
    // The busy pointer is the wait's own: gone once it returns.
    QVERIFY(!QGuiApplication::overrideCursor());
}

// Widgets need a QApplication, which this main function creates.
QTEST_MAIN(TestWindowHost)
#include "test_window_host.moc"

/*
 * Checks what the help command does when the desktop can or cannot open the page. The fixture
 * starts the main window over a folder of its own, with a fake shell whose answer is chosen
 * beforehand. The request goes to that shell first, and its refusal leads to the program's own
 * HelpWindow if the page exists. The page and the answer must be set before the command is
 * triggered.
 */
#include "help_window.h"
#include "main_window.h"
#include "window_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>

using namespace Qt::Literals::StringLiterals;

namespace {

// The 4000 pixel margin pushes the backup paragraph far below the visible part, so that following
// its link has to scroll.
const QByteArray kPage =
    u"<!DOCTYPE html><html lang=\"ru\"><head><meta charset=\"utf-8\"><title>Справка магазина</title>"
    u"</head><body><h1>Как записать покупку</h1><p><a href=\"#backup\">Резервная копия</a></p>"
    u"<p style=\"margin-top: 4000px\" id=\"backup\">Скопируйте папку Baza.</p></body></html>"_s.toUtf8();

// Null until the main window has made its help window.
HelpWindow* helpWindow(const WindowFixture& f)
{
    return f.window()->findChild<HelpWindow*>();
}

} // namespace

class TestHelpWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void whereNoBrowserAnswers_data();
    void whereNoBrowserAnswers();
    void escapeClosesAndF1BringsItBack();
};

void TestHelpWindow::whereNoBrowserAnswers_data()
{
    QTest::addColumn<bool>("shellOpens");
    QTest::addColumn<bool>("pageThere");
    QTest::addColumn<bool>("ownWindow");
    QTest::newRow("a browser shows it") << true << true << false;
    QTest::newRow("no browser: the program's own window") << false << true << true;
    // As with a browser: a missing page is no business of the program's.
    QTest::newRow("no browser and no page") << false << false << false;
}

void TestHelpWindow::whereNoBrowserAnswers()
{
    QFETCH(bool, shellOpens);
    QFETCH(bool, pageThere);
    QFETCH(bool, ownWindow);
    WindowFixture f;
    if (pageThere)
        QVERIFY(writeBytes(f.path(u"Help.htm"_s), kPage));
    f.fakes.shell.answer = shellOpens;
    QVERIFY(f.start());

    f.trigger(u"HelpCallHelp"_s);

    // The desktop is always asked first.
    QCOMPARE(f.fakes.shell.opened, QStringList {f.path(u"Help.htm"_s)});
    QVERIFY(f.messages().shown.isEmpty());
    HelpWindow* help = helpWindow(f);
    // A window that was never made and one that is hidden both count as not shown.
    QCOMPARE(help != nullptr && help->isVisible(), ownWindow);
    if (!ownWindow)
        return;
    QVERIFY(QTest::qWaitForWindowActive(help));
    QCOMPARE(help->windowTitle(), u"Справка магазина"_s);
    QVERIFY(help->browser()->toPlainText().startsWith(u"Как записать покупку"_s));
    QTRY_COMPARE(QApplication::focusWidget(), help->browser());
    QVERIFY(!help->isModal());
}

void TestHelpWindow::escapeClosesAndF1BringsItBack()
{
    WindowFixture f;
    QVERIFY(writeBytes(f.path(u"Help.htm"_s), kPage));
    f.fakes.shell.answer = false;
    QVERIFY(f.start());
    QTest::keyClick(f.cardBox(0), Qt::Key_F1);
    HelpWindow* help = helpWindow(f);
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowActive(help));

    // A link within the page moves in it, the desktop is not asked.
    QScrollBar* scroll = help->browser()->verticalScrollBar();
    QCOMPARE(scroll->value(), 0);
    // Emitting the signal replaces a click on the link, whose place depends on fonts.
    Q_EMIT help->browser()->anchorClicked(QUrl(u"#backup"_s));
    QVERIFY(scroll->value() > 0);
    QCOMPARE(f.fakes.shell.opened.size(), 1);

    QTest::keyClick(help->browser(), Qt::Key_Escape);
    QVERIFY(!help->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(f.window()));

    // F1 again shows the same window, not a second one.
    QTest::keyClick(f.cardBox(0), Qt::Key_F1);
    // The old pointer is used again, so Esc must hide the window and not delete it.
    QTRY_VERIFY(help->isVisible());
    QCOMPARE(f.window()->findChildren<HelpWindow*>().size(), 1);
    // One request for each F1: an earlier refusal is not remembered.
    QCOMPARE(f.fakes.shell.opened.size(), 2);
}

QTEST_MAIN(TestHelpWindow)
#include "test_help_window.moc"

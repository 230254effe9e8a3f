/*
 * Checks the About box, the OpenURL function and the wording of the help page. A ProbeShell stands
 * in for the desktop: it notes the target and runs a callback while the call is still going on,
 * which is how the temporary wait pointer is caught. Controls are found through their object
 * names, so renaming one in the box breaks these tests. A test that needs a shell makes its own,
 * so no recorded target carries over to the next row or test.
 */
#include "about_box.h"
#include "about_settings.h"
#include "open_url.h"
#include "shell_service.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <stdexcept>

namespace {

// Records each target and lets a test look at the windows while the call is running.
class ProbeShell final : public ShellService
{
public:
    // The target is noted and the callback run before the throw, so a test of a failing shell
    // still sees both the target and the pointer during the call.
    bool open(const QString& target) override
    {
        opened.append(target);
        if (during)
            during();
        if (fails)
            throw std::runtime_error("no handler for this target");
        return true;
    }

    QStringList opened;
    std::function<void()> during;
    bool fails = false;
};

// Reads up to the terminating zero, so the constant must be a zero-terminated UTF-16 string.
QString text(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// A control of the box by its object name; a missing one stops the test with its name.
template <class T>
T* control(const AboutBox& box, const char* name)
{
    // findChild also gives null when the name exists but the control is not a T, so a changed
    // control type ends in the same qFatal, which aborts the whole run.
    T* found = box.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("the About box has no %s", name);
    return found;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// its namesake, which then runs once per row; QFETCH must use the same column name and type as
// addColumn.
class TestAbout : public QObject
{
    Q_OBJECT
private slots:
    void openUrl_data();
    void openUrl();

    void aboutBox_frame();
    void aboutBox_layout_data();
    void aboutBox_layout();
    void aboutBox_texts_data();
    void aboutBox_texts();
    void aboutBox_logoIsBuiltIn();
    void flag_data();
    void flag();
    void link_look();
    void link_click_data();
    void link_click();
    void keys_data();
    void keys();
    void closeBox_closes();

    void helpPage_isUtf8AndCoversTheKeys();

private:
    // Nothing is written here, so a path below it names a page that does not exist. The folder is
    // removed with the object.
    QTemporaryDir m_programDir;
};

void TestAbout::openUrl_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("window"); // none, top-level, child (of a parent with a cross pointer)
    QTest::addColumn<int>("ownCursor"); // -1: the window has no pointer of its own
    QTest::addColumn<bool>("shellFails");
    QTest::addColumn<int>("cursorAfter");

    const QString missingPage = m_programDir.path() + u"/Help.htm"_qs;
    const int arrow = Qt::ArrowCursor;
    QTest::newRow("help page missing") << missingPage << u"top-level"_qs << -1 << false << arrow;
    QTest::newRow("web address") << u"https://example.org/tallyroll"_qs << u"top-level"_qs << -1 << false << arrow;
    QTest::newRow("path with blanks and Cyrillic")
        << m_programDir.path() + u"/Папка с пробелом/Help.htm"_qs << u"top-level"_qs << -1 << false << arrow;
    QTest::newRow("own pointer comes back")
        << missingPage << u"top-level"_qs << int(Qt::PointingHandCursor) << false << int(Qt::PointingHandCursor);
    // The child has no pointer of its own and shows the parent's cross. Putting back a plain arrow
    // afterwards would hide that cross and fail this row.
    QTest::newRow("child inherits its parent's pointer again")
        << missingPage << u"child"_qs << -1 << false << int(Qt::CrossCursor);
    QTest::newRow("shell throws") << missingPage << u"top-level"_qs << -1 << true << arrow;
    QTest::newRow("shell throws, own pointer")
        << missingPage << u"top-level"_qs << int(Qt::SizeAllCursor) << true << int(Qt::SizeAllCursor);
    QTest::newRow("no window") << missingPage << u"none"_qs << -1 << false << arrow;
}

void TestAbout::openUrl()
{
    QFETCH(QString, target);
    QFETCH(QString, window);
    QFETCH(int, ownCursor);
    QFETCH(bool, shellFails);
    QFETCH(int, cursorAfter);

    QWidget parent;
    parent.setCursor(Qt::CrossCursor);
    QWidget topLevel;
    // The child belongs to parent, which deletes it at the end of the function.
    QWidget* probe = window == u"child"_qs ? new QWidget(&parent) : &topLevel;
    // With -1 setCursor is not called at all, because even setting an arrow would give the widget
    // a pointer of its own and end the inheritance.
    if (ownCursor >= 0)
        probe->setCursor(Qt::CursorShape(ownCursor));
    ProbeShell shell;
    shell.fails = shellFails;
    // No row expects the blank pointer, so it still being there after the call shows that the
    // callback never ran.
    Qt::CursorShape during = Qt::BlankCursor;
    shell.during = [&] { during = probe->cursor().shape(); };

    OpenURL(shell, window == u"none"_qs ? nullptr : probe, target);

    // Handed over exactly as given, whether or not it exists, and nothing escapes.
    QCOMPARE(shell.opened, QStringList {target});
    // Without a window OpenURL is given null and probe is a bystander, whose pointer must stay as
    // it was even during the call.
    QCOMPARE(during, window == u"none"_qs ? Qt::CursorShape(cursorAfter) : Qt::WaitCursor);
    QCOMPARE(probe->cursor().shape(), Qt::CursorShape(cursorAfter));
}

void TestAbout::aboutBox_frame()
{
    ProbeShell shell;
    AboutBox dlg(shell);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    QCOMPARE(dlg.windowTitle(), u"О программе"_qs);
    QCOMPARE(dlg.size(), QSize(334, 202));
    // Equal minimum and maximum sizes are what keeps the user from resizing the box.
    QCOMPARE(dlg.minimumSize(), QSize(334, 202));
    QCOMPARE(dlg.maximumSize(), QSize(334, 202));
    QVERIFY(dlg.isModal());
    const Qt::WindowFlags flags = dlg.windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    // The box has no cancel button.
    QCOMPARE(dlg.findChildren<QPushButton*>().size(), 1);
    QVERIFY(control<QPushButton>(dlg, "OK")->isDefault());
    // Focus is given only to an active window, so this has to come after the wait for the box to
    // be shown.
    QCOMPARE(QApplication::focusWidget(), control<QPushButton>(dlg, "OK"));
}

void TestAbout::aboutBox_layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place"); // width and height 0: the control sizes itself

    QTest::newRow("logo") << u"Image1_0"_qs << QRect(16, 8, 71, 126);
    QTest::newRow("author") << u"Label2_3"_qs << QRect(104, 8, 0, 0);
    QTest::newRow("e-mail") << u"Label2_4"_qs << QRect(104, 32, 0, 0);
    QTest::newRow("site caption") << u"Label2_5"_qs << QRect(104, 56, 0, 0);
    QTest::newRow("link") << u"Label1"_qs << QRect(152, 56, 0, 0);
    QTest::newRow("version") << u"Label2_6"_qs << QRect(104, 80, 0, 0);
    QTest::newRow("release date") << u"Label2_7"_qs << QRect(104, 104, 0, 0);
    // A QRect made from two points includes both, so x from 8 to 320 is 313 pixels wide and y from
    // 144 to 144 is 1 high. The lines therefore count as sized controls in the test.
    QTest::newRow("dark line") << u"Line1"_qs << QRect(QPoint(8, 144), QPoint(320, 144));
    QTest::newRow("light line") << u"Line2"_qs << QRect(QPoint(8, 145), QPoint(320, 145));
    QTest::newRow("flag") << u"Picture1"_qs << QRect(8, 152, 80, 45);
    QTest::newRow("OK") << u"OK"_qs << QRect(232, 156, 89, 33);
}

void TestAbout::aboutBox_layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);

    ProbeShell shell;
    AboutBox dlg(shell);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* control = dlg.findChild<QWidget*>(name);
    QVERIFY(control);
    QVERIFY(control->isVisible());
    // Rows with a size must match exactly. The captions have width 0 in the table because their
    // size follows the font, so for them the position is compared and the text is measured
    // instead.
    if (place.width() > 0) {
        QCOMPARE(control->geometry(), place);
        return;
    }
    QCOMPARE(control->pos(), place.topLeft());
    // A caption is whole and inside the box: nothing cut at the right edge or below.
    auto* label = qobject_cast<QLabel*>(control);
    QVERIFY(label);
    QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
    QVERIFY(label->height() >= label->fontMetrics().height());
    QVERIFY2(dlg.rect().contains(label->geometry()), qPrintable(label->text()));
}

void TestAbout::aboutBox_texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("author") << u"Label2_3"_qs << text(AboutSettings::kAuthorName);
    QTest::newRow("e-mail") << u"Label2_4"_qs << text(AboutSettings::kAuthorEmail);
    QTest::newRow("site caption") << u"Label2_5"_qs << u"Сайт:"_qs;
    QTest::newRow("link") << u"Label1"_qs << text(AboutSettings::kWebSite);
    QTest::newRow("version") << u"Label2_6"_qs << u"Версия: v2.0"_qs;
    QTest::newRow("release date") << u"Label2_7"_qs << text(AboutSettings::kReleaseDate);
}

void TestAbout::aboutBox_texts()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);

    ProbeShell shell;
    AboutBox dlg(shell);
    auto* label = dlg.findChild<QLabel*>(name);
    QVERIFY(label);
    // The default settings fit, so none of them may be shortened.
    QCOMPARE(label->text(), expected);
    QCOMPARE(label->textFormat(), Qt::PlainText);
}

void TestAbout::aboutBox_logoIsBuiltIn()
{
    ProbeShell shell;
    AboutBox dlg(shell);
    const QPixmap logo = control<QLabel>(dlg, "Image1_0")->pixmap();
    // The label may show a reduced picture, so it is held to an upper limit, while the built-in
    // resource must measure exactly 71 by 126. A resource that failed to load would be a null
    // pixmap of size 0 by 0.
    QVERIFY(!logo.isNull());
    QVERIFY(logo.width() <= 71 && logo.height() <= 126);
    QCOMPARE(QPixmap(text(AboutSettings::kLogoResource)).size(), QSize(71, 126));
}

void TestAbout::flag_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("band");

    // The rows tested lie on both sides of each colour change. Background fills rows 0 to 14, blue
    // 15 to 30 and red 31 to 44: 15 + 16 + 14 = 45, the height of the flag.
    QTest::newRow("top") << 0 << u"background"_qs;
    QTest::newRow("last background row") << 14 << u"background"_qs;
    QTest::newRow("first blue row") << 15 << u"blue"_qs;
    QTest::newRow("last blue row") << 30 << u"blue"_qs;
    QTest::newRow("first red row") << 31 << u"red"_qs;
    QTest::newRow("bottom") << 44 << u"red"_qs;
}

void TestAbout::flag()
{
    QFETCH(int, row);
    QFETCH(QString, band);

    ProbeShell shell;
    AboutBox dlg(shell);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Paints at once instead of leaving it to the event loop.
    dlg.repaint();

    // The top band takes its colour from the control's palette, so the test holds under any
    // desktop theme; blue and red are fixed.
    const QColor expected = band == u"blue"_qs ? QColor(0, 0, 255)
        : band == u"red"_qs                    ? QColor(255, 0, 0)
                            : control<QLabel>(dlg, "Picture1")->palette().color(QPalette::HighlightedText);
    // What is on the screen, not only what was drawn.
    const QImage shown = control<QLabel>(dlg, "Picture1")->grab().toImage();
    QCOMPARE(shown.size(), QSize(80, 45));
    for (int x = 0; x < 80; ++x)
        QCOMPARE(QColor(shown.pixel(x, row)), expected);
    // Column 79 is the last one, so a band drawn one pixel short in the box's own image is found
    // here.
    QCOMPARE(QColor(dlg.flag().pixel(79, row)), expected);
}

void TestAbout::link_look()
{
    ProbeShell shell;
    AboutBox dlg(shell);
    QLabel* link = control<QLabel>(dlg, "Label1");
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 192));
    QVERIFY(link->font().bold());
    QVERIFY(link->font().underline());
    QCOMPARE(link->font().pixelSize(), 16);
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(dlg.font().bold());
    // Bold belongs to the whole box but the underline to the link, so an ordinary caption must not
    // have it.
    QVERIFY(!control<QLabel>(dlg, "Label2_6")->font().underline());
}

void TestAbout::link_click_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("releaseOnLink");
    QTest::addColumn<bool>("opens");

    QTest::newRow("left click") << int(Qt::LeftButton) << true << true;
    QTest::newRow("released off the link") << int(Qt::LeftButton) << false << false;
    QTest::newRow("right click") << int(Qt::RightButton) << true << false;
}

void TestAbout::link_click()
{
    QFETCH(int, button);
    QFETCH(bool, releaseOnLink);
    QFETCH(bool, opens);

    ProbeShell shell;
    AboutBox dlg(shell);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    Qt::CursorShape boxDuring = Qt::BlankCursor;
    Qt::CursorShape linkDuring = Qt::BlankCursor;
    // The link has a hand pointer of its own, which would hide a wait pointer set on the box
    // alone. Both are read during the call for that reason.
    shell.during = [&] {
        boxDuring = dlg.cursor().shape();
        linkDuring = control<QLabel>(dlg, "Label1")->cursor().shape();
    };

    QLabel* link = control<QLabel>(dlg, "Label1");
    const QPoint onLink = link->rect().center();
    QTest::mousePress(link, Qt::MouseButton(button), {}, onLink);
    // The release is sent to the link even when its position is 4 pixels to the left of it and 4
    // below, as Qt does while a button is held. The link has to compare the position itself.
    QTest::mouseRelease(link, Qt::MouseButton(button), {}, releaseOnLink ? onLink : QPoint(-4, link->height() + 4));

    if (!opens) {
        QVERIFY(shell.opened.isEmpty());
        return;
    }
    QCOMPARE(shell.opened, QStringList {text(AboutSettings::kWebSite)});
    QCOMPARE(boxDuring, Qt::WaitCursor);
    QCOMPARE(linkDuring, Qt::WaitCursor);
    QCOMPARE(dlg.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    // Opening the site must leave the box on the screen.
    QVERIFY(dlg.isVisible());
}

void TestAbout::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");

    QTest::newRow("Enter") << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
}

void TestAbout::keys()
{
    QFETCH(int, key);
    QFETCH(bool, closes);

    QWidget mainWindow;
    mainWindow.show();
    ProbeShell shell;
    AboutBox dlg(shell, &mainWindow);
    bool openAfterKey = true;
    bool keySent = false;
    // exec() does not return until the box closes, so the key has to be sent from inside its event
    // loop. The zero timer is queued now and fires once exec() is running.
    QTimer::singleShot(0, &dlg, [&] {
        // There may be no focus widget if the desktop has not activated the box; the key then goes
        // to the box itself.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &dlg;
        QTest::keyClick(target, Qt::Key(key));
        keySent = true;
        openAfterKey = dlg.isVisible();
        // Ends exec() when the key did not, or the test would hang. The -1 is neither Accepted (1)
        // nor Rejected (0), so the result tells whether the key or this line closed the box.
        if (openAfterKey)
            dlg.done(-1);
    });
    const int result = dlg.exec();

    // Proves that exec() did not return before the key was tried; openAfterKey would otherwise
    // keep its starting value.
    QVERIFY(keySent);
    QCOMPARE(!openAfterKey, closes);
    QCOMPARE(result, closes ? int(QDialog::Accepted) : -1);
}

void TestAbout::closeBox_closes()
{
    ProbeShell shell;
    AboutBox dlg(shell);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // In QDialog both Esc and the close button lead to reject(). The box ignores Esc, so this
    // guards against blocking reject() as a whole, which would make close() return false.
    QVERIFY(dlg.close());
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

void TestAbout::helpPage_isUtf8AndCoversTheKeys()
{
    QFile file(QStringLiteral(TALLYROLL_HELP_PAGE));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString page = utf8(bytes);
    // The decoder works when its result is turned into a QString, so hasError() means something
    // only after page has been built. Bytes that are not UTF-8 set it.
    QVERIFY(!utf8.hasError());
    QVERIFY(page.contains(u"<meta charset=\"utf-8\">"_qs));
    for (const QString& needle :
         {u"Таллирол"_qs, u"Учётная карточка"_qs, u"Новая покупка"_qs, u"F4"_qs, u"F5"_qs, u"Ctrl+N"_qs, u"Ctrl+S"_qs,
          u"Delete"_qs, u"Esc"_qs, u"Enter"_qs, u"Baza"_qs, u"Tovary.ini"_qs,
          // What came later: each capability, its key, and every file a backup needs.
          u"Ctrl+F"_qs, u"Ctrl+P"_qs, u"Ctrl+G"_qs, u"Ctrl+Shift+N"_qs, u"F1"_qs, u"F10"_qs, u"Поиск"_qs,
          u"Товарный чек"_qs, u"Гарантийный талон"_qs, u"Сроки гарантии"_qs, u"Выгрузить в CSV"_qs,
          u"Отчёт о продажах"_qs, u"Настройки"_qs, u"Папка карточек"_qs, u"общей папке"_qs, u"Settings.ini"_qs,
          u"Garantiya.ini"_qs})
        QVERIFY2(page.contains(needle), qPrintable(needle));
    // Settings and several tills are no longer news to the page.
    QVERIFY(!page.contains(u"настроек у программы нет"_qs));
    // The part searched runs from the backup id to the end of the page, so a file named only in an
    // earlier section does not count.
    const QString backup = page.mid(page.indexOf(u"id=\"backup\""_qs));
    for (const QString& file : {u"Baza"_qs, u"Tovary.ini"_qs, u"Settings.ini"_qs, u"Garantiya.ini"_qs})
        QVERIFY2(backup.contains(file), qPrintable(file));
}

// Supplies main() with the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestAbout)
#include "test_about.moc"

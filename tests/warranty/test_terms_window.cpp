/*
 * Drives the warranty terms dialog by key presses and checks both what its table shows and what
 * ends up in Garantiya.ini. TermsEnv lays out the files, starts the main window and installs the
 * warranty terms on it; openDialog() then triggers the menu action and runs a test's key presses
 * while the dialog is up. Inside that callback the tests just copy what they see into locals and
 * compare after it returns, since a failing QCOMPARE there would leave the lambda and not the
 * test.
 */
#include "main_window.h"
#include "modal_dialog.h"
#include "terms_dialog.h"
#include "test_files.h"
#include "test_keys.h"
#include "warranty_file.h"
#include "warranty_menu.h"
#include "window_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Call start() first and check its result: openDialog() relies on the window it starts and the
// terms it installs.
struct TermsEnv
{
    WindowFixture f;

    // The catalogue as Tovary.ini holds it, and Garantiya.ini when there is one.
    bool start(const QStringList& goods, const QByteArray& terms = {})
    {
        f.putCatalogue(cp1251Lines(goods));
        // Without terms no file is made, which is how a test begins with no Garantiya.ini at all.
        if (!terms.isEmpty())
            writeBytesOrDie(f.path(u"Garantiya.ini"_s), terms);
        if (!f.start())
            return false;
        installWarrantyTerms(*f.window(), f.fakes.services(f.programDir()));
        return true;
    }

    // Opens Файл -> "Сроки гарантии…" and hands the dialog to `keys`; true when it came up.
    bool openDialog(const std::function<void(TermsDialog*)>& keys)
    {
        // The handler holds its own share of the flag, so the flag stays valid for as long as any
        // copy of the handler does.
        auto seen = std::make_shared<bool>(false);
        const ModalWatch watch = ModalWatch::forDialog<TermsDialog>([seen, keys](TermsDialog* dlg) {
            *seen = true;
            keys(dlg);
            // Keys may leave the dialog open, as a refused save does; closing it here lets the
            // trigger below return.
            if (dlg->isVisible())
                dlg->reject();
            return true;
        });
        f.trigger(u"FileWarrantyTerms"_s);
        return *seen;
    }

    QByteArray file() const { return readBytes(f.path(u"Garantiya.ini"_s)); }
};

// Each row as the clerk reads it: "goods | months | [x]" for a technically complex one.
QStringList rows(const QTableWidget* table)
{
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r) {
        // Every row needs an item in all three columns, as item() gives null for an empty cell.
        out.append(table->item(r, 0)->text() + u" | "_s + table->item(r, 1)->text() +
                   (table->item(r, 2)->checkState() == Qt::Checked ? u" | [x]"_s : u""_s));
    }
    return out;
}

// Found by object name, so renaming the widget in the dialog gives null here.
QTableWidget* table(TermsDialog* dlg)
{
    return dlg->findChild<QTableWidget*>(u"WarrantyTable"_s);
}

// Looks up the focus at each press, so keys follow it from the table to the default box. Some
// widget must have the focus.
void key(Qt::Key k)
{
    QTest::keyClick(QApplication::focusWidget(), k);
}

void digits(const QString& typed)
{
    typeText(QApplication::focusWidget(), typed);
}

// The two comment lines a save puts at the top, even when the file it read had none.
const QByteArray kHeader =
    u"; Сроки гарантии в месяцах со дня продажи.\r\n"
    u"; Товар=месяцы; «, технически сложный» после срока: возврат в течение 15 дней.\r\n"_s.toUtf8();

} // namespace

class TestTermsWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clerkTypesTermsAndEnterSaves();
    void enterSavesFromTheDefaultBox();
    void escapeChangesNothing();
    void writeProtectedFileKeepsTheDialog();
};

void TestTermsWindow::clerkTypesTermsAndEnterSaves()
{
    TermsEnv env;
    // Холодильник is in the terms but not in the catalogue, and Телевизор and Утюг have no period
    // of their own.
    QVERIFY(env.start(
        {u"Утюг"_s, u"Телевизор"_s, u"Чайник"_s},
        u"[Общие]\r\nПо умолчанию=12\r\n[Сроки]\r\nЧайник=6\r\nХолодильник=36, технически сложный\r\n"_s.toUtf8()));
    QString title;
    QStringList headers;
    QStringList before;
    QStringList after;
    QString focus;
    QVERIFY(env.openDialog([&](TermsDialog* dlg) {
        title = dlg->windowTitle();
        QTableWidget* t = table(dlg);
        for (int c = 0; c < t->columnCount(); ++c)
            headers.append(t->horizontalHeaderItem(c)->text());
        before = rows(t);
        focus = QApplication::focusWidget()->objectName();
        // Телевизор: 24 months, technically complex.
        digits(u"24"_s);
        key(Qt::Key_Space);
        // Утюг: 7, then 5 typed over it on coming back; Backspace takes a digit away.
        key(Qt::Key_Down);
        // Leaving the row ends the entry: after Down and Up, 51 replaces the 7 instead of making
        // 751, and Backspace then leaves 5.
        digits(u"7"_s);
        key(Qt::Key_Down);
        key(Qt::Key_Up);
        digits(u"51"_s);
        key(Qt::Key_Backspace);
        // Чайник back to the default; Холодильник no longer complex.
        key(Qt::Key_Down);
        // Drops the row's own 6, so it shows the default 12 again.
        key(Qt::Key_Delete);
        key(Qt::Key_Down);
        key(Qt::Key_Space);
        // Read before Return, while the dialog still stands.
        after = rows(t);
        key(Qt::Key_Return);
    }));
    QCOMPARE(title, u"Сроки гарантии"_s);
    QCOMPARE(headers, (QStringList {u"Товар"_s, u"Месяцев"_s, u"Технически сложный товар"_s}));
    // The catalogue in its sorted order, then the goods only the file knows.
    QCOMPARE(before, (QStringList {u"Телевизор | 12"_s, u"Утюг | 12"_s, u"Чайник | 6"_s, u"Холодильник | 36 | [x]"_s}));
    QCOMPARE(focus, u"WarrantyTable"_s);
    QCOMPARE(after, (QStringList {u"Телевизор | 24 | [x]"_s, u"Утюг | 5"_s, u"Чайник | 12"_s, u"Холодильник | 36"_s}));
    // Чайник is back on the default and not complex, so it gets no line. Холодильник keeps its 36
    // though the catalogue lacks it.
    QCOMPARE(env.file(),
             kHeader +
                 u"[Общие]\r\nПо умолчанию=12\r\n\r\n[Сроки]\r\n"
                 u"Телевизор=24, технически сложный\r\nУтюг=5\r\nХолодильник=36\r\n"_s.toUtf8());
    QVERIFY(env.f.messages().shown.isEmpty());
    // Tovary.ini and the cards are not the warranty's.
    QCOMPARE(env.f.catalogue(), cp1251Lines({u"Утюг"_s, u"Телевизор"_s, u"Чайник"_s}));
    QCOMPARE(env.f.cardFiles(), QStringList());
}

void TestTermsWindow::enterSavesFromTheDefaultBox()
{
    TermsEnv env;
    QVERIFY(env.start({u"Утюг"_s}));
    QString focus;
    QStringList shown;
    QVERIFY(env.openDialog([&](TermsDialog* dlg) {
        key(Qt::Key_Tab);
        focus = QApplication::focusWidget()->objectName();
        // Selects the number already in the box, so 18 replaces it instead of being added to its
        // digits.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        digits(u"18"_s);
        shown = rows(table(dlg));
        key(Qt::Key_Return);
    }));
    QCOMPARE(focus, u"WarrantyDefault"_s);
    // A row without a period of its own follows the default.
    QCOMPARE(shown, QStringList {u"Утюг | 18"_s});
    // Утюг showed 18 but has no period of its own, so its section stays empty.
    QCOMPARE(env.file(), kHeader + u"[Общие]\r\nПо умолчанию=18\r\n\r\n[Сроки]\r\n"_s.toUtf8());
}

void TestTermsWindow::escapeChangesNothing()
{
    TermsEnv env;
    QVERIFY(env.start({u"Утюг"_s}));
    QVERIFY(env.openDialog([&](TermsDialog*) {
        digits(u"24"_s);
        key(Qt::Key_Escape);
    }));
    // The test began without the file, so its mere presence would mean that Escape had saved.
    QVERIFY(!QFile::exists(env.f.path(u"Garantiya.ini"_s)));
}

void TestTermsWindow::writeProtectedFileKeepsTheDialog()
{
    TermsEnv env;
    const QByteArray old = u"[Сроки]\r\nУтюг=6\r\n"_s.toUtf8();
    QVERIFY(env.start({u"Утюг"_s}, old));
    // The folder stays writable, and renaming a new file over a read-only one would succeed there.
    // The refusal has to come from the file's own mode.
    QVERIFY(::chmod(QFile::encodeName(env.f.path(u"Garantiya.ini"_s)).constData(), 0444) == 0);
    bool stillOpen = false;
    QStringList kept;
    QVERIFY(env.openDialog([&](TermsDialog* dlg) {
        digits(u"9"_s);
        key(Qt::Key_Return);
        // Taken right after Return, before openDialog() closes what is left open.
        stillOpen = dlg->isVisible();
        kept = rows(table(dlg));
    }));
    QVERIFY(stillOpen);
    // The 9 typed is still in the table, so a refused save costs the clerk no typing.
    QCOMPARE(kept, QStringList {u"Утюг | 9"_s});
    QCOMPARE(env.f.messages().texts(), QStringList {u"Файл \"Garantiya.ini\" защищён от записи."_s});
    QCOMPARE(env.file(), old);
}

QTEST_MAIN(TestTermsWindow)
#include "test_terms_window.moc"

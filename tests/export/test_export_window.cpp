/*
 * Drives the program's CSV and Excel export through its real dialogs, with a temporary folder for
 * the output and message boxes that are only recorded. A test usually sets the path the file
 * chooser will answer with, starts the program, registers with whenModal() what to do in the
 * period dialog, and then triggers the menu action. That order matters, because trigger() blocks
 * while the dialog is open. Afterwards the test compares the files left in the output folder and
 * the recorded message with what it expects. The first few tests skip the program and call the
 * file chooser helpers directly.
 */
#include "buyer_list_panel.h"
#include "card_format.h"
#include "csv_reader.h"
#include "export_menu.h"
#include "index_loader.h"
#include "main_window.h"
#include "shop_purchases.h"
#include "when_modal.h"
#include "window_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

// The program on a folder holding the fixture cards, the export installed on its index as at start-up,
// saving wherever `chosen` says.
struct Env
{
    // Declared first, so the fixture is destroyed last, after the output folder and the other
    // members.
    WindowFixture f;
    QTemporaryDir out;
    QString chosen;
    // How many times the export asked for a file. 0 shows that it stopped at the period dialog.
    int choices = 0;
    // A test that wants its own purchases sets this before start(), which fills it from the shop
    // only while it is empty.
    PurchaseSource purchases;

    Env() { f.putCards(u"sales/Baza"_s); }
    bool start()
    {
        if (!f.start())
            return false;
        Shop& d = f.shop();
        if (!purchases)
            purchases = shopPurchases(d, *f.window());
        // The chooser captures `this`, so it reads `chosen` at the moment the export asks, and the
        // Env must stay at its address once started.
        ExportMenu::install(*f.window(), f.fakes.services(f.programDir()),
                            {d.buyers, purchases,
                             [this](QWidget*, const QString&, const QString&) {
                                 ++choices;
                                 return chosen;
                             },
                             shopReading(*f.window())});
        return true;
    }
    QAction* action() const { return f.action(u"FileExportCsv"_s); }
    FakeMessages& messages() { return f.messages(); }
    IndexLoader& loader() { return f.window()->indexLoader(); }
    // The closing message's line of when the cards were read.
    QString readAtLine()
    {
        // The time is taken from the loader when the expected text is built. Call this after the
        // export, so that a reading finished during it is the one named.
        return u"\nКарточки прочитаны: %1."_s.arg(loader().readAt().toString(u"dd.MM.yyyy HH:mm:ss"));
    }
};

// Root reads every file whatever its mode. For a card it must not read, the test gives that
// power up (for the calling thread and the threads it starts from then on, the reading's
// among them) and takes it back at the end. On Windows a file's permissions are only its
// read-only flag, which never stops a reading: there it never works.
#ifdef Q_OS_LINUX
class WithoutReadOverride
{
public:
    WithoutReadOverride()
    {
        // An ordinary user has nothing to give up: works() is already true for them, and m_lowered
        // stays false.
        if (::geteuid() != 0)
            return;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        // Version 3 of the capability interface passes the sets as two 32-bit halves, hence arrays
        // of two. m_saved keeps the original state for the destructor.
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        // Either capability is enough to read a file of mode 000, so both go. Their numbers are 1
        // and 2, so the cleared mask is binary 110 in the first half. Only the effective set
        // changes: the permitted set keeps both, and that is what lets the destructor raise them
        // again.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutReadOverride()
    {
        // Restored only if the lowering succeeded; otherwise nothing was changed, and m_saved may
        // never have been filled.
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    // A copy would give the power back when it was destroyed, while the other object still counted
    // on being without it.
    WithoutReadOverride(const WithoutReadOverride&) = delete;
    WithoutReadOverride& operator=(const WithoutReadOverride&) = delete;

    // Whether a file of mode 000 is now out of reach.
    bool works() const { return ::geteuid() != 0 || m_lowered; }

private:
    // Process id 0 means the calling thread, so the object has to be destroyed in the thread that
    // made it.
    __user_cap_header_struct m_header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] {};
    bool m_lowered = false;
};
#else
class WithoutReadOverride
{
public:
    // With false here, the rows of skippedCards that need an unreadable card are skipped.
    bool works() const { return false; }
};
#endif

// Hidden entries are listed too, so a comparison with the expected names also catches a temporary
// file left beside the export.
QStringList entriesOf(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The key goes to the focused field, as when typing, and passes from there to the dialog, which
// clicks its default button. If that button is disabled, Return does nothing.
void pressOk(QDialog* dialog)
{
    QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
}

} // namespace

// File -> "Выгрузить в CSV…" as the clerk goes through it: the period, the file, the
// progress and the message at the end.
class TestExportWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The suffix is recognised in either case and kept as typed. Any other suffix counts as part
    // of the name, so a.txt becomes a.txt.csv. An empty path means the dialog was cancelled and
    // must stay empty, not turn into ".csv".
    void csvSuffix_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("bare name") << u"/x/Продажи"_s << u"/x/Продажи.csv"_s;
        QTest::newRow("already there") << u"/x/a.csv"_s << u"/x/a.csv"_s;
        QTest::newRow("in capitals") << u"/x/a.CSV"_s << u"/x/a.CSV"_s;
        QTest::newRow("another suffix") << u"/x/a.txt"_s << u"/x/a.txt.csv"_s;
        QTest::newRow("cancelled") << QString() << QString();
    }
    void csvSuffix()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(FileChoosers::withCsvSuffix(chosen), written);
    }

    // Here .xlsx is accepted as well as .csv. A near miss such as .xls is not: a.xls becomes
    // a.xls.csv.
    void tableSuffix_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("bare name") << u"/x/Продажи"_s << u"/x/Продажи.csv"_s;
        QTest::newRow("csv") << u"/x/a.csv"_s << u"/x/a.csv"_s;
        QTest::newRow("book") << u"/x/a.xlsx"_s << u"/x/a.xlsx"_s;
        QTest::newRow("book in capitals") << u"/x/a.XLSX"_s << u"/x/a.XLSX"_s;
        QTest::newRow("another suffix") << u"/x/a.xls"_s << u"/x/a.xls.csv"_s;
        QTest::newRow("cancelled") << QString() << QString();
    }
    void tableSuffix()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(FileChoosers::withTableSuffix(chosen), written);
    }

    // The save dialog the program offers: the file type chosen in it, or the suffix typed.
    void saveDialogType_data()
    {
        QTest::addColumn<bool>("book"); // the Excel type chosen
        QTest::addColumn<QString>("typed"); // empty: the suggested name kept
        QTest::addColumn<QString>("written");
        QTest::newRow("suggested, CSV") << false << QString() << u"Продажи 2006.csv"_s;
        // The suggested name ends in .csv, yet choosing the book type turns it into .xlsx. A
        // suffix typed by hand behaves differently: in the rows below, itog.csv stays itog.csv
        // even with the book type chosen.
        QTest::newRow("suggested, book") << true << QString() << u"Продажи 2006.xlsx"_s;
        QTest::newRow("bare name, CSV") << false << u"itog"_s << u"itog.csv"_s;
        QTest::newRow("bare name, book") << true << u"itog"_s << u"itog.xlsx"_s;
        QTest::newRow("another suffix, book") << true << u"itog.txt"_s << u"itog.txt.xlsx"_s;
        QTest::newRow("csv typed, book chosen") << true << u"itog.csv"_s << u"itog.csv"_s;
        QTest::newRow("book typed, CSV chosen") << false << u"itog.xlsx"_s << u"itog.xlsx"_s;
    }
    void saveDialogType()
    {
        QFETCH(bool, book);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QTemporaryDir out;
        const QString suggested = out.filePath(u"Продажи 2006.csv"_s);
        bool ran = false;
        QStringList filters;
        // Registered before nativeTable(), which does not return until the dialog closes. `ran`
        // proves afterwards that the dialog came up and the steps in it were reached.
        whenModal(
            u"TableFileDialog"_s,
            [&](QDialog* dialog) {
                // Copied out here because the dialog is in reach only inside this callback; the
                // comparison is made after it has closed.
                filters = qobject_cast<QFileDialog*>(dialog)->nameFilters();
                auto* types = dialog->findChild<QComboBox*>(u"fileTypeCombo"_s);
                QVERIFY(types);
                QCOMPARE(types->currentIndex(), 0);
                if (book) {
                    // A key press makes the combo box emit its activated signal as a user's choice
                    // does, which setCurrentIndex() would not. One step down from index 0 reaches
                    // the Excel type at index 1.
                    types->setFocus();
                    QTest::keyClick(types, Qt::Key_Down);
                    QCOMPARE(types->currentIndex(), 1);
                }
                auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
                QVERIFY(name);
                if (!typed.isEmpty()) {
                    name->setFocus();
                    // With the whole suggestion selected, the typed text replaces it instead of
                    // being inserted into it.
                    name->selectAll();
                    QTest::keyClicks(name, typed);
                }
                QTest::keyClick(name, Qt::Key_Return);
            },
            &ran);
        const QString chosen = FileChoosers::nativeTable(nullptr, u"Выгрузить в CSV"_s, suggested);
        QVERIFY(ran);
        QCOMPARE(filters, (QStringList {u"Таблица CSV (*.csv)"_s, u"Книга Excel (*.xlsx)"_s}));
        // Only a bare name was typed, so the result must lie in the folder of the suggested path.
        QCOMPARE(chosen, out.filePath(written));
    }

    void menuItemAboveExit()
    {
        Env env;
        QVERIFY(env.start());
        auto* file = env.f.window()->findChild<QMenu*>(u"File"_s);
        QVERIFY(file);
        const QList<QAction*> actions = file->actions();
        const qsizetype at = actions.indexOf(env.action());
        // Rules out both -1, the action missing from the menu, and 0, where the lookup of the
        // entry before it would be out of range.
        QVERIFY(at > 0);
        QCOMPARE(env.action()->text(), u"&Выгрузить в CSV…"_s);
        QVERIFY(actions[at - 1]->isSeparator());
        QCOMPARE(actions.value(at + 1)->objectName(), u"FileExit"_s);
    }

    void exportsTheYear()
    {
        Env env;
        // Without ".csv" the name gets it.
        env.chosen = env.out.filePath(u"Продажи"_s);
        QVERIFY(env.start());
        bool ran = false;
        QString from;
        QString to;
        whenModal(
            u"ExportPeriod"_s,
            [&](QDialog* dialog) {
                QCOMPARE(dialog->windowTitle(), u"Выгрузить в CSV"_s);
                // The texts are kept in locals because the dialog is in reach only inside this
                // callback, while the checks come after trigger() has returned.
                from = dialog->findChild<QDateEdit*>(u"PeriodFrom"_s)->text();
                to = dialog->findChild<QDateEdit*>(u"PeriodTo"_s)->text();
                pressOk(dialog);
            },
            &ran);
        env.action()->trigger();
        QVERIFY(ran);
        // This year by default: the clock says 2 March 2006.
        QCOMPARE(from, u"01.01.2006"_s);
        QCOMPARE(to, u"31.12.2006"_s);
        QCOMPARE(env.choices, 1);
        QCOMPARE(entriesOf(env.out.path()), QStringList {u"Продажи.csv"_s});
        // The three bytes ahead of the CSV text are cut off, so that they do not become part of
        // the first field.
        const CsvRead csv = readCsv(readBytes(env.chosen + u".csv"_s).mid(3));
        QVERIFY(csv.ok);
        QCOMPARE(csv.rows.size(), 10);
        QCOMPARE(env.messages().shown.size(), 1);
        QCOMPARE(env.messages().shown[0].kind, FakeMessages::Shown::Info);
        QCOMPARE(env.messages().last(), u"Выгружено покупок: 7, изделий: 7."_s + env.readAtLine());
    }

    void typedPeriod()
    {
        Env env;
        env.chosen = env.out.filePath(u"june.csv"_s);
        QVERIFY(env.start());
        bool ran = false;
        whenModal(
            u"ExportPeriod"_s,
            [&](QDialog* dialog) {
                auto* from = dialog->findChild<QDateEdit*>(u"PeriodFrom"_s);
                auto* to = dialog->findChild<QDateEdit*>(u"PeriodTo"_s);
                QCOMPARE(dialog->focusWidget(), from);
                // Eight digits without dots are enough: 01 fills the day, 06 the month and 2006
                // the year. The edit moves on by itself when a section is full.
                QTest::keyClicks(from, u"01062006"_s);
                // QDateEdit uses Tab to step through its own sections first. It leaves for the
                // next field only from the last one, the year, where the typing ended.
                QTest::keyClick(from, Qt::Key_Tab);
                QCOMPARE(dialog->focusWidget(), to);
                QTest::keyClicks(to, u"30062006"_s);
                QCOMPARE(from->text(), u"01.06.2006"_s);
                QCOMPARE(to->text(), u"30.06.2006"_s);
                pressOk(dialog);
            },
            &ran);
        env.action()->trigger();
        QVERIFY(ran);
        // Петров's Телевизор (two items), Ёлкина's Чайник (two) and her two undated purchases.
        QCOMPARE(env.messages().last(), u"Выгружено покупок: 4, изделий: 5."_s + env.readAtLine());
    }

    void exportsABook()
    {
        Env env;
        env.chosen = env.out.filePath(u"Продажи.xlsx"_s);
        // A file of that name already exists, so the test also covers replacing it: the old bytes
        // must be gone and no second file may appear.
        QVERIFY(writeBytes(env.chosen, "old"));
        QVERIFY(env.start());
        bool ran = false;
        whenModal(u"ExportPeriod"_s, pressOk, &ran);
        env.action()->trigger();
        QVERIFY(ran);
        QCOMPARE(env.choices, 1);
        QCOMPARE(entriesOf(env.out.path()), QStringList {u"Продажи.xlsx"_s});
        // An .xlsx book is a ZIP archive, and these four bytes open one. CSV text under an .xlsx
        // name would fail here.
        QVERIFY(readBytes(env.chosen).startsWith("PK\x03\x04"));
        QCOMPARE(env.messages().shown.size(), 1);
        QCOMPARE(env.messages().shown[0].kind, FakeMessages::Shown::Info);
        QCOMPARE(env.messages().last(), u"Выгружено покупок: 7, изделий: 7."_s + env.readAtLine());
    }

    // Cards whose purchases could not be read are named in the closing message, with why.
    void skippedCards_data()
    {
        QTest::addColumn<bool>("locked"); // 00000003.dat, Сидоров's, may not be read
        QTest::addColumn<bool>("large"); // a card past what is read whole
        QTest::addColumn<QString>("done");
        QTest::addColumn<QString>("skipped");
        // Сидоров's card holds two of the year's seven purchases, so without it five are left. The
        // oversized card is an addition to the fixture, so skipping it leaves the count at seven.
        QTest::newRow("no access") << true << false << u"Выгружено покупок: 5, изделий: 5."_s
                                   << u"Пропущены карточки: 1 (нет доступа: 00000003.dat)."_s;
        QTest::newRow("too large") << false << true << u"Выгружено покупок: 7, изделий: 7."_s
                                   << u"Пропущены карточки: 1 (больше 16 МБ: 00000009.dat)."_s;
        QTest::newRow("both") << true << true << u"Выгружено покупок: 5, изделий: 5."_s
                              << u"Пропущены карточки: 2 (нет доступа: 00000003.dat; больше 16 МБ: 00000009.dat)."_s;
    }
    void skippedCards()
    {
        QFETCH(bool, locked);
        QFETCH(bool, large);
        QFETCH(QString, done);
        QFETCH(QString, skipped);
        Env env;
        env.chosen = env.out.filePath(u"p.csv"_s);
        if (large) {
            QByteArray big = env.f.card(u"00000001.dat"_s);
            // 17 << 20 is 17,825,792 bytes of padding, which alone is over 16 MB (16,777,216),
            // whatever the size of the card in front of it.
            big += QByteArray(17 << 20, ' ');
            env.f.putCard(u"00000009.dat"_s, big);
        }
        // Made before start(), so that the threads the reading starts inherit the lowered rights.
        // Declared after env, it is destroyed first, and the rights are back before the fixture's
        // folders are cleared away.
        const WithoutReadOverride unprivileged;
        if (locked) {
            if (!unprivileged.works())
                QSKIP("a card cannot be made unreadable here (root keeps reading every file; on Windows nothing stops "
                      "a reading)");
            // An empty set of permissions shuts out the owner too. It has to be in place before
            // start(), which reads the cards.
            QVERIFY(QFile::setPermissions(env.f.cardPath(u"00000003.dat"_s), {}));
        }
        QVERIFY(env.start());
        bool ran = false;
        whenModal(u"ExportPeriod"_s, pressOk, &ran);
        env.action()->trigger();
        QVERIFY(ran);
        QCOMPARE(env.messages().shown.size(), 1);
        QCOMPARE(env.messages().shown[0].kind, FakeMessages::Shown::Info);
        QCOMPARE(env.messages().last(), done + env.readAtLine() + u'\n' + skipped);
        QFile::setPermissions(env.f.cardPath(u"00000003.dat"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void savedCardIsNoLongerSkipped()
    {
        // The card was read only in part; once the program has written it, the index holds it whole.
        Env env;
        env.chosen = env.out.filePath(u"p.csv"_s);
        QByteArray big = env.f.card(u"00000003.dat"_s);
        big += QByteArray(17 << 20, ' ');
        env.f.putCard(u"00000009.dat"_s, big);
        QVERIFY(env.start());
        // Makes sure the card really starts out as skipped; otherwise the count below would prove
        // nothing about cardWritten().
        QCOMPARE(env.loader().skipped().size(), size_t(1));
        // The index gets the card's contents directly. The file on disk keeps its padding, so a
        // fresh reading would skip it again.
        env.loader().cardWritten(u"00000009.dat"_s, CardFile::decode(env.f.card(u"00000003.dat"_s)));
        bool ran = false;
        whenModal(u"ExportPeriod"_s, pressOk, &ran);
        env.action()->trigger();
        QVERIFY(ran);
        // Сидоров's two purchases of 2006 twice over.
        QCOMPARE(env.messages().last(), u"Выгружено покупок: 9, изделий: 9."_s + env.readAtLine());
    }

    void readingUnderWayIsWaitedFor()
    {
        // Another till has made a card since the cards were read, and a new reading has
        // started as the clerk asks for the export: the export waits for it, and never
        // has the index put in place under it.
        Env env;
        env.chosen = env.out.filePath(u"p.csv"_s);
        QVERIFY(env.start());
        // Added after start(), so the first reading cannot have seen it. It repeats Сидоров's card
        // with its two purchases of 2006, which is why the export must report 7 + 2 = 9 and not 7.
        env.f.putCard(u"00000005.dat"_s, env.f.card(u"00000003.dat"_s));
        bool ran = false;
        whenModal(
            u"ExportPeriod"_s,
            [&](QDialog* dialog) {
                // Started while the period dialog is still open, so the reading is already under
                // way when OK lets the export go on.
                env.loader().start();
                pressOk(dialog);
            },
            &ran);
        env.action()->trigger();
        QVERIFY(ran);
        // The reading must be over by the time trigger() returns, since the export is meant to
        // wait for it.
        QVERIFY(!env.loader().running());
        QCOMPARE(env.messages().last(), u"Выгружено покупок: 9, изделий: 9."_s + env.readAtLine());
    }

    void periodEndingBeforeItStarts()
    {
        Env env;
        env.chosen = env.out.filePath(u"x.csv"_s);
        QVERIFY(env.start());
        bool ran = false;
        bool okEnabled = true;
        whenModal(
            u"ExportPeriod"_s,
            [&](QDialog* dialog) {
                auto* from = dialog->findChild<QDateEdit*>(u"PeriodFrom"_s);
                // The other end keeps its default, 31.12.2006, so the period now starts one day
                // after it ends.
                from->setDate(QDate(2007, 1, 1));
                okEnabled = dialog->findChild<QPushButton*>(u"PeriodOk"_s)->isEnabled();
                // Return is pressed in spite of the disabled button, to show that the keyboard
                // does not get past it either: the file chooser is never asked.
                pressOk(dialog);
            },
            &ran);
        env.action()->trigger();
        QVERIFY(ran);
        QVERIFY(!okEnabled);
        QCOMPARE(env.choices, 0);
        QVERIFY(entriesOf(env.out.path()).isEmpty());
    }

    void cancelledAlongTheWay_data()
    {
        QTest::addColumn<bool>("inPeriod");
        QTest::newRow("period dialog") << true;
        QTest::newRow("file dialog") << false;
    }
    void cancelledAlongTheWay()
    {
        QFETCH(bool, inPeriod);
        Env env;
        env.chosen = QString(); // the file dialog cancelled
        QVERIFY(env.start());
        bool ran = false;
        whenModal(
            u"ExportPeriod"_s,
            [&](QDialog* dialog) {
                // Escape ends the export at the period, so the chooser is asked 0 times. Return
                // goes on to the chooser, whose empty answer then stops it, after 1 call.
                QTest::keyClick(dialog->focusWidget(), inPeriod ? Qt::Key_Escape : Qt::Key_Return);
            },
            &ran);
        env.action()->trigger();
        QVERIFY(ran);
        QCOMPARE(env.choices, inPeriod ? 0 : 1);
        QVERIFY(env.messages().shown.isEmpty());
        QVERIFY(entriesOf(env.out.path()).isEmpty());
    }

    void cancelInProgressLeavesNothing()
    {
        Env env;
        env.chosen = env.out.filePath(u"big.csv"_s);
        QVERIFY(writeBytes(env.chosen, "old"));
        bool clicked = false;
        // Many purchases; a third of the way through the clerk presses Cancel.
        env.purchases = [&clicked](const PurchaseVisitor& visit) {
            for (int r = 0; r < 3000; ++r) {
                // The click comes from inside the purchase source, which fixes the moment of
                // cancelling at 1000 of 3000 purchases and does not depend on timing. Widgets may
                // be used only in the GUI thread, so this source relies on being called there.
                if (r == 1000) {
                    // The export creates the progress dialog itself and the test has no pointer to
                    // it, so it is looked up by object name among the top-level windows.
                    for (QWidget* top : QApplication::topLevelWidgets()) {
                        if (auto* progress = qobject_cast<QProgressDialog*>(top);
                            progress && progress->objectName() == u"ExportProgress"_s) {
                            progress->findChild<QPushButton*>()->click();
                            clicked = true;
                        }
                    }
                }
                IndexedPurchase p;
                p.row = r;
                p.day = u"1"_s;
                p.year = u"2006"_s;
                p.goods = u"Утюг"_s;
                p.sum = u"1"_s;
                visit(p);
            }
        };
        QVERIFY(env.start());
        bool ran = false;
        whenModal(u"ExportPeriod"_s, pressOk, &ran);
        env.action()->trigger();
        QVERIFY(ran);
        // Without this, a progress dialog that was not found would show up only as a puzzling
        // difference in the file.
        QVERIFY(clicked);
        // Cancelling must leave the earlier file byte for byte as it was, with no partial file
        // beside it and no closing message.
        QCOMPARE(readBytes(env.chosen), QByteArray("old"));
        QCOMPARE(entriesOf(env.out.path()), QStringList {u"big.csv"_s});
        QVERIFY(env.messages().shown.isEmpty());
    }

    void writeProtectedFolder()
    {
#ifdef Q_OS_WIN
        QSKIP("a folder's read-only flag does not stop writes into it on Windows");
#endif
        Env env;
        env.chosen = env.out.filePath(u"p.csv"_s);
        QVERIFY(QFile::setPermissions(env.out.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY(env.start());
        bool ran = false;
        whenModal(u"ExportPeriod"_s, pressOk, &ran);
        env.action()->trigger();
        // Given back straight after the export and before the checks: a failing check returns from
        // the test at once, and the temporary folder could then not be cleaned up as usual.
        QFile::setPermissions(env.out.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(ran);
        QCOMPARE(env.messages().shown.size(), 1);
        QCOMPARE(env.messages().shown[0].kind, FakeMessages::Shown::Error);
        QCOMPARE(env.messages().last(), u"Файл \"p.csv\" защищён от записи."_s);
        QVERIFY(entriesOf(env.out.path()).isEmpty());
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots; a slot
// ending in _data fills the table for the test of the same name. The moc output is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestExportWindow)
#include "test_export_window.moc"

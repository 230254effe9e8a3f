/*
 * Drives the sales report dialog from the File menu of a running main window and checks what it
 * shows, saves and prints. Env puts the fixture cards in place, starts the window and installs the
 * export and report menus; its inReport opens the dialog, runs a test's lambda on it and tells
 * whether that happened. As the dialog is modal, the clicks and most checks sit inside the lambda,
 * and each lambda ends with Escape so that control returns to the test. The free helpers read a
 * table column or the chart's figures, or click a table heading.
 */
#include "buyer_list_panel.h"
#include "card_folder_source.h"
#include "csv_reader.h"
#include "export_menu.h"
#include "main_window.h"
#include "report_menu.h"
#include "sales_chart.h"
#include "shop_purchases.h"
#include "when_modal.h"
#include "window_fixture.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The program on a folder holding the fixture cards, export and report installed on its index as at
// start-up; the report's file dialog answers `chosen`.
struct Env
{
    WindowFixture f;
    QTemporaryDir out;
    // Read when the report asks for a file name, not when the menu is installed, because the
    // lambda in start() captures this. It may therefore be set before or after start(), and the
    // Env must stay where it is for as long as the menu can call it.
    QString chosen;

    Env() { f.putCards(u"sales/Baza"_s); }
    // Returns false when the window does not come up, and then neither menu is installed. Export
    // goes in before the report, which is the order menuOrder expects of the two items.
    bool start()
    {
        if (!f.start())
            return false;
        Shop& d = f.shop();
        const PurchaseSource purchases = shopPurchases(d, *f.window());
        const Services services = f.fakes.services(f.programDir());
        ExportMenu::install(*f.window(), services, {d.buyers, purchases});
        ReportMenu::install(*f.window(), services,
                            {purchases, [this](QWidget*, const QString&, const QString&) { return chosen; }});
        return true;
    }
    // Opens the report and runs `inReport` in it; false when it never came up.
    bool inReport(const std::function<void(QDialog*)>& inReport)
    {
        bool ran = false;
        // Armed before the trigger, since the modal dialog runs its own event loop inside the
        // trigger and the next line is reached only after it has closed. That is also why ran can
        // be read straight away.
        whenModal(u"ReportWindow"_s, inReport, &ran);
        f.trigger(u"FileSalesReport"_s);
        return ran;
    }
};

// Rows come in the order of the model set on the view, so a sort shows here only if it reorders
// that model. The texts are those of the display role, with the spaces and commas the clerk sees.
QStringList column(const QTableView* table, int c)
{
    QStringList out;
    const QAbstractItemModel* m = table->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out.append(m->index(r, c).data().toString());
    return out;
}

// A missing chart gives an empty vector, so a test fails at its size check and not on a null
// pointer.
std::vector<double> sums(QDialog* report)
{
    auto* chart = report->findChild<SalesChart*>(u"ReportChart"_s);
    return chart ? chart->sums() : std::vector<double>();
}

QStringList monthLabels(QDialog* report)
{
    auto* chart = report->findChild<SalesChart*>(u"ReportChart"_s);
    return chart ? chart->labels() : QStringList();
}

// Clicks the middle of a heading, so the click stays clear of the edges where a drag would resize
// the column. A section starting at 100 and 80 wide is clicked at x = 140. The viewport gets the
// event because a header view takes its mouse input there, and sectionViewportPosition already
// allows for scrolling.
void clickHeader(QTableView* table, int section)
{
    QHeaderView* header = table->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// File -> "Отчёт о продажах…" as the clerk sees it: totals, the chart, the goods table,
// saving and printing.
class TestReportWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Object names are compared, with "-" for a separator, so the order check does not depend on
    // captions. With no settings item added, FileExit follows the output group directly, with no
    // separator between them.
    void menuOrder()
    {
        Env env;
        QVERIFY(env.start());
        auto* file = env.f.window()->findChild<QMenu*>(u"File"_s);
        QVERIFY(file);
        QStringList names;
        for (QAction* a : file->actions())
            names.append(a->isSeparator() ? u"-"_s : a->objectName());
        QCOMPARE(names,
                 (QStringList {u"FileNewKlient"_s, u"FileSave"_s, u"FileList"_s, u"-"_s, u"FileExportCsv"_s,
                               u"FileSalesReport"_s, u"FileExit"_s}));
        QCOMPARE(env.f.action(u"FileSalesReport"_s)->text(), u"&Отчёт о продажах…"_s);
    }

    void menuOrderWithTheOtherModules_data()
    {
        // The receipt and the settings as their module puts them: the receipt first in the
        // output group, the settings in their own group between separators above "Выход".
        QTest::addColumn<bool>("othersFirst");
        QTest::newRow("receipt and settings first") << true;
        QTest::newRow("receipt first, settings last") << false;
    }
    void menuOrderWithTheOtherModules()
    {
        QFETCH(bool, othersFirst);
        Env env;
        // Only the window is started, not env.start(), because this test installs the two menus
        // itself and has to put the settings item before or after them.
        QVERIFY(env.f.start());
        MainWindow* w = env.f.window();
        auto* file = env.f.find<QMenu>(u"File"_s);
        auto* print = new QAction(u"Печать чека…"_s, w);
        print->setObjectName(u"FilePrint"_s);
        w->addMenuAction(MenuGroup::FileOutput, print);
        auto settings = [&] {
            auto* a = new QAction(u"Настройки…"_s, w);
            a->setObjectName(u"FileSettings"_s);
            w->addMenuAction(MenuGroup::FileSettings, a);
        };
        // The same list is expected whichever side the settings come in on, so their place comes
        // from MenuGroup and not from the order of calls. Inside the output group the order of
        // calls does count: receipt, export, report.
        if (othersFirst)
            settings();
        const Services services = env.f.fakes.services(env.f.programDir());
        Shop& d = env.f.shop();
        ExportMenu::install(*w, services, {d.buyers, cardFolderPurchases(d.buyers, d.bazaDir())});
        // No file dialog is given, since the report is not opened in this test.
        ReportMenu::install(*w, services, {cardFolderPurchases(d.buyers, d.bazaDir())});
        if (!othersFirst)
            settings();
        QStringList texts;
        for (QAction* a : file->actions())
            texts.append(a->isSeparator() ? u"-"_s : a->text());
        QCOMPARE(texts,
                 (QStringList {u"&Новый покупатель"_s, u"&Сохранить"_s, u"&Таллирол"_s, u"-"_s, u"Печать чека…"_s,
                               u"&Выгрузить в CSV…"_s, u"&Отчёт о продажах…"_s, u"-"_s, u"Настройки…"_s, u"-"_s,
                               u"В&ыход"_s}));
    }

    // The figures have to agree with each other: January 990,00, June 2 512,50 and December 1
    // 100,49 add up to the total of 4 602,99. The goods table splits the same total another way, 3
    // 500,50 + 990,00 + 99,99 + 12,50, and its counts give the same 5 purchases and 6 items.
    void figuresOfTheYear()
    {
        Env env;
        QVERIFY(env.start());
        // A failed QCOMPARE inside the lambda leaves only the lambda. The failure is still
        // recorded, but the checks and the key press after it do not run.
        QVERIFY(env.inReport([](QDialog* report) {
            QCOMPARE(report->windowTitle(), u"Отчёт о продажах"_s);
            QCOMPARE(report->findChild<QDateEdit*>(u"ReportFrom"_s)->text(), u"01.01.2006"_s);
            QCOMPARE(report->findChild<QDateEdit*>(u"ReportTo"_s)->text(), u"31.12.2006"_s);
            QCOMPARE(report->findChild<QLabel*>(u"ReportTotals"_s)->text(),
                     u"Покупок: 5, изделий: 6, на сумму 4\u00A0602,99 руб."_s);
            QCOMPARE(report->findChild<QLabel*>(u"ReportUndated"_s)->text(), u"без даты: 2"_s);

            const std::vector<double> bars = sums(report);
            // The size is compared first, because the indexes below would run past the end of a
            // shorter vector.
            QCOMPARE(bars.size(), size_t(12));
            QCOMPARE(bars[0], 990.0);
            // A month without sales keeps its place in the chart with a sum of zero, so the index
            // is the month less one: 5 is June, 11 is December.
            QCOMPARE(bars[1], 0.0);
            QCOMPARE(bars[5], 2512.5);
            QCOMPARE(bars[11], 1100.49);
            const QStringList labels = monthLabels(report);
            QCOMPARE(labels.size(), 12);
            QCOMPARE(labels[0], u"янв"_s);
            QCOMPARE(labels[11], u"дек"_s);

            // The months with a sale and the total, as printed.
            auto* months = report->findChild<QTableView*>(u"ReportMonths"_s);
            QVERIFY(months);
            // Unlike the chart, the table leaves the empty months out: three rows and the total
            // stand for twelve bars.
            QCOMPARE(column(months, 0),
                     (QStringList {u"Январь 2006"_s, u"Июнь 2006"_s, u"Декабрь 2006"_s, u"Итого"_s}));
            QCOMPARE(column(months, 1), (QStringList {u"1"_s, u"2"_s, u"2"_s, u"5"_s}));
            QCOMPARE(column(months, 3),
                     (QStringList {u"990,00"_s, u"2\u00A0512,50"_s, u"1\u00A0100,49"_s, u"4\u00A0602,99"_s}));
            QVERIFY(report->findChild<QLabel*>(u"ReportUndated"_s)->isVisibleTo(report));

            // Largest sum first.
            auto* table = report->findChild<QTableView*>(u"ReportGoods"_s);
            QCOMPARE(column(table, 0), (QStringList {u"Телевизор"_s, u"Утюг"_s, u"Фен"_s, u"Чайник \"Витязь\""_s}));
            QCOMPARE(column(table, 1), (QStringList {u"2"_s, u"1"_s, u"1"_s, u"1"_s}));
            QCOMPARE(column(table, 2), (QStringList {u"3"_s, u"0"_s, u"1"_s, u"2"_s}));
            QCOMPARE(column(table, 3), (QStringList {u"3\u00A0500,50"_s, u"990,00"_s, u"99,99"_s, u"12,50"_s}));
            QTest::keyClick(report, Qt::Key_Escape);
        }));
    }

    // A first click on a name or count heading sorts upwards and a second one turns the order
    // round. The expected names follow from the figures: purchases 2, 1, 1, 1 and items 3, 0, 1, 2
    // for Телевизор, Утюг, Фен and Чайник.
    void sortedByEachColumn_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("names");
        const QString tea = u"Чайник \"Витязь\""_s;
        QTest::newRow("name") << 0 << 1 << QStringList {u"Телевизор"_s, u"Утюг"_s, u"Фен"_s, tea};
        QTest::newRow("name, again") << 0 << 2 << QStringList {tea, u"Фен"_s, u"Утюг"_s, u"Телевизор"_s};
        // Equal figures keep the names in order.
        QTest::newRow("purchases") << 1 << 1 << QStringList {u"Утюг"_s, u"Фен"_s, tea, u"Телевизор"_s};
        QTest::newRow("items") << 2 << 1 << QStringList {u"Утюг"_s, u"Фен"_s, tea, u"Телевизор"_s};
        // One click is enough to turn this order round, as the table opens already sorted by sum,
        // largest first. The result runs 12,50, 99,99, 990,00, 3 500,50.
        QTest::newRow("sum, again") << 3 << 1 << QStringList {tea, u"Фен"_s, u"Утюг"_s, u"Телевизор"_s};
    }
    void sortedByEachColumn()
    {
        QFETCH(int, section);
        QFETCH(int, clicks);
        QFETCH(QStringList, names);
        Env env;
        QVERIFY(env.start());
        QVERIFY(env.inReport([&](QDialog* report) {
            auto* table = report->findChild<QTableView*>(u"ReportGoods"_s);
            for (int i = 0; i < clicks; ++i)
                clickHeader(table, section);
            QCOMPARE(column(table, 0), names);
            QTest::keyClick(report, Qt::Key_Escape);
        }));
    }

    void sortedFromTheKeyboard()
    {
        Env env;
        QVERIFY(env.start());
        QVERIFY(env.inReport([](QDialog* report) {
            auto* table = report->findChild<QTableView*>(u"ReportGoods"_s);
            // The box and the headings are two ways to one sort order, and this test goes through
            // both: the keyboard changes the box and the table follows, then a click on a heading
            // changes the table and the box follows.
            auto* sort = report->findChild<QComboBox*>(u"ReportSort"_s);
            QCOMPARE(sort->currentText(), u"по сумме"_s);
            // Alt and the underlined letter of "Порядок:", as a Russian keyboard sends it.
            QTest::sendKeyEvent(QTest::Click, report, static_cast<Qt::Key>(u'Р'), u"р"_s, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), sort);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QCOMPARE(sort->currentText(), u"по названию"_s);
            QCOMPARE(column(table, 0), (QStringList {u"Телевизор"_s, u"Утюг"_s, u"Фен"_s, u"Чайник \"Витязь\""_s}));
            QTest::keyClick(sort, Qt::Key_Down);
            QTest::keyClick(sort, Qt::Key_Down);
            QCOMPARE(sort->currentText(), u"по числу изделий"_s);
            // Chosen from the box, the item counts run downwards, 3 to 0, whereas a first click on
            // the same heading in sortedByEachColumn runs upwards.
            QCOMPARE(column(table, 2), (QStringList {u"3"_s, u"2"_s, u"1"_s, u"0"_s}));
            // A heading clicked shows in the box.
            clickHeader(table, 1);
            QCOMPARE(sort->currentText(), u"по числу покупок"_s);
            QTest::keyClick(report, Qt::Key_Escape);
        }));
    }

    void tabOrder()
    {
        Env env;
        QVERIFY(env.start());
        QStringList seen;
        QVERIFY(env.inReport([&](QDialog* report) {
            // A date box takes Tab through its day, month and year first.
            for (int i = 0; i < 20 && seen.value(seen.size() - 1) != u"ReportClose"_s; ++i) {
                // The name is noted only when it differs from the last one, so the several Tab
                // stops inside a date box count once. The limit of 20 presses ends the loop if the
                // focus goes round without reaching ReportClose, and value() on the still empty
                // list gives an empty string instead of reading out of range.
                QWidget* at = QApplication::focusWidget();
                const QString name = at ? at->objectName() : QString();
                if (seen.isEmpty() || seen.last() != name)
                    seen.append(name);
                QTest::keyClick(at ? at : report, Qt::Key_Tab);
            }
            QTest::keyClick(report, Qt::Key_Escape);
        }));
        // The table is left by Tab, not walked cell by cell; the chart takes no focus.
        QCOMPARE(seen,
                 (QStringList {u"ReportFrom"_s, u"ReportTo"_s, u"ReportMonths"_s, u"ReportSort"_s, u"ReportGoods"_s,
                               u"ReportSaveCsv"_s, u"ReportPrint"_s, u"ReportClose"_s}));
    }

    void typedPeriodAcrossYears()
    {
        Env env;
        QVERIFY(env.start());
        QVERIFY(env.inReport([](QDialog* report) {
            auto* from = report->findChild<QDateEdit*>(u"ReportFrom"_s);
            auto* to = report->findChild<QDateEdit*>(u"ReportTo"_s);
            QCOMPARE(report->focusWidget(), from);
            // Digits alone are typed: the date box moves on from day to month to year by itself.
            // The typing ends in the year, the last part, so a single Tab leaves the box.
            QTest::keyClicks(from, u"01032005"_s);
            QTest::keyClick(from, Qt::Key_Tab);
            QCOMPARE(report->focusWidget(), to);
            QTest::keyClicks(to, u"31012007"_s);
            // The figures follow once the typing pauses.
            QTRY_COMPARE(report->findChild<QLabel*>(u"ReportTotals"_s)->text(),
                         u"Покупок: 7, изделий: 8, на сумму 7\u00A0652,99 руб."_s);
            // March to December 2005 is 10 months, 2006 is 12 and January 2007 is 1, which makes
            // 23 bars. The 3 000 of the first and the 50 of the last are what the total gains over
            // the year alone: 4 602,99 + 3 050 = 7 652,99.
            QCOMPARE(sums(report).size(), size_t(23));
            QCOMPARE(sums(report).front(), 3000.0);
            QCOMPARE(sums(report).back(), 50.0);
            // Whole labels, a year named in each: months where they fit, else quarters or years.
            const QStringList labels = monthLabels(report);
            QVERIFY(labels.size() >= 2);
            QVERIFY2(labels.first().endsWith(u"2005"_s), qPrintable(labels.join(u'|')));
            QVERIFY2(labels.join(u'|').contains(u"2006"_s), qPrintable(labels.join(u'|')));
            for (const QString& l : labels)
                QVERIFY2(!l.contains(u'…') && !l.contains(u"..."_s), qPrintable(l));
            QTest::keyClick(report, Qt::Key_Escape);
        }));
    }

    void savedAsCsv()
    {
        Env env;
        // The name has no extension, and the file is read back below under this name with ".csv"
        // added, so the saving has to add it.
        env.chosen = env.out.filePath(u"отчёт"_s);
        QVERIFY(env.start());
        QVERIFY(env.inReport([&](QDialog* report) {
            // As the table shows it: sorted by name.
            clickHeader(report->findChild<QTableView*>(u"ReportGoods"_s), 0);
            QTest::mouseClick(report->findChild<QPushButton*>(u"ReportSaveCsv"_s), Qt::LeftButton);
            QTest::keyClick(report, Qt::Key_Escape);
        }));
        // Joined into one string so that a failure prints whatever message was shown.
        QCOMPARE(env.f.messages().texts().join(u'|'), QString());
        const CsvRead csv = readCsv(readBytes(env.chosen + u".csv"_s).mid(3));
        QVERIFY(csv.ok);
        // The file holds the sum without the no-break space that groups the thousands on screen.
        QVERIFY(csv.rows.contains(QStringList {u"Итого"_s, u"5"_s, u"6"_s, u"4602,99"_s}));
        QVERIFY(csv.rows.contains(QStringList {u"Без даты"_s, u"2"_s}));
        const qsizetype goods = csv.rows.indexOf(QStringList {u"Товар"_s, u"Покупок"_s, u"Изделий"_s, u"Сумма"_s});
        // Above zero means the heading was found, and with other rows before it. Everything after
        // it is taken as goods, so the goods have to be the last block of the file.
        QVERIFY(goods > 0);
        QStringList names;
        for (const QStringList& row : csv.rows.mid(goods + 1))
            names.append(row.value(0));
        QCOMPARE(names, (QStringList {u"Телевизор"_s, u"Утюг"_s, u"Фен"_s, u"Чайник \"Витязь\""_s}));
    }

    void savedRightAfterTyping()
    {
        // Saved before the figures caught up with the typing: the file has the dates shown.
        Env env;
        env.chosen = env.out.filePath(u"r.csv"_s);
        QVERIFY(env.start());
        QVERIFY(env.inReport([&](QDialog* report) {
            QTest::keyClicks(report->findChild<QDateEdit*>(u"ReportFrom"_s), u"01032005"_s);
            QTest::mouseClick(report->findChild<QPushButton*>(u"ReportSaveCsv"_s), Qt::LeftButton);
            // Compared without waiting, since saving has to bring the figures up to date first.
            // The period now starts in March 2005 and still ends with 2006, so only the 3 000
            // purchase joins: 4 602,99 + 3 000 = 7 602,99.
            QCOMPARE(report->findChild<QLabel*>(u"ReportTotals"_s)->text(),
                     u"Покупок: 6, изделий: 7, на сумму 7\u00A0602,99 руб."_s);
            QTest::keyClick(report, Qt::Key_Escape);
        }));
        const CsvRead csv = readCsv(readBytes(env.chosen).mid(3));
        QVERIFY(csv.ok);
        QCOMPARE(csv.rows.value(0), (QStringList {u"Период"_s, u"с 01.03.2005 по 31.12.2006"_s}));
        QVERIFY(csv.rows.contains(QStringList {u"Итого"_s, u"6"_s, u"7"_s, u"7602,99"_s}));
    }

    void saveToWriteProtectedFolder()
    {
#ifdef Q_OS_WIN
        QSKIP("a folder's read-only flag does not stop writes into it on Windows");
#endif
        Env env;
        env.chosen = env.out.filePath(u"r.csv"_s);
        // Read and execute without write lets the folder be entered and listed while no file can
        // be created in it.
        QVERIFY(QFile::setPermissions(env.out.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY(env.start());
        // The result is kept and checked only after the permissions are back. A QVERIFY around
        // this call would return at once on failure and leave a folder that QTemporaryDir could
        // not clear.
        const bool ran = env.inReport([](QDialog* report) {
            QTest::mouseClick(report->findChild<QPushButton*>(u"ReportSaveCsv"_s), Qt::LeftButton);
            QTest::keyClick(report, Qt::Key_Escape);
        });
        QFile::setPermissions(env.out.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(ran);
        QCOMPARE(env.f.messages().texts(), QStringList {u"Файл \"r.csv\" защищён от записи."_s});
        // Hidden files count too, so a leftover temporary file fails the test. Without
        // NoDotAndDotDot the entries "." and ".." would make every folder look full.
        QVERIFY(QDir(env.out.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    void printPreview()
    {
        Env env;
        QVERIFY(env.start());
        bool previewed = false;
        int pages = 0;
        QVERIFY(env.inReport([&](QDialog* report) {
            // Armed from inside the report and before the click, because the preview is a second
            // modal dialog on top of the first. Its Escape ends the click, and the Escape after
            // that closes the report.
            whenModal(
                u"ReportPreview"_s,
                [&](QDialog* preview) {
                    QVERIFY(qobject_cast<QPrintPreviewDialog*>(preview));
                    auto* widget = preview->findChild<QPrintPreviewWidget*>();
                    QVERIFY(widget);
                    // Waited for, as the preview lays out its pages only once its event loop runs.
                    QTRY_VERIFY(widget->pageCount() > 0);
                    pages = widget->pageCount();
                    QTest::keyClick(preview, Qt::Key_Escape);
                },
                &previewed);
            QTest::mouseClick(report->findChild<QPushButton*>(u"ReportPrint"_s), Qt::LeftButton);
            QTest::keyClick(report, Qt::Key_Escape);
        }));
        QVERIFY(previewed);
        QCOMPARE(pages, 1);
    }
};

// Creates the application object and runs the slots in the order they are declared. The moc file
// is included because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TestReportWindow)
#include "test_report_window.moc"

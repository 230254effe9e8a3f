/*
 * Presses Ctrl+G in the real window and reads the printed warranty card back out of a PDF.
 * TalonEnv writes a card file and the warranty periods, starts the window and adds the printing;
 * pressCtrlG() catches the print preview, has it paint into a PDF file and returns what it saw as
 * a Preview. The tests then compare the action's state, the paper and the text of the pages.
 * TalonEnv::start() has to come before the window is used, and a change of settings before
 * start().
 */
#include "../print/pdf_text.h"
#include "main_window.h"
#include "modal_dialog.h"
#include "settings_values.h"
#include "warranty_card_menu.h"
#include "warranty_file.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(ReceiptPaper)

namespace {

// What the clerk got from one Ctrl+G: whether the preview came up, its paper, and the
// талон's text as the preview's PDF holds it.
struct Preview
{
    // Stays false when no preview opens, so a press with nothing to print can be told from a
    // preview.
    bool shown = false;
    QPageSize::PageSizeId paper = QPageSize::Custom;
    QString text;
    QStringList pages;
};

// Петров in 00000005.dat: Телевизор sold on 15.06.2005 with three items, Утюг on
// 03.01.2006 without; a television is under warranty for 24 months, the rest for 12.
struct TalonEnv
{
    WindowFixture f;
    AppSettings settings {u"ООО «Ромашка»"_s, u"г. Тверь"_s, u"6901012345"_s, u"12-34-56"_s, ReceiptPaper::A4, 100};
    QTemporaryDir pdfDir;

    // The card and the periods go to disk before f.start(), so the window finds them there; the
    // printing is installed after it, since it needs the window. False means that the periods were
    // not saved or the window did not start.
    bool start()
    {
        // The PDF folder then outlives the run, so the print can be looked at.
        if (qEnvironmentVariableIsSet("TALLYROLL_KEEP_PDF"))
            pdfDir.setAutoRemove(false);
        f.putCard(u"00000005.dat"_s, testData(u"print/card_three_items.dat"_s));
        WarrantyTerms terms;
        terms.set({u"Телевизор"_s, 24, true});
        if (WarrantyFile::save(f.programDir(), terms) != FileError::None || !f.start())
            return false;
        installWarrantyCardPrinting(*f.window(), f.shop(), settings, f.fakes.services(f.programDir()));
        return true;
    }
    QAction* action() const { return f.action(u"FileWarrantyCard"_s); }

    Preview pressCtrlG()
    {
        // Shared between this function and the callback, which fills it while the key press below
        // is still being handled.
        auto result = std::make_shared<Preview>();
        const QString pdf = pdfDir.filePath(u"talon.pdf"_s);
        // Set up before the key press, because the preview is modal and has to be read and closed
        // before keyClick can return. Until the preview has a page, the callback returns false and
        // leaves the result alone.
        const ModalWatch watch = ModalWatch::forDialog<QPrintPreviewDialog>([result, pdf](QPrintPreviewDialog* dlg) {
            auto* widget = dlg->findChild<QPrintPreviewWidget*>();
            if (!widget || widget->pageCount() == 0)
                return false;
            result->shown = dlg->objectName() == u"WarrantyCardPreview"_s;
            result->paper = dlg->printer()->pageLayout().pageSize().id();
            // What the preview's "Save as PDF" writes: the same drawing into a PDF printer.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            // With the preview's own layout the PDF has the same paper and breaks into the same
            // pages.
            printer.setPageLayout(dlg->printer()->pageLayout());
            Q_EMIT dlg->paintRequested(&printer);
            result->pages = pdfPages(pdf);
            result->text = result->pages.join(u' ');
            dlg->reject();
            return true;
        });
        // A shortcut works in the active window, so without activation the key press would do
        // nothing and look like a disabled action.
        if (!f.window()->isActiveWindow()) {
            f.window()->activateWindow();
            if (!QTest::qWaitForWindowActive(f.window()))
                qFatal("the window does not become active again");
        }
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : f.window();
        QTest::keyClick(target, Qt::Key_G, Qt::ControlModifier);
        return *result;
    }
};

} // namespace

class TestWarrantyCardWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void menuItem();
    void printsThePurchaseOnThePanel_data();
    void printsThePurchaseOnThePanel();
};

void TestWarrantyCardWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    SKIP_WITHOUT_PDF_TEXT();
    // A failure here keeps the test functions from running, so a lacking tool is told once and not
    // as empty page text.
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(),
             "pdftotext is missing: scripts/deps.sh --test installs poppler-utils");
}

void TestWarrantyCardWindow::menuItem()
{
    TalonEnv env;
    QVERIFY(env.start());
    QCOMPARE(env.action()->text(), u"&Гарантийный талон…"_s);
    QCOMPARE(env.action()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    // An open card alone is no purchase on the panel.
    QVERIFY(env.f.openCard(u"00000005.dat"_s));
    QVERIFY(!env.action()->isEnabled());
    // The shortcut must do nothing either while the action is disabled.
    QVERIFY(!env.pressCtrlG().shown);
    env.f.showPurchase(0);
    QVERIFY(env.action()->isEnabled());
}

void TestWarrantyCardWindow::printsThePurchaseOnThePanel_data()
{
    QTest::addColumn<ReceiptPaper>("receiptPaper");
    QTest::addColumn<int>("purchase");
    QTest::addColumn<QPageSize::PageSizeId>("paper");
    QTest::addColumn<QStringList>("expected");
    // The page all three coupons are on, whole: on A5 one of their own.
    QTest::addColumn<int>("couponsPage");
    const QStringList television {u"Покупатель: Петров Иван Сергеевич"_s,
                                  u"Дата продажи: 15.06.2005"_s,
                                  u"Телевизор A100200 15.06.2007"_s,
                                  u"Пульт P-17 15.06.2007"_s,
                                  u"Кронштейн KR-9 15.06.2007"_s,
                                  u"М.П."_s,
                                  u"Условия гарантии Гарантийный срок исчисляется со дня продажи изделия."_s,
                                  u"Отрывной талон на ремонт № 3"_s};
    // The last column is also the page count less one: 0 stands for a single A4 page, 1 for two A5
    // pages.
    QTest::newRow("A4") << ReceiptPaper::A4 << 0 << QPageSize::A4 << television << 0;
    QTest::newRow("A5") << ReceiptPaper::A5 << 0 << QPageSize::A5 << television << 1;
    // With receipts on a roll the talon goes on A5. Утюг has no period of its own: 03.01.2006 plus
    // 12 months is 03.01.2007.
    QTest::newRow("roll: A5, default period")
        << ReceiptPaper::Roll80 << 1 << QPageSize::A5
        << QStringList {u"Покупатель: Петров Иван Сергеевич"_s, u"Дата продажи: 03.01.2006"_s, u"Товар: Утюг"_s,
                        u"03.01.2007"_s}
        << 1;
}

void TestWarrantyCardWindow::printsThePurchaseOnThePanel()
{
    QFETCH(ReceiptPaper, receiptPaper);
    QFETCH(int, purchase);
    QFETCH(QPageSize::PageSizeId, paper);
    QFETCH(QStringList, expected);
    QFETCH(int, couponsPage);
    TalonEnv env;
    env.settings.paper = receiptPaper;
    QVERIFY(env.start());
    QVERIFY(env.f.openCard(u"00000005.dat"_s));
    env.f.showPurchase(purchase);

    const Preview preview = env.pressCtrlG();
    QVERIFY(preview.shown);
    QCOMPARE(preview.paper, paper);
    for (const QString& e : expected)
        QVERIFY2(preview.text.contains(e), qPrintable(e + u" not in: "_s + preview.text));
    // Checked before the page is taken by its index below; it also shows that no page follows the
    // coupons.
    QCOMPARE(preview.pages.size(), couponsPage + 1);
    const QString& coupons = preview.pages[couponsPage];
    QVERIFY2(coupons.contains(u"Отрывной талон на ремонт № 1 Изделие:"_s), qPrintable(coupons));
    // The page ends with the last line of a coupon, so no coupon runs over its edge.
    QVERIFY2(coupons.endsWith(u"Выдано из ремонта: «___» ____________ 20___ г. Мастер: ________________ (подпись)"_s),
             qPrintable(coupons));
    QVERIFY(preview.pages[0].contains(u"М.П."_s));
}

QTEST_MAIN(TestWarrantyCardWindow)
#include "test_warranty_card_window.moc"

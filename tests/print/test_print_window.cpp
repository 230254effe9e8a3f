/*
 * Drives the program's main window by key presses and clicks and checks what becomes of a
 * purchase's receipt: the preview, the saved or printed PDF, the number entered in the journal and
 * the messages shown. A window test sets up a PrintEnv of its own, calls start(), picks or records
 * a purchase and then calls pressCtrlP() or printToPdf(). The dialogs are modal, so a ModalWatch
 * with a callback is made before the key or action that opens one, and the callback reads the
 * dialog and closes it. Receipt text is compared as read back from PDF by pdfPages(), and the
 * journal file is read separately to see which numbers were taken.
 */
#include "card_format.h"
#include "image_button.h"
#include "main_window.h"
#include "modal_dialog.h"
#include "pdf_text.h"
#include "receipt_document.h"
#include "receipt_journal.h"
#include "receipt_journal_menu.h"
#include "receipt_menu.h"
#include "receipt_numbers.h"
#include "settings_dialog.h"
#include "settings_menu.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// What the clerk got from one Ctrl+P: whether the preview came up, its pages, its paper,
// and the receipt's text as it prints.
struct Preview
{
    // Stays false when no preview opened, since pressCtrlP() fills the struct from inside the
    // dialog's callback, and also when the dialog that opened is not named ReceiptPreview.
    bool shown = false;
    int pages = 0;
    // Custom is both the value before a preview has been read and what a roll reports, so a test
    // that expects Custom has to check `shown` first.
    QPageSize::PageSizeId paper = QPageSize::Custom;
    QSizeF paperMm; // of the page the preview shows
    // One string for each page of the PDF that pressCtrlP() draws from the preview, not for each
    // page on the screen.
    QStringList text;
};

// Петров in 00000005.dat: Телевизор for 2500 with three items, Утюг for 990.5 without.
struct PrintEnv
{
    WindowFixture f;
    // Goes to both the receipt printing and the settings menu in start(). That is how a change
    // confirmed in the settings dialog is found on the next receipt. No seller is set here.
    AppSettings settings {u"ООО «Ромашка»"_s, u"г. Тверь"_s, u"6901012345"_s, u"12-34-56"_s, ReceiptPaper::A5, 100};
    // Deleted together with the PrintEnv, so a test has to read its PDFs while `env` is still in
    // scope.
    QTemporaryDir pdfDir;
    // Empty: the save dialog of the program's own.
    FileChooser chooseFile;

    // Purchases after the fixture's own, for a card of any size.
    QByteArray cardTail;

    // Set cardTail and chooseFile before this call: the card is written before the window starts,
    // and the chooser is handed over once, during installation. When the window does not start,
    // the result is false and no menu has been installed.
    bool start()
    {
        // The tail follows the fixture's bytes, so the two known purchases keep their places 0 and
        // 1 in the list however long the tail is.
        f.putCard(u"00000005.dat"_s, testData(u"print/card_three_items.dat"_s) + cardTail);
        if (!f.start())
            return false;
        // Without the last argument the program opens its own file dialog, the one
        // previewSavesPdf() and pdfIntoReadOnlyFolderIsTold() fill in.
        if (chooseFile)
            installReceiptPrinting(*f.window(), f.shop(), settings, f.fakes.services(f.programDir()), chooseFile);
        else
            installReceiptPrinting(*f.window(), f.shop(), settings, f.fakes.services(f.programDir()));
        installReceiptJournal(*f.window(), f.shop(), f.fakes.services(f.programDir()));
        installSettingsMenu(*f.window(), settings, f.fakes.services(f.programDir()));
        return true;
    }
    QString journalPath() const { return f.path(u"Cheki.txt"_s); }

    // Ctrl+P, then Ctrl+S in the preview: the receipt saved as PDF where chooseFile says.
    Preview printToPdf()
    {
        // Needs chooseFile to be set: otherwise the program's file dialog opens on Ctrl+S, and no
        // watch made here would answer it. The returned text was read before the save, so a first
        // print still shows the placeholder in place of its number.
        return pressCtrlP(
            [](QPrintPreviewDialog*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier); });
    }

    // Ctrl+J: the rows of the day's receipts as "number | buyer | goods | sum", and the count line.
    QStringList receiptsToday(QString* count = nullptr, QString* skipped = nullptr)
    {
        QStringList rows;
        // A callback that returns false leaves the watch waiting. Another QDialog that is open at
        // the time is therefore passed over until the one named ReceiptsToday is there.
        const ModalWatch watch = ModalWatch::forDialog<QDialog>([&](QDialog* dlg) {
            if (dlg->objectName() != u"ReceiptsToday"_s)
                return false;
            // If the dialog has no such list the loop is skipped and the rows stay empty, which
            // looks the same as a day without receipts. A caller expecting no rows should check
            // the count line too.
            const auto* list = dlg->findChild<QTreeWidget*>(u"ReceiptsTodayList"_s);
            for (int i = 0; list && i < list->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* row = list->topLevelItem(i);
                // Joins columns 0, 4, 6 and 7 of the list. If the columns are reordered, these
                // indexes have to follow, or the rows compare against the wrong fields.
                rows.append(row->text(0) + u" | "_s + row->text(4) + u" | "_s + row->text(6) + u" | "_s + row->text(7));
            }
            if (count)
                *count = dlg->findChild<QLabel*>(u"ReceiptsTodayCount"_s)->text();
            // This label may be absent, in which case *skipped keeps whatever the caller had in
            // it.
            if (const auto* damaged = dlg->findChild<QLabel*>(u"ReceiptsTodaySkipped"_s); damaged && skipped)
                *skipped = damaged->text();
            // Escape ends the dialog's modal loop; until then the key click for Ctrl+J below does
            // not return.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            return true;
        });
        activateWindow();
        // No widget may have the focus after a dialog has closed; the key then goes to the window
        // itself.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.window(), Qt::Key_J,
                        Qt::ControlModifier);
        // Warns and does not fail, so the caller gets empty rows and an untouched `count`, and it
        // is the caller's comparison that has to fail.
        if (watch.waiting())
            qWarning("the receipts of the day did not come up");
        return rows;
    }
    QAction* print() const { return f.action(u"FilePrint"_s); }

    // Ctrl+P where the focus is; the preview, when it comes up, is read, `inPreview` run
    // in it, and closed.
    Preview pressCtrlP(const std::function<void(QPrintPreviewDialog*)>& inPreview = {})
    {
        // Held by a shared pointer that the callback copies, so the result exists as long as the
        // watch keeps the callback. If no preview comes up, the untouched defaults are returned.
        auto result = std::make_shared<Preview>();
        const QString pdf = pdfDir.filePath(u"receipt.pdf"_s);
        const ModalWatch watch =
            ModalWatch::forDialog<QPrintPreviewDialog>([result, pdf, inPreview](QPrintPreviewDialog* dlg) {
                auto* widget = dlg->findChild<QPrintPreviewWidget*>();
                // A preview with no pages has nothing to measure yet; false makes the watch come
                // back later, so the page count and paper are read from a finished layout.
                if (!widget || widget->pageCount() == 0)
                    return false;
                result->shown = dlg->objectName() == u"ReceiptPreview"_s;
                result->pages = widget->pageCount();
                result->paper = dlg->printer()->pageLayout().pageSize().id();
                // The whole sheet with its margins, in millimetres: 148 by 210 for an upright A5.
                // For a roll, which has no standard id, this is the value that tells its width and
                // length.
                result->paperMm = dlg->printer()->pageLayout().fullRect(QPageLayout::Millimeter).size();
                // What "Save as PDF" in the preview writes: the same drawing into a PDF printer.
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                // Takes over the page layout the preview has at this moment, so the length fitted
                // to a roll's receipt carries over into the PDF.
                printer.setPageLayout(dlg->printer()->pageLayout());
                // This is the signal by which QPrintPreviewDialog asks for its pages, so emitting
                // it runs the program's own drawing code, here with the PDF printer as the target.
                Q_EMIT dlg->paintRequested(&printer);
                result->text = pdfPages(pdf);
                // Runs after the text has been read, because saving or printing in here can give
                // the receipt its number. The result so keeps "№ (при печати)", and numbered()
                // puts the number in for the comparison.
                if (inPreview)
                    inPreview(dlg);
                // Closes the preview whatever `inPreview` did in it; the Ctrl+P click below
                // returns only after this.
                dlg->reject();
                return true;
            });
        activateWindow();
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : f.window();
        // The preview is modal: it has come and gone when the key click returns.
        QTest::keyClick(target, Qt::Key_P, Qt::ControlModifier);
        return *result;
    }

    // Without a window manager nothing gives the window back its activation after a
    // dialog; the clerk's window manager would.
    void activateWindow()
    {
        // Shortcuts reach only an active window. Going on without one would let a check such as
        // "no preview is shown" pass for the wrong reason, hence the qFatal instead of a quiet
        // return.
        if (!f.window()->isActiveWindow()) {
            f.window()->activateWindow();
            if (!QTest::qWaitForWindowActive(f.window()))
                qFatal("the window does not become active again");
        }
    }

    // A purchase for Петров typed into the panel and recorded with OK.
    void recordPurchase()
    {
        // Expects the panel to be at a new purchase, so a test that has shown an old one calls
        // newPurchase() first. The serial numbers are fixed: a second call in one test sells them
        // again, and the questions about that need answers queued beforehand.
        f.fillPurchase(u"Петров"_s, u"1234567"_s, QString(), u"Чайник"_s, u"700,50"_s);
        f.addItem(u"Чайник"_s, u"K-1"_s);
        f.addItem(u"Шнур"_s, u"W-2"_s);
        f.addItem(u"Крышка"_s, u"L-3"_s);
        f.clickOk();
    }
};

// The preview's text of a receipt not yet printed, with the number it was then given.
QStringList numbered(QStringList pages, int number)
{
    // With the number 1, "№ (при печати) от 15 июня" becomes "№ 1 от 15 июня". A page that already
    // bears a number has no placeholder and comes back unchanged.
    for (QString& page : pages)
        page.replace(u"№ (при печати)"_s, u"№ "_s + QString::number(number));
    return pages;
}

// Lists object names and not texts, so a reworded entry does not matter here. Separators appear as
// "-", which makes the grouping of the menu part of the comparison.
QStringList menuEntries(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        out.append(a->isSeparator() ? u"-"_s : a->objectName());
    return out;
}

} // namespace

// Qt Test calls the private slots one by one, and a slot ending in _data first supplies the rows
// for its namesake. The window tests share no state, as each creates its PrintEnv as a local.
class TestPrintWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The save dialog keeps its history in Qt's own settings: not the user's.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void journalLiesBesideTheCardFolder_data()
    {
        QTest::addColumn<QString>("cards");
        QTest::addColumn<QString>("journal");
        // This folder ends in a slash and the one in the next row does not; both must lead to
        // Cheki.txt in the parent folder.
        QTest::newRow("Baza beside the program") << u"/opt/tallyroll/Baza/"_s << u"/opt/tallyroll/Cheki.txt"_s;
        // Tills that share a card folder share one sequence of numbers.
        QTest::newRow("a card folder on a share") << u"/mnt/shop/Карточки"_s << u"/mnt/shop/Cheki.txt"_s;
    }
    void journalLiesBesideTheCardFolder()
    {
        QFETCH(QString, cards);
        QFETCH(QString, journal);
        QCOMPARE(ReceiptNumbers::journalPath(cards), journal);
    }
    void menuItemsInTheirPlace();
    void disabledWithoutAPurchase();
    void recordedPurchasePrints_data();
    void recordedPurchasePrints();
    void purchaseJustWrittenPrintsUntilTheNextOne();
    void settingsReachTheReceipt();
    void previewSavesPdf();
    void previewFromTheKeyboard();
    void pdfIntoReadOnlyFolderIsTold();
    void failedPurchaseIsNotPrintable();
    void vanishedCardIsTold();
    void reprintAfterADeletionKeepsItsNumber();
    void journalRefusingANumberIsTold();
    void numberIsTakenOnlyWhenPrinted();
};

void TestPrintWindow::menuItemsInTheirPlace()
{
    PrintEnv env;
    QVERIFY(env.start());
    const auto* file = env.f.find<QMenu>(u"File"_s);
    // Compares the complete list, so an additional entry, a missing separator or a changed order
    // fails as well.
    QCOMPARE(menuEntries(file),
             (QStringList {u"FileNewKlient"_s, u"FileSave"_s, u"FileList"_s, u"-"_s, u"FilePrint"_s,
                           u"FileReceiptsToday"_s, u"-"_s, u"FileSettings"_s, u"-"_s, u"FileExit"_s}));
    QCOMPARE(env.print()->text(), u"&Печать чека…"_s);
    QCOMPARE(env.print()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    QCOMPARE(env.f.action(u"FileSettings"_s)->text(), u"Н&астройки…"_s);
}

void TestPrintWindow::disabledWithoutAPurchase()
{
    PrintEnv env;
    QVERIFY(env.start());
    QVERIFY(!env.print()->isEnabled());
    // An open card alone is no purchase on the panel.
    QVERIFY(env.f.openCard(u"00000005.dat"_s));
    QVERIFY(!env.print()->isEnabled());
    // The shortcut of a disabled action does nothing: no preview comes up, and no message explains
    // why.
    QVERIFY(!env.pressCtrlP().shown);
    QVERIFY(env.f.messages().shown.isEmpty());
}

void TestPrintWindow::recordedPurchasePrints_data()
{
    // `line` is the purchase's place in the card's list, counted from 0, and `expected` holds
    // pieces of text that must occur somewhere on the page.
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("bigCard");
    QTest::addColumn<QStringList>("expected");
    const QStringList threeItems {u"Товарный чек № (при печати) от 15 июня 2005 г."_s,
                                  u"ООО «Ромашка»"_s,
                                  u"Покупатель: Петров Иван Сергеевич"_s,
                                  u"A100200"_s,
                                  u"P-17"_s,
                                  u"KR-9"_s,
                                  u"Итого: 2 500,00 руб."_s,
                                  u"Две тысячи пятьсот рублей 00 копеек"_s};
    QTest::newRow("three items") << 0 << false << threeItems;
    QTest::newRow("no items, a fraction")
        << 1 << false
        << QStringList {u"Товарный чек № (при печати) от 3 января 2006 г."_s, u"Итого: 990,50 руб."_s,
                        u"Девятьсот девяносто рублей 50 копеек"_s};
    // Read behind the window, as a card this big takes too long for its thread.
    QTest::newRow("three items, a card of 2 MB") << 0 << true << threeItems;
}

void TestPrintWindow::recordedPurchasePrints()
{
    SKIP_WITHOUT_PDF_TEXT();
    QFETCH(int, line);
    QFETCH(bool, bigCard);
    QFETCH(QStringList, expected);
    PrintEnv env;
    if (bigCard) {
        const Purchase filler {u"1"_s, 0, u"2007"_s, u"Кабель"_s, u"100"_s, {u"Кабель"_s, u"C-1"_s}};
        const QByteArray one = CardFile::encodePurchase(filler);
        // The shift binds tighter than the comparison, so the limit is 2 << 20 = 2,097,152 bytes.
        // Whole purchases are added until the tail is at least that long, which never leaves a
        // purchase cut in half.
        while (env.cardTail.size() < 2 << 20)
            env.cardTail += one;
    }
    QVERIFY(env.start());
    QVERIFY(env.f.openCard(u"00000005.dat"_s));
    env.f.showPurchase(line);
    QVERIFY(!env.f.newPurchaseShown());
    QVERIFY(env.print()->isEnabled());

    // Edits on the panel not yet recorded by OK are not what the receipt shows.
    Q_UNUSED(env.f.purchaseBox(5)->selectAll());
    typeText(env.f.purchaseBox(5), u"1"_s);

    const Preview preview = env.pressCtrlP();
    QVERIFY(preview.shown);
    QCOMPARE(preview.pages, 1);
    QCOMPARE(preview.paper, QPageSize::A5);
    QCOMPARE(preview.text.size(), 1);
    for (const QString& e : expected)
        QVERIFY2(preview.text[0].contains(e), qPrintable(e + u" not in: "_s + preview.text[0]));

    // Back to the new purchase: nothing to print.
    QWidget* back = env.f.backButton();
    // The simulated click does not move the real mouse, so the button is told that the pointer is
    // over its centre. The object has to stay in scope until the click has been sent.
    const ImageButton::ScopedPointerSource pointer([back] { return back->mapToGlobal(back->rect().center()); });
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    QVERIFY(env.f.newPurchaseShown());
    QVERIFY(!env.print()->isEnabled());
}

void TestPrintWindow::purchaseJustWrittenPrintsUntilTheNextOne()
{
    SKIP_WITHOUT_PDF_TEXT();
    PrintEnv env;
    QVERIFY(env.start());
    env.recordPurchase();
    QVERIFY(env.f.messages().shown.isEmpty());
    QVERIFY(env.print()->isEnabled());
    // Another till appends to the same card meanwhile: the receipt keeps the number of
    // the purchase this till wrote.
    QFile card(env.f.cardPath(u"00000005.dat"_s));
    QVERIFY(card.open(QIODevice::Append));
    QVERIFY(card.write(cp1251Lines({u"4"_s, u" 2 "_s, u"2006"_s, u"Фен"_s, u"300"_s, u" 0 "_s})) > 0);
    // Closing writes out the buffered lines, so the other till's purchase is in the file before
    // Ctrl+P reads the card.
    card.close();

    const Preview preview = env.pressCtrlP();
    QVERIFY(preview.shown);
    QCOMPARE(preview.text.size(), 1);
    const QString& text = preview.text[0];
    for (const QString& e :
         {u"Товарный чек № (при печати) от 2 марта 2006 г."_s, u"Товар: Чайник"_s, u"K-1"_s, u"W-2"_s, u"L-3"_s,
          u"Итого: 700,50 руб."_s, u"Семьсот рублей 50 копеек"_s, u"Телефон покупателя: 1234567"_s})
        QVERIFY2(text.contains(e), qPrintable(e + u" not in: "_s + text));

    // Still printable after the preview; typing the next buyer's surname starts the next
    // purchase.
    QVERIFY(env.print()->isEnabled());
    env.f.purchaseBox(0)->setFocus();
    // A single letter in the first box is enough to end the time in which the recorded purchase
    // can be printed.
    typeText(env.f.purchaseBox(0), u"С"_s);
    QVERIFY(!env.print()->isEnabled());
    QVERIFY(!env.pressCtrlP().shown);

    // "Новая покупка" from the menu starts one too.
    env.f.purchaseBox(0)->clear();
    // The same serial numbers again: the clerk says yes to selling each once more.
    for (int serial = 0; serial < 3; ++serial)
        env.f.messages().setNextAnswer(true);
    env.recordPurchase();
    QVERIFY(env.print()->isEnabled());
    env.f.newPurchase();
    QVERIFY(!env.print()->isEnabled());
}

void TestPrintWindow::settingsReachTheReceipt()
{
    SKIP_WITHOUT_PDF_TEXT();
    PrintEnv env;
    QVERIFY(env.start());
    // The callback runs inside the trigger() call below, and by the time that returns the new
    // settings are in force for the next receipt.
    const ModalWatch watch = ModalWatch::forDialog<SettingsDialog>([](SettingsDialog* dlg) {
        auto* name = dlg->findChild<QLineEdit*>(u"ShopName"_s);
        // The shop's name is already filled in, so it is selected for the typing to replace it.
        // The seller's box starts empty and needs no such step.
        name->selectAll();
        typeText(name, u"ИП Иванов"_s);
        // Index 2 is the 80 mm roll, which the width check further down confirms.
        dlg->findChild<QComboBox*>(u"ReceiptPaper"_s)->setCurrentIndex(2);
        typeText(dlg->findChild<QLineEdit*>(u"ReceiptSeller"_s), u"Сидорова"_s);
        QTest::keyClick(name, Qt::Key_Return);
        return true;
    });
    env.f.trigger(u"FileSettings"_s);
    QVERIFY(!watch.waiting());
    QVERIFY(env.f.openCard(u"00000005.dat"_s));
    env.f.showPurchase(0);
    const Preview preview = env.pressCtrlP();
    QVERIFY(preview.shown);
    QCOMPARE(preview.paper, QPageSize::Custom);
    // The roll's piece as long as the receipt, in the preview as on paper.
    QVERIFY2(qAbs(preview.paperMm.width() - 80) < 0.5 && preview.paperMm.height() > 60 &&
                 preview.paperMm.height() < 160,
             qPrintable(u"%1 x %2"_s.arg(preview.paperMm.width()).arg(preview.paperMm.height())));
    QVERIFY(!preview.text.isEmpty());
    // Tests the start of the page, so the new shop name must have replaced the old one and not
    // merely been added somewhere.
    QVERIFY2(preview.text[0].startsWith(u"ИП Иванов Адрес: г. Тверь"_s), qPrintable(preview.text[0]));
    // The leading "г." is the end of the date in the title, which fixes the seller's place between
    // the title and the buyer.
    QVERIFY2(preview.text[0].contains(u"г. Продавец: Сидорова Покупатель: Петров"_s), qPrintable(preview.text[0]));
}

void TestPrintWindow::previewSavesPdf()
{
    SKIP_WITHOUT_PDF_TEXT();
    PrintEnv env;
    QVERIFY(env.start());
    QVERIFY(env.f.openCard(u"00000005.dat"_s));
    env.f.showPurchase(0);
    // The clerk names the file without ".pdf"; the program adds it.
    const QString chosen = env.pdfDir.filePath(u"чек Петрова"_s);
    QString offered;
    bool saveButton = false;
    const Preview preview = env.pressCtrlP([&](QPrintPreviewDialog* dlg) {
        auto* save = dlg->findChild<QAction*>(u"ReceiptSavePdf"_s);
        // The outcome is kept in a variable and checked after the preview has closed: QVERIFY in a
        // lambda would leave only the lambda, and the test would run on.
        saveButton = save && save->text() == u"Сохранить в PDF…"_s && save->isEnabled();
        if (!saveButton)
            return;
        const ModalWatch files = ModalWatch::forDialog<QFileDialog>([&](QFileDialog* dlg) {
            // This is the object name of the name box in Qt's own file dialog. While it is not
            // found, the watch goes on waiting.
            auto* name = dlg->findChild<QLineEdit*>(u"fileNameEdit"_s);
            if (!name)
                return false;
            // The suggested name has to be read before the next line overwrites it.
            offered = name->text();
            name->setText(chosen);
            QTest::keyClick(name, Qt::Key_Return);
            return true;
        });
        save->trigger();
    });
    QVERIFY(preview.shown);
    QVERIFY(saveButton);
    // The receipt has no number at this point, so the suggestion is made from the purchase's date.
    // A receipt that already has one is offered under its number, as
    // reprintAfterADeletionKeepsItsNumber() shows.
    QCOMPARE(offered, u"Товарный чек от 15.06.2005.pdf"_s);
    const QStringList pages = pdfPages(chosen + u".pdf"_s);
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages[0].contains(u"Товарный чек № 1 от 15 июня 2005 г."_s));
    QVERIFY(pages[0].contains(u"KR-9"_s));
    // The file is the preview with the number the receipt was given as it was saved.
    QCOMPARE(pages, numbered(preview.text, 1));
    QVERIFY(env.f.messages().shown.isEmpty());
}

void TestPrintWindow::previewFromTheKeyboard()
{
    SKIP_WITHOUT_PDF_TEXT();
    PrintEnv env;
    const QString chosen = env.pdfDir.filePath(u"чек"_s);
    QString caption;
    QString offered;
    // Assigned before start(), which passes it on. It answers at once without opening a dialog and
    // records what the program asked for.
    env.chooseFile = [&](QWidget*, const QString& title, const QString& suggested) {
        caption = title;
        offered = suggested;
        return chosen; // NOLINT(performance-no-automatic-move): captured by reference, never movable
    };
    QVERIFY(env.start());
    QVERIFY(env.f.openCard(u"00000005.dat"_s));
    env.f.showPurchase(0);

    QPrintPreviewWidget::ZoomMode zoom = QPrintPreviewWidget::CustomZoom;
    QStringList reached;
    QStringList tips;
    QString confirmed;
    bool printAsked = false;
    const Preview preview = env.pressCtrlP([&](QPrintPreviewDialog* dlg) {
        zoom = dlg->findChild<QPrintPreviewWidget*>()->zoomMode();
        // Tab goes round every control of the dialog.
        for (int i = 0; i < 30; ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dlg, Qt::Key_Tab);
            // Collects the object names in the order they are first reached. Widgets without a
            // name share one empty entry.
            if (QWidget* w = QApplication::focusWidget(); w && !reached.contains(w->objectName()))
                reached.append(w->objectName());
        }
        for (const QString& name : {u"ReceiptPrintButton"_s, u"ReceiptSavePdfButton"_s})
            if (auto* b = dlg->findChild<QPushButton*>(name))
                tips.append(b->text() + u" | "_s + b->toolTip());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        // The confirmation is part of the preview, so its text is copied while the dialog is still
        // open.
        if (auto* label = dlg->findChild<QLabel*>(u"ReceiptPdfSaved"_s))
            confirmed = label->text();

        // Ctrl+P asks where to print; the clerk thinks better of it.
        const ModalWatch asked = ModalWatch::forDialog<QDialog>([&](QDialog* d) {
            // The preview is a QDialog as well and matches this watch; it has to be passed over,
            // or it would be rejected in place of the print dialog.
            if (d == dlg)
                return false;
            printAsked = true;
            d->reject();
            return true;
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    });
    QVERIFY(preview.shown);
    QCOMPARE(zoom, QPrintPreviewWidget::FitToWidth);
    QVERIFY2(reached.contains(u"ReceiptPrintButton"_s), qPrintable(reached.join(u',')));
    QVERIFY2(reached.contains(u"ReceiptSavePdfButton"_s), qPrintable(reached.join(u',')));
    QCOMPARE(tips,
             (QStringList {u"Печать… | Напечатать чек (Ctrl+P)"_s,
                           u"Сохранить в PDF… | Сохранить чек в файл PDF (Ctrl+S)"_s}));
    QCOMPARE(caption, u"Сохранить в PDF…"_s);
    QCOMPARE(QFileInfo(offered).fileName(), u"Товарный чек от 15.06.2005.pdf"_s);
    QCOMPARE(QFileInfo(offered).absolutePath(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QCOMPARE(confirmed, u"Чек сохранён: "_s + QDir::toNativeSeparators(chosen + u".pdf"_s));
    const QStringList pages = pdfPages(chosen + u".pdf"_s);
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages[0].contains(u"Товарный чек № 1 от 15 июня 2005 г."_s));
    QCOMPARE(pages, numbered(preview.text, 1));
    QVERIFY(printAsked);
    QVERIFY(env.f.messages().shown.isEmpty());
}

void TestPrintWindow::pdfIntoReadOnlyFolderIsTold()
{
#ifdef Q_OS_WIN
    QSKIP("a folder's read-only flag does not stop writes into it on Windows");
#endif
    PrintEnv env;
    QVERIFY(env.start());
    QVERIFY(env.f.openCard(u"00000005.dat"_s));
    env.f.showPurchase(0);
    const QString folder = env.pdfDir.filePath(u"ro"_s);
    QVERIFY(QDir().mkdir(folder));
    const QByteArray native = QFile::encodeName(folder);
    // 0555 allows listing and entering the folder but not creating files in it. This holds for an
    // ordinary user; root is not bound by the mode. It is put back before the checks, because a
    // failing check leaves the function at once.
    QVERIFY(::chmod(native.constData(), 0555) == 0);
    const Preview preview = env.pressCtrlP([&](QPrintPreviewDialog* dlg) {
        const ModalWatch files = ModalWatch::forDialog<QFileDialog>([&](QFileDialog* dlg) {
            auto* name = dlg->findChild<QLineEdit*>(u"fileNameEdit"_s);
            if (!name)
                return false;
            name->setText(folder + u"/чек.pdf"_s);
            QTest::keyClick(name, Qt::Key_Return);
            return true;
        });
        if (auto* save = dlg->findChild<QAction*>(u"ReceiptSavePdf"_s))
            save->trigger();
    });
    ::chmod(native.constData(), 0755);
    QVERIFY(preview.shown);
    QCOMPARE(env.f.messages().texts(), QStringList {u"Файл \"чек.pdf\" защищён от записи."_s});
    // The refused save must not leave an empty or half-written file behind.
    QVERIFY(QDir(folder).isEmpty());
}

void TestPrintWindow::failedPurchaseIsNotPrintable()
{
    PrintEnv env;
    QVERIFY(env.start());
    const QByteArray path = QFile::encodeName(env.f.cardPath(u"00000005.dat"_s));
    // A read-only card makes recording fail after the panel has been filled in correctly, so the
    // one message expected below comes from the write.
    QVERIFY(::chmod(path.constData(), 0444) == 0);
    env.recordPurchase();
    ::chmod(path.constData(), 0644);
    QCOMPARE(env.f.messages().shown.size(), 1);
    // Printing depends on a purchase having reached the card, not on what was typed into the
    // panel.
    QVERIFY(!env.print()->isEnabled());
}

void TestPrintWindow::vanishedCardIsTold()
{
    PrintEnv env;
    QVERIFY(env.start());
    QVERIFY(env.f.openCard(u"00000005.dat"_s));
    env.f.showPurchase(0);
    // Removed after the window has shown the purchase: Ctrl+P goes back to the file and reports it
    // missing instead of printing what is still on the screen.
    QVERIFY(QFile::remove(env.f.cardPath(u"00000005.dat"_s)));
    QVERIFY(!env.pressCtrlP().shown);
    QCOMPARE(env.f.messages().texts(), QStringList {u"Файл \"00000005.dat\" не найден."_s});
}

void TestPrintWindow::reprintAfterADeletionKeepsItsNumber()
{
    SKIP_WITHOUT_PDF_TEXT();
    PrintEnv env;
    QStringList offered;
    env.chooseFile = [&](QWidget*, const QString&, const QString& suggested) {
        offered.append(QFileInfo(suggested).fileName());
        // The list has just grown by one, so its size numbers the files: the first save goes to
        // "чек 1.pdf", the second to "чек 2.pdf".
        return env.pdfDir.filePath(u"чек %1.pdf"_s.arg(offered.size()));
    };
    QVERIFY(env.start());
    QString count;
    QCOMPARE(env.receiptsToday(&count), QStringList());
    // For the program, today is 2 March 2006, the same date a purchase recorded in these tests
    // gets, so the results do not depend on the day of the run.
    QCOMPARE(count, u"За 2 марта 2006 чеков не было."_s);
    QVERIFY(env.f.openCard(u"00000005.dat"_s));
    // The iron's receipt first, then the television's: numbers go in the order of printing.
    env.f.showPurchase(1);
    QVERIFY(env.printToPdf().shown);
    env.f.showPurchase(0);
    QVERIFY(env.printToPdf().shown);
    QCOMPARE(offered, (QStringList {u"Товарный чек от 03.01.2006.pdf"_s, u"Товарный чек от 15.06.2005.pdf"_s}));
    const QStringList iron = pdfPages(env.pdfDir.filePath(u"чек 1.pdf"_s));
    QCOMPARE(iron.size(), 1);
    QVERIFY2(iron[0].contains(u"Товарный чек № 1 от 3 января 2006 г."_s), qPrintable(iron[0]));
    const QStringList tv = pdfPages(env.pdfDir.filePath(u"чек 2.pdf"_s));
    QCOMPARE(tv.size(), 1);
    QVERIFY2(tv[0].contains(u"Товарный чек № 2 от 15 июня 2005 г."_s), qPrintable(tv[0]));

    // The television is deleted; the iron moves up to the card's first place.
    env.f.purchaseList()->setCurrentRow(0);
    env.f.purchaseList()->setFocus();
    // The answer is queued first because the question is asked while the Delete key click is still
    // being handled.
    env.f.messages().setNextAnswer(true);
    QTest::keyClick(env.f.purchaseList(), Qt::Key_Delete);
    QCOMPARE(env.f.purchaseList()->count(), 1);

    // Its reprint shows its own number from the preview on, and takes none.
    env.f.showPurchase(0);
    // The purchase stood at place 1 when it was given number 1 and stands at place 0 now. A number
    // looked up by place would be the television's, or none.
    const Preview reprint = env.printToPdf();
    QVERIFY(reprint.shown);
    QCOMPARE(reprint.text.size(), 1);
    QVERIFY2(reprint.text[0].contains(u"Товарный чек № 1 от 3 января 2006 г."_s), qPrintable(reprint.text[0]));
    QCOMPARE(offered.last(), u"Товарный чек 1.pdf"_s);
    QCOMPARE(pdfPages(env.pdfDir.filePath(u"чек 3.pdf"_s)), iron);

    // A purchase recorded now gets the next number.
    env.f.newPurchase();
    env.recordPurchase();
    QVERIFY(env.printToPdf().shown);
    const QStringList kettle = pdfPages(env.pdfDir.filePath(u"чек 4.pdf"_s));
    QCOMPARE(kettle.size(), 1);
    QVERIFY2(kettle[0].contains(u"Товарный чек № 3 от 2 марта 2006 г."_s), qPrintable(kettle[0]));

    // Four files were saved but three numbers taken, as the reprint adds no entry.
    const ReceiptJournal::Read journal = ReceiptJournal(env.journalPath()).read();
    QCOMPARE(journal.entries.size(), size_t(3));
    QCOMPARE(journal.skipped, 0);
    // The list goes by the day of printing, not of purchase: goods bought in 2005 and in January
    // 2006 are here because their receipts were printed today.
    QCOMPARE(env.receiptsToday(&count),
             (QStringList {u"1 | Петров Иван Сергеевич | Утюг | 990,50"_s,
                           u"2 | Петров Иван Сергеевич | Телевизор | 2 500,00"_s,
                           u"3 | Петров Иван Сергеевич | Чайник | 700,50"_s}));
    QCOMPARE(count, u"Чеков за 2 марта 2006: 3"_s);

    // A line damaged by hand is passed over and told.
    QFile edited(env.journalPath());
    QVERIFY(edited.open(QIODevice::Append));
    // A line of just a number and a word, which cannot be read as an entry. It must not hide the
    // three good ones.
    QVERIFY(edited.write("4\tвчера\n") > 0);
    edited.close();
    QString skipped;
    QCOMPARE(env.receiptsToday(&count, &skipped).size(), 3);
    QCOMPARE(skipped, u"Строк журнала, которые не удалось прочитать: 1"_s);
    QVERIFY(env.f.messages().shown.size() == 1); // the deletion's question alone
}

void TestPrintWindow::journalRefusingANumberIsTold()
{
    PrintEnv env;
    QString offered;
    env.chooseFile = [&](QWidget*, const QString&, const QString& suggested) {
        offered = suggested;
        return env.pdfDir.filePath(u"чек.pdf"_s);
    };
    QVERIFY(env.start());
    QFile journal(env.journalPath());
    // An empty journal is created first, since the read-only mode needs a file to apply to; a
    // missing journal could simply be created.
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.close();
    const QByteArray native = QFile::encodeName(env.journalPath());
    QVERIFY(::chmod(native.constData(), 0444) == 0);
    QVERIFY(env.f.openCard(u"00000005.dat"_s));
    env.f.showPurchase(0);
    const Preview preview = env.printToPdf();
    ::chmod(native.constData(), 0644);
    QVERIFY(preview.shown);
    // The file is asked for before the number is, so the refusal comes after the clerk has already
    // chosen a name.
    QVERIFY(!offered.isEmpty());
    QCOMPARE(env.f.messages().texts(),
             QStringList {u"Файл \"Cheki.txt\" защищён от записи. Номер чека не выдан, чек не напечатан."_s});
    // A receipt without a number is not written at all.
    QVERIFY(!QFile::exists(env.pdfDir.filePath(u"чек.pdf"_s)));
    QCOMPARE(ReceiptJournal(env.journalPath()).read().entries.size(), size_t(0));
}

void TestPrintWindow::numberIsTakenOnlyWhenPrinted()
{
#ifdef Q_OS_WIN
    QSKIP("Windows' print dialog is the system's own: no Qt widget to drive, and it waits for a click");
#endif
    PrintEnv env;
    QVERIFY(env.start());
    QVERIFY(env.f.openCard(u"00000005.dat"_s));
    env.f.showPurchase(0);
    const QString pdf = env.pdfDir.filePath(u"printed.pdf"_s);
    QString printedTo;
    // The first round turns the print dialog down, the second accepts it. Both use one window and
    // one journal, so a number taken by the cancelled round would show as an entry too many and as
    // № 2 on the printed receipt.
    for (const bool print : {false, true}) {
        const Preview preview = env.pressCtrlP([&](QPrintPreviewDialog* dlg) {
            const ModalWatch asked = ModalWatch::forDialog<QPrintDialog>([&](QPrintDialog* d) {
                if (!print) {
                    d->reject();
                    return true;
                }
                // The printer the clerk chose: here a file, typed into the dialog's own box.
                auto* file = d->findChild<QLineEdit*>(u"filename"_s);
                if (!file)
                    return false;
                file->setText(pdf);
                d->accept();
                return true;
            });
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
            // The print dialog works on the preview's own printer, so the file chosen there can be
            // read from it once the key click has returned.
            if (print)
                printedTo = dlg->printer()->outputFileName();
        });
        QVERIFY(preview.shown);
        // Only what went to the printer has a number.
        QCOMPARE(ReceiptJournal(env.journalPath()).read().entries.size(), size_t(print ? 1 : 0));
    }
    QCOMPARE(printedTo, pdf);
    const QStringList pages = pdfPages(printedTo);
    QCOMPARE(pages.size(), 1);
    QVERIFY2(pages[0].contains(u"Товарный чек № 1 от 15 июня 2005 г."_s), qPrintable(pages[0]));
    QVERIFY(env.f.messages().shown.isEmpty());
}

QTEST_MAIN(TestPrintWindow)
#include "test_print_window.moc"

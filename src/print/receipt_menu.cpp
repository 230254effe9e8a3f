#include "receipt_menu.h"

#include "card_format.h"
#include "file_chooser.h"
#include "file_messages.h"
#include "receipt.h"
#include "receipt_document.h"
#include "receipt_texts.h"
#include "window_host.h"

#include <QAction>
#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>

namespace {

bool sameRecord(const Purchase& onDisk, const Purchase& written)
{
    return onDisk.day == written.day && onDisk.month == written.month && onDisk.year == written.year &&
        onDisk.goods == written.goods && onDisk.sum == CardFile::normaliseSumma(written.sum) &&
        onDisk.itemLines() == written.itemLines();
}

// The purchase's 1-based place in its card. A purchase just appended is the last one like
// it: another till may have appended more since.
int placeInCard(const PrintablePurchase& p, const CardData& card)
{
    if (p.number >= 0)
        return p.number + 1;
    for (size_t i = card.purchases.size(); i > 0; --i)
        if (sameRecord(card.purchases[i - 1], p.purchase))
            return static_cast<int>(i);
    return static_cast<int>(card.purchases.size());
}

QString text(const char16_t* t)
{
    return QString::fromUtf16(t);
}

void giveKey(QAction* action, const QKeySequence& key, const char16_t* tip)
{
    action->setShortcut(key);
    action->setToolTip(text(tip).arg(key.toString(QKeySequence::NativeText)));
}

// A button that does what `action` does, for a row below the preview: reached by Tab, and
// never folded away behind the toolbar's "more" arrow on a scaled screen.
QPushButton* buttonFor(QAction* action, const QString& label, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    button->setObjectName(name);
    button->setToolTip(action->toolTip());
    // Enter in the zoom or page box goes on doing what it did, not printing.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}

// The preview opens at the page's width, the receipt readable without zooming.
void fitToWidth(QPrintPreviewDialog& dlg, QToolBar& bar)
{
    if (auto* widget = dlg.findChild<QPrintPreviewWidget*>())
        widget->setZoomMode(QPrintPreviewWidget::FitToWidth);
    // The toolbar's first button is the dialog's own "fit width"; checked, it tells the truth.
    if (QAction* fit = bar.actions().value(0); fit && fit->isCheckable())
        fit->setChecked(true);
}

// The preview's own button saves the receipt as a PDF file, laid out as on the printer;
// the saved file's path is shown below the preview. Printing and saving have their keys and
// buttons of their own.
void addSavePdf(QPrintPreviewDialog& dlg,
                const Receipt& receipt,
                ReceiptPaper paper,
                const QString& number,
                const Services& services,
                const FileChooser& chooseFile)
{
    auto* bar = dlg.findChild<QToolBar*>();
    auto* layout = qobject_cast<QBoxLayout*>(dlg.layout());
    if (!bar || !layout)
        return;
    fitToWidth(dlg, *bar);
    // The dialog's own print button is the last on its toolbar.
    QAction* print = bar->actions().isEmpty() ? nullptr : bar->actions().constLast();
    if (print && print->isSeparator())
        print = nullptr;
    bar->addSeparator();
    QAction* save = bar->addAction(text(ReceiptTexts::kSavePdf));
    save->setObjectName(QStringLiteral("ReceiptSavePdf"));
    giveKey(save, QKeySequence(Qt::CTRL | Qt::Key_S), ReceiptTexts::kSavePdfTip);
    dlg.addAction(save);

    auto* row = new QHBoxLayout;
    const int margin = dlg.style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    row->setContentsMargins(margin, margin, margin, margin);
    auto* saved = new QLabel(&dlg);
    saved->setObjectName(QStringLiteral("ReceiptPdfSaved"));
    saved->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(saved, 1);
    if (print) {
        print->setObjectName(QStringLiteral("ReceiptPrint"));
        giveKey(print, QKeySequence(Qt::CTRL | Qt::Key_P), ReceiptTexts::kPrintTip);
        dlg.addAction(print);
        row->addWidget(buttonFor(print, text(ReceiptTexts::kPrint), QStringLiteral("ReceiptPrintButton"), &dlg));
    }
    row->addWidget(buttonFor(save, text(ReceiptTexts::kSavePdf), QStringLiteral("ReceiptSavePdfButton"), &dlg));
    layout->addLayout(row);

    QObject::connect(save, &QAction::triggered, &dlg, [&dlg, &receipt, paper, number, services, chooseFile, saved] {
        QString path = chooseFile(&dlg, text(ReceiptTexts::kSavePdf),
                                  FileChoosers::inDocuments(text(ReceiptTexts::kPdfFileName).arg(number)));
        if (path.isEmpty())
            return;
        saved->clear();
        if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            path += QStringLiteral(".pdf");
        const QString name = QFileInfo(path).fileName();
        // The PDF writer says nothing when it cannot create the file, so ask first.
        if (SafeFile::isWriteProtected(path)) {
            services.messages.error(&dlg, FileMessages::saveFailed(name, FileError::WriteProtected));
            return;
        }
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(path);
        pdf.setPageLayout(dlg.printer()->pageLayout());
        ReceiptDocument::print(receipt, paper, pdf);
        if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
            services.messages.error(&dlg, FileMessages::saveFailed(name, FileError::Other));
            return;
        }
        saved->setText(text(ReceiptTexts::kPdfSaved).arg(QDir::toNativeSeparators(path)));
    });
}

void previewReceipt(
    WindowHost& host, Shop& shop, const AppSettings& settings, const Services& services, const FileChooser& chooseFile)
{
    const std::optional<PrintablePurchase> p = host.printablePurchase();
    if (!p)
        return;
    QWidget* window = host.widget();
    // The buyer as the card on disk names them, whatever is typed in the boxes.
    OpenCard opened;
    const StoreOutcome read = shop.cardStore().open(p->fileName, opened);
    if (!read.ok()) {
        services.messages.error(window, FileMessages::openFailed(p->fileName, read.fileError()));
        return;
    }
    const CardData& card = opened.data();
    const int place = placeInCard(*p, card);
    const Receipt receipt = ReceiptText::make(settings, card.card, p->fileName, place, p->purchase);
    const ReceiptPaper paper = settings.paper;

    QPrinter printer(QPrinter::HighResolution);
    ReceiptDocument::setUpPrinter(printer, paper);
    QPrintPreviewDialog dlg(&printer, window);
    dlg.setObjectName(QStringLiteral("ReceiptPreview"));
    dlg.setWindowTitle(text(ReceiptTexts::kPreviewTitle));
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [&receipt, paper](QPrinter* target) { ReceiptDocument::print(receipt, paper, *target); });
    addSavePdf(dlg, receipt, paper, ReceiptText::cardNumber(p->fileName) + u'-' + QString::number(place), services,
               chooseFile);
    dlg.exec();
}

[[maybe_unused]] void showPreview(WindowHost& host, Shop& shop, const AppSettings& settings, const Services& services)
{
    previewReceipt(host, shop, settings, services, ReceiptPrinting::choosePdf);
}

} // namespace

namespace ReceiptPrinting {

QString choosePdf(QWidget* parent, const QString& caption, const QString& suggested)
{
    return QFileDialog::getSaveFileName(parent, caption, suggested, text(ReceiptTexts::kPdfFilter));
}

} // namespace ReceiptPrinting

void installReceiptPrinting(
    WindowHost& host, Shop& shop, const AppSettings& settings, const Services& services, FileChooser chooseFile)
{
    auto* action = new QAction(QString::fromUtf16(ReceiptTexts::kMenuItem), host.widget());
    action->setObjectName(QStringLiteral("FilePrint"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    host.addMenuAction(MenuGroup::FileOutput, action);

    const auto update = [&host, action] { action->setEnabled(host.printablePurchase().has_value()); };
    update();
    host.onPrintablePurchaseChanged(action, update);
    QObject::connect(action, &QAction::triggered, host.widget(), [&host, &shop, &settings, services, chooseFile] {
        previewReceipt(host, shop, settings, services, chooseFile);
    });
}

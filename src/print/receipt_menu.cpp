#include "receipt_menu.h"

#include "card_format.h"
#include "file_chooser.h"
#include "file_messages.h"
#include "receipt.h"
#include "receipt_document.h"
#include "receipt_texts.h"
#include "window_host.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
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

// The preview's own button saves the receipt as a PDF file, laid out as on the printer.
void addSavePdf(QPrintPreviewDialog& dlg,
                const Receipt& receipt,
                ReceiptPaper paper,
                const QString& number,
                const Services& services)
{
    auto* bar = dlg.findChild<QToolBar*>();
    if (!bar)
        return;
    bar->addSeparator();
    QAction* save = bar->addAction(QString::fromUtf16(ReceiptTexts::kSavePdf));
    save->setObjectName(QStringLiteral("ReceiptSavePdf"));
    QObject::connect(save, &QAction::triggered, &dlg, [&dlg, &receipt, paper, number, services] {
        QString path = QFileDialog::getSaveFileName(
            &dlg, QString::fromUtf16(ReceiptTexts::kSavePdf),
            FileChoosers::inDocuments(QString::fromUtf16(ReceiptTexts::kPdfFileName).arg(number)),
            QString::fromUtf16(ReceiptTexts::kPdfFilter));
        if (path.isEmpty())
            return;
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
        if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0)
            services.messages.error(&dlg, FileMessages::saveFailed(name, FileError::Other));
    });
}

void showPreview(WindowHost& host, Shop& shop, const AppSettings& settings, const Services& services)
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
    dlg.setWindowTitle(QString::fromUtf16(ReceiptTexts::kPreviewTitle));
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [&receipt, paper](QPrinter* target) { ReceiptDocument::print(receipt, paper, *target); });
    addSavePdf(dlg, receipt, paper, ReceiptText::cardNumber(p->fileName) + u'-' + QString::number(place), services);
    dlg.exec();
}

} // namespace

void installReceiptPrinting(WindowHost& host, Shop& shop, const AppSettings& settings, const Services& services)
{
    auto* action = new QAction(QString::fromUtf16(ReceiptTexts::kMenuItem), host.widget());
    action->setObjectName(QStringLiteral("FilePrint"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    host.addMenuAction(MenuGroup::FileOutput, action);

    const auto update = [&host, action] { action->setEnabled(host.printablePurchase().has_value()); };
    update();
    host.onPrintablePurchaseChanged(action, update);
    QObject::connect(action, &QAction::triggered, host.widget(),
                     [&host, &shop, &settings, services] { showPreview(host, shop, settings, services); });
}

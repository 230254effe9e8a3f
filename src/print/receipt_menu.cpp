/*
 * Adds the print command to the window's menu and runs the receipt preview from it. previewReceipt
 * opens the card from disk, finds the purchase in it, looks up a receipt number already given,
 * builds the receipt and shows the preview. A receipt without a number gets one from the journal
 * when the clerk prints or saves it, through beforeOutput, which renews the title that the print
 * callback then lays out. Looking at the preview alone takes no number.
 */
#include "receipt_menu.h"

#include "card_format.h"
#include "file_messages.h"
#include "print_preview.h"
#include "printable_card.h"
#include "receipt.h"
#include "receipt_document.h"
#include "receipt_numbers.h"
#include "receipt_texts.h"
#include "window_host.h"

#include <QAction>
#include <QPrinter>
#include <QSysInfo>
#include <QWidget>

namespace {

// The arguments cannot be swapped: only the second one's sum goes through normaliseSumma before
// the comparison.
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
    // number counts from 0, so 4 gives place 5; a negative one means the place has to be searched
    // for.
    if (p.number >= 0)
        return p.number + 1;
    for (size_t i = card.purchases.size(); i > 0; --i)
        if (sameRecord(card.purchases[i - 1], p.purchase))
            return static_cast<int>(i);
    // With no match the last place is returned, 0 for an empty card, so the caller has to check
    // the record there.
    return static_cast<int>(card.purchases.size());
}

void previewReceipt(
    WindowHost& host, Shop& shop, const AppSettings& settings, const Services& services, const FileChooser& chooseFile)
{
    const std::optional<PrintableCard> printable = openPrintableCard(host, shop, services);
    if (!printable)
        return;
    const PrintablePurchase* p = &printable->purchase;
    QWidget* window = host.widget();
    const CardData& card = printable->card.data();
    const int place = placeInCard(*p, card);
    // The receipt keeps the number it was first printed with, wherever its purchase has
    // moved in the card since.
    const bool inCard = place >= 1 && static_cast<size_t>(place) <= card.purchases.size() &&
        sameRecord(card.purchases[static_cast<size_t>(place - 1)], p->purchase);
    // When the purchase is not at that place in the card, the sale is identified from the purchase
    // alone.
    const ReceiptSale sale =
        inCard ? ReceiptNumbers::saleAt(card, static_cast<size_t>(place - 1)) : ReceiptNumbers::saleOf(p->purchase);
    const ReceiptJournal journal(ReceiptNumbers::journalPath(shop.bazaDir()));
    const ReceiptJournal::Read known = journal.read();
    const std::optional<qint64> given = ReceiptNumbers::find(known, p->fileName, sale);
    // A return names the sale it undoes, by that sale's receipt when it had one.
    std::optional<ReceiptText::ReturnedSale> returned;
    if (const std::optional<size_t> sold = ReceiptText::returnedSaleIndex(card.purchases, place, p->purchase)) {
        const std::optional<qint64> saleNumber =
            ReceiptNumbers::find(known, p->fileName, ReceiptNumbers::saleAt(card, *sold));
        returned = ReceiptText::ReturnedSale {card.purchases[*sold], saleNumber.value_or(0)};
    }
    Receipt receipt = ReceiptText::make(settings, card.card, given.value_or(0), p->purchase, returned);
    bool numbered = given.has_value();
    const ReceiptPaper paper = settings.paper;
    const Purchase purchase = p->purchase;
    const QString fileName = p->fileName;

    QPrinter printer(QPrinter::HighResolution);
    ReceiptDocument::setUpPrinter(printer, paper);
    // The callbacks hold references to locals of this function, which works because exec returns
    // only once the dialog has closed. print reads receipt at each call, so a title changed in
    // beforeOutput shows in the refreshed preview and in the output.
    const PrintPreview::Document document {
        .objectName = QStringLiteral("ReceiptPreview"),
        .namePrefix = QStringLiteral("Receipt"),
        .title = QString::fromUtf16(ReceiptTexts::kPreviewTitle),
        .pdfFileName = given ? QString::fromUtf16(ReceiptTexts::kPdfFileName).arg(*given)
                             : QString::fromUtf16(ReceiptTexts::kPdfFileNameUnnumbered).arg(sale.date),
        .printTip = QString::fromUtf16(ReceiptTexts::kPrintTip),
        .saveTip = QString::fromUtf16(ReceiptTexts::kSavePdfTip),
        .savedText = QString::fromUtf16(ReceiptTexts::kPdfSaved),
        .print = [&receipt, paper](QPrinter& target) { ReceiptDocument::print(receipt, paper, target); },
        .chooseFile = chooseFile,
        .beforeOutput =
            [&](QWidget* dialog) {
                // One number serves the whole preview: saving a PDF and then printing takes no
                // second one.
                if (numbered)
                    return true;
                const ReceiptJournal::Taken taken =
                    journal.take(fileName, sale, QSysInfo::machineHostName(),
                                 QDateTime(services.clock.today(), QTime::currentTime()));
                if (taken.error != FileError::None) {
                    services.messages.error(
                        dialog,
                        FileMessages::saveFailed(QString::fromUtf16(ReceiptJournal::kFileName), taken.error) +
                            QString::fromUtf16(ReceiptTexts::kNoNumber));
                    // The receipt is still unnumbered and the dialog stays open, so the next
                    // attempt asks the journal again.
                    return false;
                }
                // The number appears only in the title, so the rest of the receipt needs no
                // rebuilding.
                receipt.title = ReceiptText::title(taken.entry.number, purchase, returned);
                numbered = true;
                return true;
            },
    };
    PrintPreview::exec(printer, window, document, services);
}

} // namespace

namespace ReceiptPrinting {

QString choosePdf(QWidget* parent, const QString& caption, const QString& suggested)
{
    return PrintPreview::choosePdf(parent, caption, suggested);
}

} // namespace ReceiptPrinting

void installReceiptPrinting(
    WindowHost& host, Shop& shop, const AppSettings& settings, const Services& services, const FileChooser& chooseFile)
{
    auto* action = new QAction(QString::fromUtf16(ReceiptTexts::kMenuItem), host.widget());
    action->setObjectName(QStringLiteral("FilePrint"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    host.addMenuAction(MenuGroup::FileOutput, action);

    const auto update = [&host, action] { action->setEnabled(host.printablePurchase().has_value()); };
    // Sets the first state by hand; later changes arrive through the callback.
    update();
    host.onPrintablePurchaseChanged(action, update);
    // settings is held by reference and read at each trigger, so a changed paper setting applies
    // to the next preview; host, shop and settings have to outlive the connection.
    QObject::connect(action, &QAction::triggered, host.widget(), [&host, &shop, &settings, services, chooseFile] {
        previewReceipt(host, shop, settings, services, chooseFile);
    });
}

/*
 * Puts warranty card printing into the menu and carries it out. The action is enabled only while
 * the host has a printable purchase. A trigger opens the card, builds its text, sets the printer
 * up for the paper and runs a preview that draws through a callback. Host, shop and settings are
 * held by reference: they must outlive the action's connection, and a trigger uses the settings as
 * they are at that moment.
 */
#include "warranty_card_menu.h"

#include "print_preview.h"
#include "printable_card.h"
#include "purchase_date.h"
#include "receipt.h"
#include "warranty_card.h"
#include "warranty_card_document.h"
#include "warranty_card_texts.h"
#include "warranty_file.h"
#include "window_host.h"

#include <QAction>
#include <QDate>
#include <QPrinter>
#include <QWidget>

namespace {

void showPreview(WindowHost& host, Shop& shop, const AppSettings& settings, const Services& services)
{
    const std::optional<PrintableCard> printable = openPrintableCard(host, shop, services);
    // Without a printable card there is nothing to show, and no preview opens.
    if (!printable)
        return;
    // p and opened refer into printable, so it has to stay alive for as long as they are used.
    const PrintablePurchase* p = &printable->purchase;
    const OpenCard& opened = printable->card;
    QWidget* window = host.widget();
    // Conditions cleared in the settings are not written down, so the next run prints the
    // default: this one too.
    const QString conditions = settings.warrantyConditions.trimmed().isEmpty() ? AppSettings().warrantyConditions
                                                                               : settings.warrantyConditions;
    // The terms are read from the file for each preview, so periods saved since the last one
    // count. The card's purchases and this one's number let make add repair days.
    const WarrantyCard card =
        WarrantyCardText::make(ReceiptText::shopLines(settings), conditions, opened.data().card, p->purchase,
                               WarrantyFile::load(services.programDir), opened.data().purchases, p->number);
    // Converted once, so that the printer set-up and the drawing callback work with the same
    // paper.
    const ReceiptPaper paper = WarrantyCardDocument::paperFor(settings.paper);

    QPrinter printer(QPrinter::HighResolution);
    WarrantyCardDocument::setUpPrinter(printer, paper);
    const QDate sold = PurchaseDate::date(p->purchase.day, p->purchase.month, p->purchase.year);
    // Goes into the PDF's name: card number 125 sold on 15.06.2025 gives "125 15.06.2025", and
    // just "125" when the date cannot be read.
    const QString number = ReceiptText::cardNumber(p->fileName) +
        (sold.isValid() ? u' ' + sold.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    // The print callback holds card by reference, so it must not be called after this function
    // returns.
    const PrintPreview::Document document {
        .objectName = QStringLiteral("WarrantyCardPreview"),
        .namePrefix = QStringLiteral("WarrantyCard"),
        .title = QString::fromUtf16(WarrantyCardTexts::kPreviewTitle),
        .pdfFileName = QString::fromUtf16(WarrantyCardTexts::kPdfFileName).arg(number),
        .printTip = QString::fromUtf16(WarrantyCardTexts::kPrintTip),
        .saveTip = QString::fromUtf16(WarrantyCardTexts::kSavePdfTip),
        .savedText = QString::fromUtf16(WarrantyCardTexts::kPdfSaved),
        .print = [&card, paper](QPrinter& target) { WarrantyCardDocument::print(card, paper, target); },
        .chooseFile = {},
        .beforeOutput = {},
    };
    PrintPreview::exec(printer, window, document, services);
}

} // namespace

void installWarrantyCardPrinting(WindowHost& host, Shop& shop, const AppSettings& settings, const Services& services)
{
    auto* action = new QAction(QString::fromUtf16(WarrantyCardTexts::kMenuItem), host.widget());
    action->setObjectName(QStringLiteral("FileWarrantyCard"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    host.addMenuAction(MenuGroup::FileOutput, action);

    const auto update = [&host, action] { action->setEnabled(host.printablePurchase().has_value()); };
    // Sets the state the action starts in; after that the host runs update when the printable
    // purchase changes.
    update();
    host.onPrintablePurchaseChanged(action, update);
    QObject::connect(action, &QAction::triggered, host.widget(),
                     [&host, &shop, &settings, services] { showPreview(host, shop, settings, services); });
}

#include "receipt_menu.h"

#include "card_file.h"
#include "file_messages.h"
#include "frm_forma.h"
#include "receipt.h"
#include "receipt_document.h"
#include "receipt_texts.h"

#include <QAction>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

bool sameRecord(const TovarCls& onDisk, const TovarCls& written)
{
    return onDisk.Day == written.Day && onDisk.Mesac == written.Mesac && onDisk.God == written.God &&
        onDisk.Tovar == written.Tovar && onDisk.Summa == CardFile::normaliseSumma(written.Summa) &&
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

void showPreview(frmForma& window, Declare& declare, const AppSettings& settings, const Services& services)
{
    const std::optional<PrintablePurchase> p = window.printablePurchase();
    if (!p)
        return;
    // The buyer as the card on disk names them, whatever is typed in the boxes.
    OpenCard opened;
    const StoreOutcome read = declare.cardStore().open(p->fileName, opened);
    if (!read.ok()) {
        services.messages.error(&window, FileMessages::openFailed(p->fileName, read.fileError()));
        return;
    }
    const CardData& card = opened.data();
    const Receipt receipt = ReceiptText::make(settings, card.card, p->fileName, placeInCard(*p, card), p->purchase);
    const ReceiptPaper paper = settings.paper;

    QPrinter printer(QPrinter::HighResolution);
    ReceiptDocument::setUpPrinter(printer, paper);
    QPrintPreviewDialog dlg(&printer, &window);
    dlg.setObjectName(QStringLiteral("ReceiptPreview"));
    dlg.setWindowTitle(QString::fromUtf16(ReceiptTexts::kPreviewTitle));
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [&receipt, paper](QPrinter* target) { ReceiptDocument::print(receipt, paper, *target); });
    dlg.exec();
}

} // namespace

void installReceiptPrinting(frmForma& window, Declare& declare, const AppSettings& settings, const Services& services)
{
    auto* exit = window.findChild<QAction*>(QStringLiteral("FileExit"));
    auto* menu = window.findChild<QMenu*>(QStringLiteral("File"));
    if (!exit || !menu)
        return;
    auto* action = new QAction(QString::fromUtf16(ReceiptTexts::kMenuItem), &window);
    action->setObjectName(QStringLiteral("FilePrint"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    menu->insertAction(exit, action);
    // The shortcut belongs to the window, so it works whichever box has the focus.
    window.addAction(action);

    const auto update = [&window, action] { action->setEnabled(window.printablePurchase().has_value()); };
    update();
    QObject::connect(&window, &frmForma::printablePurchaseChanged, action, update);
    QObject::connect(action, &QAction::triggered, &window,
                     [&window, &declare, &settings, services] { showPreview(window, declare, settings, services); });
}

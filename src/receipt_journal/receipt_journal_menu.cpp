/*
 * Puts the command for today's receipts into the File menu and runs it. Each trigger reads the
 * journal afresh, keeps the entries whose time falls on the clock's today and shows them in a
 * modal dialog. A journal that cannot be read ends the command with a message.
 */
#include "receipt_journal_menu.h"

#include "file_messages.h"
#include "receipt_journal_texts.h"
#include "receipt_numbers.h"
#include "receipts_today_dialog.h"
#include "window_host.h"

#include <QAction>

namespace {

void showToday(WindowHost& host, const Shop& shop, const Services& services)
{
    const ReceiptJournal::Read journal = ReceiptJournal(ReceiptNumbers::journalPath(shop.bazaDir())).read();
    if (journal.error != FileError::None) {
        services.messages.error(host.widget(),
                                FileMessages::openFailed(QString::fromUtf16(ReceiptJournal::kFileName), journal.error));
        return;
    }
    // Taken once, so that the filter and the dialog's heading agree even when midnight passes
    // meanwhile.
    const QDate today = services.clock.today();
    std::vector<ReceiptEntry> entries;
    for (const ReceiptEntry& e : journal.entries)
        if (e.time.date() == today)
            entries.push_back(e);
    // The buyers' names come from the index, whole only once the first reading is in.
    host.waitForFirstReading();
    // A card the index does not hold gives a blank name, and its receipt is still listed.
    const auto buyerOf = [&shop](const QString& card) {
        const int row = shop.buyers.findFile(card);
        return row >= 0 ? shop.buyers.row(row).fullName : QString();
    };
    ReceiptsTodayDialog dlg(entries, today, journal.skipped, buyerOf, host.widget());
    dlg.exec();
}

} // namespace

void installReceiptJournal(WindowHost& host, Shop& shop, const Services& services)
{
    auto* action = new QAction(QString::fromUtf16(ReceiptJournalTexts::kMenuItem), host.widget());
    action->setObjectName(QStringLiteral("FileReceiptsToday"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    host.addMenuAction(MenuGroup::FileOutput, action);
    // `services` is copied into the lambda; `host` and `shop` are held by reference and must
    // outlive the action.
    QObject::connect(action, &QAction::triggered, host.widget(),
                     [&host, &shop, services] { showToday(host, shop, services); });
}

/*
 * Builds the window that lists one day's receipts: a heading, a row for each entry in the order
 * given, a note on unreadable journal lines when there are some, and a Close button. The
 * constructor does all the work and copies what it shows into the widgets. The entries are not
 * filtered here: `day` only words the heading, so the caller must pass entries of that day.
 */
#include "receipts_today_dialog.h"

#include "money.h"
#include "receipt_journal_texts.h"
#include "user_texts.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using UserTexts::text;

} // namespace

ReceiptsTodayDialog::ReceiptsTodayDialog(const std::vector<ReceiptEntry>& entries,
                                         QDate day,
                                         int skipped,
                                         const std::function<QString(const QString&)>& buyerOf,
                                         QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ReceiptsToday"));
    setWindowTitle(text(ReceiptJournalTexts::kTitle));

    // The Russian locale is named outright, so the month does not follow the system's language.
    const QString dayText = QLocale(QLocale::Russian).toString(day, QStringLiteral("d MMMM yyyy"));
    auto* count = new QLabel(entries.empty() ? text(ReceiptJournalTexts::kNone).arg(dayText)
                                             : text(ReceiptJournalTexts::kCount).arg(dayText).arg(entries.size()),
                             this);
    count->setObjectName(QStringLiteral("ReceiptsTodayCount"));

    auto* list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("ReceiptsTodayList"));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHeaderLabels({text(ReceiptJournalTexts::kColumnNumber), text(ReceiptJournalTexts::kColumnTime),
                           text(ReceiptJournalTexts::kColumnTill), text(ReceiptJournalTexts::kColumnCard),
                           text(ReceiptJournalTexts::kColumnBuyer), text(ReceiptJournalTexts::kColumnDate),
                           text(ReceiptJournalTexts::kColumnGoods), text(ReceiptJournalTexts::kColumnSum)});
    for (const ReceiptEntry& e : entries) {
        // Given the list as its parent, the row is appended to it and owned by it.
        auto* row = new QTreeWidgetItem(list);
        row->setText(0, QString::number(e.number));
        row->setText(1, e.time.toString(QStringLiteral("HH:mm:ss")));
        row->setText(2, e.till);
        row->setText(3, e.card);
        row->setText(4, buyerOf(e.card));
        row->setText(5, e.sale.date);
        row->setText(6, e.sale.goods);
        // The entry holds the sum as text; it is parsed and written anew rather than shown as
        // stored.
        row->setText(7, Money::parse(e.sale.sum).toString(u' '));
        row->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(7, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Done once the rows are in, because the widths are measured from their contents.
    for (int c = 0; c < list->columnCount(); ++c)
        list->resizeColumnToContents(c);
    // Selects the last entry; an empty list has no row to select.
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(text(ReceiptJournalTexts::kClose));
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("ReceiptsTodayClose"));
    // Close has the reject role in a button box, so it arrives as rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(count);
    layout->addWidget(list, 1);
    if (skipped > 0) {
        auto* damaged = new QLabel(text(ReceiptJournalTexts::kSkipped).arg(skipped), this);
        damaged->setObjectName(QStringLiteral("ReceiptsTodaySkipped"));
        layout->addWidget(damaged);
    }
    layout->addWidget(buttons);
    // The header's length is the sum of the column widths, so the opening width follows the
    // contents.
    resize(list->header()->length() + 40, 400);
    list->setFocus();
}

/*
 * Edits warranty periods in a table with one row per goods name, plus a spin box for the default
 * period. The constructor fills the rows from the goods passed in and from the entries already in
 * the terms; after that the table items are the only working copy. Keys reach the table through an
 * event filter, which changes the row's stored months or its check mark and redraws the cell. On
 * saving, the terms are rebuilt from the rows and handed to m_save, and the dialog closes only if
 * that is unset or returns true.
 */
#include "terms_dialog.h"

#include "user_texts.h"
#include "warranty_texts.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <iterator>

namespace {

using UserTexts::text;

// The values are the table's column positions, so their order must match the headers in
// WarrantyTexts::kColumns.
enum Column { GoodsColumn, MonthsColumn, ComplexColumn };
// A row's own period, 0 for the default; the cell shows the default greyed.
constexpr int kMonthsRole = Qt::UserRole;

// Trimmed and lower-cased, so " Phone" and "phone" count as one name when rows are gathered. The
// key is only compared; the row shows the entry's own spelling.
QString keyOf(const QString& goods)
{
    return goods.trimmed().toLower();
}

} // namespace

TermsDialog::TermsDialog(const WarrantyTerms& terms, const QStringList& goods, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("WarrantyTermsDialog"));
    setWindowTitle(text(WarrantyTexts::kTitle));

    m_default = new QSpinBox(this);
    m_default->setObjectName(QStringLiteral("WarrantyDefault"));
    // The minimum is 1 because 0 in a row means "use the default", so the default itself has to be
    // a real period. The box must have its value before the first addRow, since showMonths reads
    // it.
    m_default->setRange(1, Warranty::kLongestMonths);
    m_default->setValue(terms.defaultMonths());
    auto* defaultLabel = new QLabel(text(WarrantyTexts::kDefaultMonths), this);
    defaultLabel->setBuddy(m_default);

    m_table = new QTableWidget(0, static_cast<int>(std::size(WarrantyTexts::kColumns)), this);
    m_table->setObjectName(QStringLiteral("WarrantyTable"));
    QStringList headers;
    for (const char16_t* h : WarrantyTexts::kColumns)
        headers << text(h);
    m_table->setHorizontalHeaderLabels(headers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then leaves the table for the default period instead of walking through the cells.
    m_table->setTabKeyNavigation(false);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setSectionResizeMode(GoodsColumn, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(MonthsColumn, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(ComplexColumn, QHeaderView::ResizeToContents);
    m_table->installEventFilter(this);

    QSet<QString> listed;
    for (const QString& name : goods) {
        const QString key = keyOf(name);
        if (key.isEmpty() || listed.contains(key))
            continue;
        listed.insert(key);
        addRow(terms.entryOf(name));
    }
    // Entries whose goods are not in the list get rows too. terms() builds its result from the
    // rows alone, so an entry without one would be lost on saving.
    for (const WarrantyTerms::Entry& e : terms.entries()) {
        if (!listed.contains(keyOf(e.goods)))
            addRow(e);
    }
    // Rows without a period of their own show the default as text, so they are redrawn whenever it
    // changes.
    connect(m_default, &QSpinBox::valueChanged, this, [this] {
        for (int row = 0; row < m_table->rowCount(); ++row)
            showMonths(row);
    });
    // Moving to another cell ends the number being typed, and the next digit starts a new one even
    // on the same row.
    connect(m_table, &QTableWidget::currentCellChanged, this, [this] { m_typedRow = -1; });

    auto* note = new QLabel(text(WarrantyTexts::kKeysNote), this);
    note->setObjectName(QStringLiteral("WarrantyKeysNote"));
    note->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(text(WarrantyTexts::kOk));
    ok->setObjectName(QStringLiteral("WarrantyOk"));
    ok->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(text(WarrantyTexts::kCancel));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("WarrantyCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TermsDialog::trySave);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(defaultLabel);
    top->addWidget(m_default);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(top);
    layout->addWidget(note);
    layout->addWidget(buttons);
    setTabOrder(m_table, m_default);

    resize(560, 440);
    // With a current row set, digits work at once; without one currentRow() is -1 and the filter
    // has no row to change.
    if (m_table->rowCount() > 0)
        m_table->setCurrentCell(0, MonthsColumn);
    m_table->setFocus(Qt::OtherFocusReason);
}

void TermsDialog::addRow(const WarrantyTerms::Entry& entry)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    auto* goods = new QTableWidgetItem(entry.goods.trimmed());
    goods->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    m_table->setItem(row, GoodsColumn, goods);
    auto* months = new QTableWidgetItem;
    months->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    months->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    months->setData(kMonthsRole, entry.months);
    m_table->setItem(row, MonthsColumn, months);
    auto* complex = new QTableWidgetItem;
    complex->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    complex->setCheckState(entry.complex ? Qt::Checked : Qt::Unchecked);
    m_table->setItem(row, ComplexColumn, complex);
    // Comes last because showMonths fetches the months item from the table and reads its stored
    // value.
    showMonths(row);
}

void TermsDialog::showMonths(int row)
{
    QTableWidgetItem* item = m_table->item(row, MonthsColumn);
    const int months = item->data(kMonthsRole).toInt();
    item->setText(QString::number(months > 0 ? months : m_default->value()));
    // The default greyed, so a period of its own stands out.
    item->setForeground(months > 0 ? palette().brush(QPalette::Text) : palette().brush(QPalette::PlaceholderText));
}

// Builds the period digit by digit. On a row holding 12, typing 2 and then 4 starts from 0 and
// gives 2, then 2 * 10 + 4 = 24. A digit that would take the number past kLongestMonths is dropped
// and the stored value stays.
void TermsDialog::typeDigit(int row, int digit)
{
    QTableWidgetItem* item = m_table->item(row, MonthsColumn);
    const int old = row == m_typedRow ? item->data(kMonthsRole).toInt() : 0;
    const int months = old * 10 + digit;
    m_typedRow = row;
    if (months < 1 || months > Warranty::kLongestMonths)
        return;
    item->setData(kMonthsRole, months);
    showMonths(row);
}

bool TermsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_table || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int row = m_table->currentRow();
    const QString typed = key->text();
    if (row >= 0 && typed.size() == 1 && typed[0] >= u'0' && typed[0] <= u'9') {
        typeDigit(row, typed[0].unicode() - u'0');
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Backspace:
        if (row >= 0) {
            QTableWidgetItem* item = m_table->item(row, MonthsColumn);
            // Integer division drops the last digit: 24 becomes 2, then 0, which shows the default
            // again. Marking the row as being typed lets the next digit extend what is left.
            item->setData(kMonthsRole, item->data(kMonthsRole).toInt() / 10);
            m_typedRow = row;
            showMonths(row);
        }
        return true;
    case Qt::Key_Delete:
        if (row >= 0) {
            m_table->item(row, MonthsColumn)->setData(kMonthsRole, 0);
            m_typedRow = -1;
            showMonths(row);
        }
        return true;
    case Qt::Key_Space:
        // Handled here so that Space toggles the mark whichever column is current.
        if (row >= 0) {
            QTableWidgetItem* item = m_table->item(row, ComplexColumn);
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        trySave();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

WarrantyTerms TermsDialog::terms() const
{
    WarrantyTerms out;
    out.setDefaultMonths(m_default->value());
    for (int row = 0; row < m_table->rowCount(); ++row) {
        // Takes the stored months, not the cell's text: a row showing the greyed default is passed
        // on as 0 and not as a period of its own.
        out.set({m_table->item(row, GoodsColumn)->text(), m_table->item(row, MonthsColumn)->data(kMonthsRole).toInt(),
                 m_table->item(row, ComplexColumn)->checkState() == Qt::Checked});
    }
    return out;
}

void TermsDialog::trySave()
{
    // Reached from both the Ok button and Enter in the table. When m_save returns false the dialog
    // stays open with the edits intact.
    if (!m_save || m_save(terms()))
        accept();
}

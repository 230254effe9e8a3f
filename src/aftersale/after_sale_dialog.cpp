/*
 * Builds a small form for one after-sale action: a line about the item, a date and, where the kind
 * needs it, one text box. The kind picks the title and the box's label. The dialog neither checks
 * nor stores what is typed: the caller runs it and, once it is accepted, reads date() and value().
 */
#include "after_sale_dialog.h"

#include "after_sale_texts.h"
#include "user_texts.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using UserTexts::text;

namespace {

const char16_t* titleOf(AfterSale::Kind kind)
{
    switch (kind) {
    case AfterSale::Kind::Return:
        return AfterSaleTexts::kReturn;
    case AfterSale::Kind::Exchange:
        return AfterSaleTexts::kExchange;
    case AfterSale::Kind::RepairIn:
        return AfterSaleTexts::kRepairIn;
    case AfterSale::Kind::RepairOut:
        return AfterSaleTexts::kRepairOut;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new kind is left out.
    return AfterSaleTexts::kReturn;
}

// Null means that the kind asks for nothing but the date; the constructor then makes no text box.
const char16_t* valueLabelOf(AfterSale::Kind kind)
{
    switch (kind) {
    case AfterSale::Kind::Return:
        return AfterSaleTexts::kRefund;
    case AfterSale::Kind::Exchange:
        return AfterSaleTexts::kNewSerial;
    case AfterSale::Kind::RepairIn:
        return AfterSaleTexts::kFault;
    case AfterSale::Kind::RepairOut:
        return nullptr;
    }
    return nullptr;
}

} // namespace

AfterSaleDialog::AfterSaleDialog(
    AfterSale::Kind kind, const QString& about, const QDate& today, const QString& value, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AfterSaleDialog"));
    setWindowTitle(text(titleOf(kind)));

    auto* item = new QLabel(about, this);
    item->setObjectName(QStringLiteral("AfterSaleItem"));

    // Made without a parent: addLayout below hands it over to the dialog's own layout.
    auto* form = new QFormLayout;
    m_date = new QDateEdit(today, this);
    m_date->setObjectName(QStringLiteral("AfterSaleDate"));
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_date->setCalendarPopup(true);
    auto* dateLabel = new QLabel(text(AfterSaleTexts::kDate), this);
    dateLabel->setBuddy(m_date);
    form->addRow(dateLabel, m_date);

    // Without a label m_value stays null, so later uses of it must check first.
    if (const char16_t* label = valueLabelOf(kind)) {
        m_value = new QLineEdit(value, this);
        m_value->setObjectName(QStringLiteral("AfterSaleValue"));
        auto* valueLabel = new QLabel(text(label), this);
        valueLabel->setBuddy(m_value);
        form->addRow(valueLabel, m_value);
    }

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(text(AfterSaleTexts::kOk), QDialogButtonBox::AcceptRole);
    buttons->addButton(text(AfterSaleTexts::kCancel), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(item);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // What only the clerk can tell first; the day is today far more often than not.
    if (m_value) {
        m_value->setFocus();
        // Selected whole, so typing replaces a suggested value and Enter keeps it.
        m_value->selectAll();
    } else {
        m_date->setFocus();
    }
}

QDate AfterSaleDialog::date() const
{
    return m_date->date();
}

QString AfterSaleDialog::value() const
{
    // Empty both when there is no box and when it was left blank; the text is not trimmed here.
    return m_value ? m_value->text() : QString();
}

/*
 * Lets the user pick the first and last day of a period in two date fields and confirm or cancel.
 * Each change of either date runs one check that switches the OK button on or off, so the order of
 * the dates is judged while they are edited, not on closing. The caller reads the period from the
 * fields once the dialog has been accepted.
 */
#include "period_dialog.h"

#include "export_texts.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QDateEdit* makeDateEdit(QWidget* parent, const QString& name, const QDate& date)
{
    auto* edit = new QDateEdit(date, parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

} // namespace

PeriodDialog::PeriodDialog(const QString& title, const Sales::Period& initial, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PeriodDialog"));
    setWindowTitle(title);

    m_from = makeDateEdit(this, QStringLiteral("PeriodFrom"), initial.from);
    m_to = makeDateEdit(this, QStringLiteral("PeriodTo"), initial.to);
    auto* form = new QFormLayout;
    // The "&" makes the label's first letter its Alt shortcut; the buddy set below is the field
    // that then takes the focus.
    auto* fromLabel = new QLabel(QStringLiteral("&") + QString::fromUtf16(ExportTexts::kFrom), this);
    fromLabel->setBuddy(m_from);
    auto* toLabel = new QLabel(QStringLiteral("&") + QString::fromUtf16(ExportTexts::kTo), this);
    toLabel->setBuddy(m_to);
    form->addRow(fromLabel, m_from);
    form->addRow(toLabel, m_to);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("PeriodOk"));
    m_ok->setText(QStringLiteral("OK"));
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("PeriodCancel"));
    cancel->setText(QString::fromUtf16(ExportTexts::kCancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf16(ExportTexts::kPeriod), this));
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Connected last, as the slot uses both fields and m_ok, which must exist by then. The
    // starting dates therefore do not run the check.
    connect(m_from, &QDateEdit::dateChanged, this, &PeriodDialog::onDatesChanged);
    connect(m_to, &QDateEdit::dateChanged, this, &PeriodDialog::onDatesChanged);
    m_from->setFocus();
}

Sales::Period PeriodDialog::period() const
{
    return {m_from->date(), m_to->date()};
}

// Equal dates pass, as both ends count: 05.03 to 05.03 is one day, while 06.03 to 05.03 disables
// OK.
void PeriodDialog::onDatesChanged()
{
    // A period that ends before it starts holds nothing; it is refused rather than swapped.
    m_ok->setEnabled(m_from->date() <= m_to->date());
}

#include "settings_dialog.h"

#include "settings_texts.h"
#include "user_texts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

using UserTexts::text;

QLineEdit* makeBox(QWidget* parent, const QString& name, const QString& value)
{
    auto* box = new QLineEdit(value, parent);
    box->setObjectName(name);
    return box;
}

} // namespace

SettingsDialog::SettingsDialog(const AppSettings& current, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SettingsDialog"));
    setWindowTitle(text(SettingsTexts::kTitle));

    m_shopName = makeBox(this, QStringLiteral("ShopName"), current.shopName);
    m_address = makeBox(this, QStringLiteral("ShopAddress"), current.address);
    m_inn = makeBox(this, QStringLiteral("ShopInn"), current.inn);
    // An ИНН is 10 digits for a firm, 12 for a sole trader.
    m_inn->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,12}")), m_inn));
    m_phone = makeBox(this, QStringLiteral("ShopPhone"), current.phone);
    const int wide = fontMetrics().horizontalAdvance(QLatin1Char('x')) * 45;
    m_shopName->setMinimumWidth(wide);

    m_paper = new QComboBox(this);
    m_paper->setObjectName(QStringLiteral("ReceiptPaper"));
    m_paper->addItem(text(SettingsTexts::kPaperA4), static_cast<int>(ReceiptPaper::A4));
    m_paper->addItem(text(SettingsTexts::kPaperA5), static_cast<int>(ReceiptPaper::A5));
    m_paper->addItem(text(SettingsTexts::kPaperRoll), static_cast<int>(ReceiptPaper::Roll80));
    m_paper->setCurrentIndex(m_paper->findData(static_cast<int>(current.paper)));

    m_scale = new QComboBox(this);
    m_scale->setObjectName(QStringLiteral("WindowScale"));
    for (const int s : kScales)
        m_scale->addItem(text(SettingsTexts::kScaleFormat).arg(s), s);
    m_scale->setCurrentIndex(std::max(0, m_scale->findData(current.scalePercent)));

    auto* note = new QLabel(text(SettingsTexts::kScaleNote), this);
    note->setObjectName(QStringLiteral("ScaleNote"));
    note->setWordWrap(true);

    m_conditions = new QPlainTextEdit(current.warrantyConditions, this);
    m_conditions->setObjectName(QStringLiteral("WarrantyConditions"));
    // Tab goes on to the buttons; Enter starts a new paragraph.
    m_conditions->setTabChangesFocus(true);
    m_conditions->setFixedHeight(fontMetrics().lineSpacing() * 7);
    m_seller = makeBox(this, QStringLiteral("ReceiptSeller"), current.seller);

    auto* form = new QFormLayout;
    form->addRow(text(SettingsTexts::kShopName), m_shopName);
    form->addRow(text(SettingsTexts::kAddress), m_address);
    form->addRow(text(SettingsTexts::kInn), m_inn);
    form->addRow(text(SettingsTexts::kPhone), m_phone);
    form->addRow(text(SettingsTexts::kPaper), m_paper);
    form->addRow(text(SettingsTexts::kScale), m_scale);
    form->addRow(QString(), note);
    form->addRow(text(SettingsTexts::kWarrantyConditions), m_conditions);
    form->addRow(text(SettingsTexts::kSeller), m_seller);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("SettingsButtons"));
    buttons->button(QDialogButtonBox::Ok)->setText(text(SettingsTexts::kOk));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("SettingsOk"));
    buttons->button(QDialogButtonBox::Cancel)->setText(text(SettingsTexts::kCancel));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("SettingsCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_shopName->setFocus();
}

AppSettings SettingsDialog::values() const
{
    AppSettings out;
    out.shopName = m_shopName->text();
    out.address = m_address->text();
    out.inn = m_inn->text();
    out.phone = m_phone->text();
    out.paper = static_cast<ReceiptPaper>(m_paper->currentData().toInt());
    out.scalePercent = m_scale->currentData().toInt();
    out.warrantyConditions = m_conditions->toPlainText();
    out.seller = m_seller->text();
    return out;
}

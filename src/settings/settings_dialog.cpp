/*
 * Shows the settings in a form and hands back what was typed. The constructor fills the boxes from
 * the current settings; accept() checks a newly typed card folder and either closes the dialog or
 * keeps it open on that box. Nothing is stored here: the caller runs exec() and, once it returns
 * Accepted, reads values(). The placeholder, the check and the folder button all resolve the
 * folder through DataFolder::cardFolder with services.programDir, so the three agree on which
 * folder is meant.
 */
#include "settings_dialog.h"

#include "data_folder.h"
#include "settings_texts.h"
#include "user_texts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <utility>

namespace {

using UserTexts::text;

// Typing and pasting stop at kLongestShopText, 200 characters, the limit SettingsFile::bound puts
// on the shop's details, so those are not cut again on saving. The parent owns the box.
QLineEdit* makeBox(QWidget* parent, const QString& name, const QString& value)
{
    auto* box = new QLineEdit(value, parent);
    box->setMaxLength(static_cast<int>(kLongestShopText));
    box->setObjectName(name);
    return box;
}

} // namespace

// Of current, the old card folder is kept as a copy for accept(). Services is copied too, but its
// references still lead to the caller's message, shell and clock services, which must outlive the
// dialog.
SettingsDialog::SettingsDialog(const AppSettings& current,
                               const Services& services,
                               FileChooser chooseFolder,
                               QWidget* parent)
    : QDialog(parent)
    , m_cardFolderBefore(current.cardFolder)
    , m_services(services)
    , m_chooseFolder(std::move(chooseFolder))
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
    // findData gives -1 for a scale that is not in kScales, and max turns that into the first
    // entry: 125 selects index 1, while 110 would select index 0, which is 100 %.
    m_scale->setCurrentIndex(std::max(0, m_scale->findData(current.scalePercent)));

    auto* note = new QLabel(text(SettingsTexts::kScaleNote), this);
    note->setObjectName(QStringLiteral("ScaleNote"));
    note->setWordWrap(true);

    m_conditions = new QPlainTextEdit(current.warrantyConditions, this);
    m_conditions->setObjectName(QStringLiteral("WarrantyConditions"));
    // Tab goes on to the buttons; Enter starts a new paragraph.
    m_conditions->setTabChangesFocus(true);
    m_conditions->setFixedHeight(fontMetrics().lineSpacing() * 7);
    // Created between the conditions and the card folder because Tab follows the order of
    // creation, not the order of the form's rows.
    m_seller = makeBox(this, QStringLiteral("ReceiptSeller"), current.seller);

    m_cardFolder = makeBox(this, QStringLiteral("CardFolder"), current.cardFolder);
    // An empty box stands for the default folder, so the grey text shows the path that would then
    // be used.
    m_cardFolder->setPlaceholderText(QDir::toNativeSeparators(DataFolder::cardFolder({}, services.programDir)));
    auto* choose = new QPushButton(text(SettingsTexts::kChooseFolder), this);
    choose->setObjectName(QStringLiteral("CardFolderChoose"));
    // Enter in the boxes still means OK.
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &SettingsDialog::chooseCardFolder);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_cardFolder, 1);
    folderRow->addWidget(choose);
    auto* folderLabel = new QLabel(text(SettingsTexts::kCardFolder), this);
    // addRow makes the buddy itself for a single widget but not for a layout, so the label's Alt
    // key needs it set by hand.
    folderLabel->setBuddy(m_cardFolder);
    auto* folderNote = new QLabel(text(SettingsTexts::kCardFolderNote), this);
    folderNote->setObjectName(QStringLiteral("CardFolderNote"));
    folderNote->setWordWrap(true);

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
    form->addRow(folderLabel, folderRow);
    form->addRow(QString(), folderNote);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("SettingsButtons"));
    buttons->button(QDialogButtonBox::Ok)->setText(text(SettingsTexts::kOk));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("SettingsOk"));
    buttons->button(QDialogButtonBox::Cancel)->setText(text(SettingsTexts::kCancel));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("SettingsCancel"));
    // accept is virtual, so OK runs SettingsDialog::accept and its folder check.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_shopName->setFocus();
}

// Emptied conditions come back empty and hold for this run, but SettingsFile::save writes no key
// for them, so the next load gives the default ones again.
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
    out.cardFolder = m_cardFolder->text().trimmed();
    return out;
}

void SettingsDialog::accept()
{
    // Both sides of the comparison are trimmed, so added spaces do not count as a change. An empty
    // box means the default folder and passes unchecked.
    const QString typed = m_cardFolder->text().trimmed();
    // A folder kept as it was is not asked about: a share that is down today must not
    // stop the clerk from changing the shop's phone.
    if (!typed.isEmpty() && typed != m_cardFolderBefore.trimmed()) {
        const DataFolder::FolderState state = DataFolder::check(DataFolder::cardFolder(typed, m_services.programDir));
        if (state != DataFolder::FolderState::Usable) {
            const char16_t* message = state == DataFolder::FolderState::Missing ? SettingsTexts::kCardFolderMissing
                                                                                : SettingsTexts::kCardFolderUnreadable;
            // The message names the folder as typed, not as resolved. Returning without
            // QDialog::accept leaves exec() running, with the text selected for retyping.
            m_services.messages.error(this, text(message).arg(typed));
            m_cardFolder->setFocus();
            m_cardFolder->selectAll();
            return;
        }
    }
    QDialog::accept();
}

// Fills the box and leaves the check to accept(). An empty answer from the chooser keeps the text
// as it was.
void SettingsDialog::chooseCardFolder()
{
    const QString shown = m_cardFolder->text().trimmed();
    const QString start = DataFolder::cardFolder(shown, m_services.programDir);
    const QString chosen = m_chooseFolder(this, text(SettingsTexts::kChooseFolderTitle), start);
    if (!chosen.isEmpty())
        m_cardFolder->setText(chosen);
    m_cardFolder->setFocus();
}

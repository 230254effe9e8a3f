/*
 * Builds the fixed-size dialog for one item's name and serial number, and formats the line by
 * which the main window's item list shows an item. The constructor makes the controls, guards and
 * connects both boxes, and only then fills them. From there each text change re-decides whether OK
 * is the default button. The dialog stores nothing itself: after exec() its caller reads name()
 * and serialNumber() while the object still exists.
 */
#include "item_editor.h"

#include "button_keys.h"
#include "input_guard.h"
#include "window_texts.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

QLabel* makeLabel(QWidget* parent, const QString& name, const char16_t* caption, QPoint at)
{
    auto* label = new QLabel(QString::fromUtf16(caption), parent);
    label->setObjectName(name);
    label->move(at);
    label->adjustSize();
    return label;
}

QLineEdit* makeBox(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    return box;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const char16_t* caption, const QRect& geometry)
{
    auto* button = new QPushButton(QString::fromUtf16(caption), parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    // Enter presses OK only while both boxes hold text; a focused button must not take
    // the default role behind our back.
    button->setAutoDefault(false);
    // A focused button still takes Enter itself, as Space.
    pressOnEnter(button);
    return button;
}

} // namespace

// The number is shown as given, so a caller with a 0-based index adds 1. No space is put before
// the numero sign here; any gap there comes from the constant.
QString itemListLine(int number, const QString& name, const QString& serialNumber)
{
    return QLatin1Char(' ') + QString::number(number) + QLatin1Char(' ') + name +
        QString::fromUtf16(PurchaseTexts::kNumeroSign) + serialNumber;
}

ItemEditor::ItemEditor(const QString& name, const QString& serialNumber, MessageService& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Isprav"));
    setWindowTitle(QString::fromUtf16(PurchaseTexts::kItemEditorTitle));
    setModal(true);
    // Set before the controls exist, so they inherit the bold font and makeLabel's adjustSize()
    // measures the captions in it.
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setFixedSize(194, 133);

    makeLabel(this, QStringLiteral("Label1_1"), PurchaseTexts::kItemEditorName, {8, 6});
    m_nameEdit = makeBox(this, QStringLiteral("Izdelietxt"), {8, 24, 178, 24});
    makeLabel(this, QStringLiteral("Label1_0"), PurchaseTexts::kItemEditorSerial, {8, 52});
    m_serialNumberEdit = makeBox(this, QStringLiteral("SerNomertxt"), {8, 70, 178, 24});
    m_okButton = makeButton(this, QStringLiteral("kOK"), PurchaseTexts::kItemEditorOk, {20, 102, 81, 25});
    m_cancelButton = makeButton(this, QStringLiteral("kCancel"), PurchaseTexts::kItemEditorCancel, {108, 102, 81, 25});
    // The item lines go into the card file as they stand, like every other box's text.
    auto* guard = new InputGuard(this, messages);
    // No length is given, and the default 0 switches the length check off. An edit that inserts a
    // character the file cannot hold is refused whole, with a message.
    guard->guard(m_nameEdit, BoxKind::AnyText);
    guard->guard(m_serialNumberEdit, BoxKind::AnyText);
    setTabOrder(m_nameEdit, m_serialNumberEdit);
    setTabOrder(m_serialNumberEdit, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);

    connect(m_nameEdit, &QLineEdit::textChanged, this, &ItemEditor::updateDefaultButton);
    connect(m_serialNumberEdit, &QLineEdit::textChanged, this, &ItemEditor::updateDefaultButton);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    m_nameEdit->setText(name);
    m_serialNumberEdit->setText(serialNumber);
    // setText() signals only a real change, so two empty texts would never reach the slot without
    // this call.
    updateDefaultButton();

    // Centred on the parent's screen, not over the parent. An available area of 1920 x 1040 at 0,0
    // has its centre at 959,519; less the dialog's own 96,66 that gives 863,453.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString ItemEditor::name() const
{
    return m_nameEdit->text();
}

QString ItemEditor::serialNumber() const
{
    return m_serialNumberEdit->text();
}

void ItemEditor::updateDefaultButton()
{
    // Spaces count as text. With a box empty, Enter in a box presses nothing, but OK stays enabled
    // and a click on it still accepts.
    m_okButton->setDefault(!m_nameEdit->text().isEmpty() && !m_serialNumberEdit->text().isEmpty());
}

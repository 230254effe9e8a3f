#include "item_editor.h"

#include "button_keys.h"
#include "input_guard.h"
#include "window_texts.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

QString izdelieLine(int number, const QString& name, const QString& serialNumber)
{
    return QLatin1Char(' ') + QString::number(number) + QLatin1Char(' ') + name +
        QString::fromUtf16(PurchaseTexts::kNumeroSign) + serialNumber;
}

ItemEditor::ItemEditor(QStringList& items, QListWidget* list, MessageService& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_items(items)
    , m_list(list)
{
    setObjectName(QStringLiteral("Isprav"));
    setWindowTitle(QString::fromUtf16(PurchaseTexts::kIspravTitle));
    setModal(true);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setFixedSize(194, 133);

    Label1_1 = new QLabel(QString::fromUtf16(PurchaseTexts::kIspravName), this);
    Label1_1->setObjectName(QStringLiteral("Label1_1"));
    Label1_1->move(8, 6);
    Label1_1->adjustSize();
    Izdelietxt = new QLineEdit(this);
    Izdelietxt->setObjectName(QStringLiteral("Izdelietxt"));
    Izdelietxt->setGeometry(8, 24, 178, 24);
    Label1_0 = new QLabel(QString::fromUtf16(PurchaseTexts::kIspravSerial), this);
    Label1_0->setObjectName(QStringLiteral("Label1_0"));
    Label1_0->move(8, 52);
    Label1_0->adjustSize();
    SerNomertxt = new QLineEdit(this);
    SerNomertxt->setObjectName(QStringLiteral("SerNomertxt"));
    SerNomertxt->setGeometry(8, 70, 178, 24);
    kOK = new QPushButton(QString::fromUtf16(PurchaseTexts::kIspravOk), this);
    kOK->setObjectName(QStringLiteral("kOK"));
    kOK->setGeometry(20, 102, 81, 25);
    kCancel = new QPushButton(QString::fromUtf16(PurchaseTexts::kIspravCancel), this);
    kCancel->setObjectName(QStringLiteral("kCancel"));
    kCancel->setGeometry(108, 102, 81, 25);
    // Enter presses OK only while both boxes hold text; a focused button must not take
    // the default role behind our back.
    kOK->setAutoDefault(false);
    kCancel->setAutoDefault(false);
    // A focused button still takes Enter itself, as Space.
    pressOnEnter(kOK);
    pressOnEnter(kCancel);
    // The item lines go into the card file as they stand, like every other box's text.
    auto* guard = new InputGuard(this, messages);
    guard->guard(Izdelietxt, BoxKind::AnyText);
    guard->guard(SerNomertxt, BoxKind::AnyText);
    setTabOrder(Izdelietxt, SerNomertxt);
    setTabOrder(SerNomertxt, kOK);
    setTabOrder(kOK, kCancel);

    connect(Izdelietxt, &QLineEdit::textChanged, this, &ItemEditor::updateDefaultButton);
    connect(SerNomertxt, &QLineEdit::textChanged, this, &ItemEditor::updateDefaultButton);
    connect(kOK, &QPushButton::clicked, this, &ItemEditor::kOK_Click);
    connect(kCancel, &QPushButton::clicked, this, &QDialog::reject);

    EditRow = m_list->currentRow();
    const auto selected = m_list->selectedItems();
    if (!selected.isEmpty())
        EditRow = m_list->row(selected.first());
    Izdelietxt->setText(m_items.value(2 * EditRow));
    SerNomertxt->setText(m_items.value(2 * EditRow + 1));
    updateDefaultButton();

    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void ItemEditor::updateDefaultButton()
{
    kOK->setDefault(!Izdelietxt->text().isEmpty() && !SerNomertxt->text().isEmpty());
}

void ItemEditor::kOK_Click()
{
    const QString name = Izdelietxt->text();
    const QString serial = SerNomertxt->text();
    const qsizetype cell = 2 * static_cast<qsizetype>(EditRow);
    if (name != m_items.value(cell) || serial != m_items.value(cell + 1)) {
        m_items[cell] = name;
        m_items[cell + 1] = serial;
        if (QListWidgetItem* line = m_list->item(EditRow))
            line->setText(izdelieLine(EditRow + 1, name, serial));
        m_list->setCurrentRow(EditRow);
    }
    accept();
}

/*
 * Builds a modal list of candidate buyers and reports the chosen line by number. The buttons and
 * an activated line all end in accept or reject, and only accept sets m_chosen, which the caller
 * reads after exec() returns. similarBuyerLine formats the lines passed in.
 */
#include "similar_buyers_dialog.h"

#include "window_texts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

SimilarBuyersDialog::SimilarBuyersDialog(const QStringList& lines, QWidget* parent)
    : QDialog(parent)
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("SimilarBuyers"));
    setWindowTitle(QString::fromUtf16(WindowTexts::kTitle));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QString::fromUtf16(SimilarTexts::kHeading), this);
    heading->setObjectName(QStringLiteral("SimilarHeading"));
    layout->addWidget(heading);
    m_list->setObjectName(QStringLiteral("SimilarList"));
    m_list->addItems(lines);
    m_list->setCurrentRow(0);
    // The widest line, both frame edges and 24 pixels to spare: a 300 pixel line with a 1 pixel
    // frame gives 326.
    m_list->setMinimumWidth(m_list->sizeHintForColumn(0) + 2 * m_list->frameWidth() + 24);
    heading->setBuddy(m_list);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* take = buttons->addButton(QString::fromUtf16(SimilarTexts::kTake), QDialogButtonBox::AcceptRole);
    take->setObjectName(QStringLiteral("SimilarTake"));
    take->setDefault(true);
    QPushButton* fresh = buttons->addButton(QString::fromUtf16(SimilarTexts::kNewCard), QDialogButtonBox::RejectRole);
    fresh->setObjectName(QStringLiteral("SimilarNewCard"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);
    // Read on acceptance, not on each selection change, so moving through the list and then
    // rejecting still leaves -1.
    connect(this, &QDialog::accepted, this, [this] { m_chosen = m_list->currentRow(); });
    m_list->setFocus();
}

QString similarBuyerLine(const QString& fullName, const QString& homePhone, const QString& workPhone)
{
    QString line = fullName.trimmed();
    // Each label goes in only with its number, so a buyer without phones shows as the name alone.
    if (!homePhone.isEmpty())
        line += QString::fromUtf16(SimilarTexts::kHomePhone) + homePhone;
    if (!workPhone.isEmpty())
        line += QString::fromUtf16(SimilarTexts::kWorkPhone) + workPhone;
    return line;
}

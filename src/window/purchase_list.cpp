#include "after_sale_record.h"
#include "back_button.h"
#include "main_window.h"
#include "window_texts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

void MainWindow::fillPurchaseList()
{
    m_purchaseList->clear();
    // At once, and every line of one height: a card of a million purchases fills the list
    // without measuring each of them.
    m_purchaseList->setUniformItemSizes(true);
    QStringList lines;
    lines.reserve(m_draft.purchaseCount());
    for (int line = 0; line < m_draft.purchaseCount(); ++line)
        lines.append(AfterSale::listLine(line + 1, m_draft.purchase(line)));
    m_purchaseList->addItems(lines);
}

void MainWindow::showSelectedPurchase()
{
    const int line = selectedLine(m_purchaseList);
    if (line < 0)
        return;
    m_purchaseHeading->setText(QString::fromUtf16(WindowTexts::kRecordedPurchaseHeading));
    const PendingPurchase onPanel {panelPurchase(), m_buyerSurnameEdit->text(), m_buyerHomePhoneEdit->text(),
                                   m_buyerWorkPhoneEdit->text()};
    // The new purchase is set aside for the back button to bring back.
    if (m_draft.showRecorded(line, onPanel))
        m_backButton->show();

    m_buyerSurnameEdit->clear();
    m_buyerHomePhoneEdit->clear();
    m_buyerWorkPhoneEdit->clear();
    const Purchase shown = m_draft.purchase(line);
    m_purchaseDayEdit->setText(shown.day);
    m_purchaseMonthBox->setCurrentIndex(shown.month);
    m_purchaseYearEdit->setText(shown.year);
    m_goodsBox->setEditText(shown.goods);
    m_sumEdit->setText(shown.sum);
    fillItemList();
    Q_EMIT printablePurchaseChanged();
}

void MainWindow::removeSelectedPurchase()
{
    const int line = selectedLine(m_purchaseList);
    if (line < 0)
        return;
    const int count = m_purchaseList->count();
    const QString prompt = QString::fromUtf16(PurchaseTexts::kAskRemovePurchase) + m_purchaseList->item(line)->text() +
        QString::fromUtf16(PurchaseTexts::kAskEnd);
    if (!m_services.messages.ask(this, prompt))
        return;

    const bool shownRemoved = m_draft.removePurchase(line);
    fillPurchaseList();
    m_purchaseList->setCurrentRow(PurchaseDraft::lineAfterRemoval(line, count));
    saveCard();
    if (shownRemoved)
        restoreNewPurchase();
}

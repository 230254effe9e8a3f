#include "main_window.h"

#include <QComboBox>
#include <QLineEdit>

void MainWindow::startPurchaseForBuyer()
{
    // The index row is what OK looks the buyer up by; boxes edited since the last save
    // would find nobody.
    const int row = relocateBuyerRow();
    if (row < 0)
        return;
    if (!m_draft.showingNewPurchase())
        restoreNewPurchase();
    const BuyerEntry& buyer = m_shop.buyers.row(row);
    m_buyerSurnameEdit->setText(buyer.surname);
    m_buyerHomePhoneEdit->setText(buyer.homePhone);
    m_buyerWorkPhoneEdit->setText(buyer.workPhone);
    m_goodsBox->setFocus();
}

void MainWindow::startPurchaseForRow(int row)
{
    openCard(row);
    // Opening may have been declined or failed; the purchase is only for the card on screen.
    if (row < 0 || row >= m_shop.buyerCount() || m_currentFile != m_shop.buyers.row(row).fileName)
        return;
    startPurchaseForBuyer();
}

#include "card_store.h"
#include "file_messages.h"
#include "main_window.h"
#include "buyer_list_panel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

void MainWindow::OpenFile(int row)
{
    // The new purchase being typed survives the change of buyer.
    if (!NewPurchaseMode) {
        Back1_CLICKED();
        NewPurchaseMode = true;
    }

    UsrForma1->waitForIndex();
    if (row < 0 || row >= m_d.buyerCount())
        return;
    const QString fileName = m_d.buyers.row(row).fileName;
    // On failure the open card stays as it was.
    const StoreOutcome read = m_d.cardStore().open(fileName, m_card);
    if (!read.ok()) {
        m_services.messages.error(this, FileMessages::openFailed(fileName, read.fileError()));
        UsrForma1->LoadBaza();
        // The card on screen stays as it was, purchase list included, so a later save
        // still writes all of its purchases. Only its row number may have moved.
        relocateBuyerRow();
        return;
    }

    Loading = true;
    const CardData& data = m_card.data();
    // File-line order: the phones come before the date of birth.
    BzDTxt[0]->setText(data.card.surname);
    BzDTxt[1]->setText(data.card.name);
    BzDTxt[2]->setText(data.card.patronymic);
    BzDTxt[5]->setText(data.card.homePhone);
    BzDTxt[6]->setText(data.card.workPhone);
    BzDTxt[3]->setText(data.card.birthDay);
    // A month line outside the list keeps the previous selection.
    if (data.birthMonthValid && data.card.birthMonth < BzDMesac->count())
        BzDMesac->setCurrentIndex(data.card.birthMonth);
    BzDTxt[4]->setText(data.card.birthYear);

    m_d.Purchases = data.purchases;
    if (m_d.Purchases.empty())
        m_d.Purchases.resize(1);
    PokupkiLst->clear();
    for (size_t k = 0; k < data.purchases.size(); ++k)
        PokupkiLst->addItem(purchaseLine(static_cast<int>(k) + 1, data.purchases[k].goods));

    NewPurchaseMode = true;
    PurchaseRow = PokupkiLst->count();
    BuyerRow = row;
    Loading = false;
    CurFile = fileName;
    CardChanged = false;
    BzDTxt[0]->setFocus();
    if (data.longLine > 0)
        m_services.messages.error(this, FileMessages::longLine(data.longLine));
}

int MainWindow::relocateBuyerRow()
{
    if (CurFile.isEmpty())
        return -1;
    if (BuyerRow >= 0 && BuyerRow < m_d.buyerCount() && m_d.buyers.row(BuyerRow).fileName == CurFile)
        return BuyerRow;
    const int found = m_d.buyers.findFile(CurFile);
    if (found >= 0)
        BuyerRow = found;
    return found;
}

void MainWindow::showFoundPurchase(int row, int purchase, int item)
{
    OpenFile(row);
    if (row < 0 || row >= m_d.buyerCount() || CurFile != m_d.buyers.row(row).fileName)
        return;
    if (purchase < 0 || purchase >= PokupkiLst->count())
        return;
    PokupkiLst->setCurrentRow(purchase);
    showSelectedPurchase();
    if (item >= 0 && item < IzdelieLst->count()) {
        IzdelieLst->setCurrentRow(item);
        IzdelieLst->setFocus();
    } else {
        PokupkiLst->setFocus();
    }
}

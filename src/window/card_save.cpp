#include "buyer_list_panel.h"
#include "card_store.h"
#include "file_messages.h"
#include "main_window.h"
#include "user_texts.h"
#include "window_texts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

using UserTexts::text;

CardFields MainWindow::cardFromBoxes() const
{
    CardFields card;
    card.surname = BzDTxt[0]->text();
    card.name = BzDTxt[1]->text();
    card.patronymic = BzDTxt[2]->text();
    card.homePhone = BzDTxt[5]->text();
    card.workPhone = BzDTxt[6]->text();
    card.birthDay = BzDTxt[3]->text();
    card.birthMonth = BzDMesac->currentIndex();
    card.birthYear = BzDTxt[4]->text();
    return card;
}

std::vector<Purchase> MainWindow::listedPurchases()
{
    std::vector<Purchase> out;
    const int n = PokupkiLst->count();
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        out.push_back(m_d.purchase(i));
    return out;
}

bool MainWindow::CheckCard()
{
    struct Check
    {
        size_t box;
        const char16_t* message;
    };
    static constexpr std::array<Check, 4> checks {{
        {0, CardTexts::kNoSurname},
        {1, CardTexts::kNoName},
        {3, CardTexts::kNoBirthDay},
        {4, CardTexts::kNoBirthYear},
    }};
    for (const Check& check : checks) {
        if (BzDTxt[check.box]->text().isEmpty()) {
            m_services.messages.error(this, text(check.message));
            BzDTxt[check.box]->setFocus();
            return true;
        }
    }
    return false;
}

void MainWindow::FileSave_Click()
{
    // A new buyer's file name and row come from the index.
    UsrForma1->waitForIndex();
    if (CheckCard())
        return;

    const StoreOutcome out = m_d.cardStore().save(m_card, cardFromBoxes(), listedPurchases(), m_d.buyerCount());
    takeInAppended(out.takenIn);
    switch (out.status) {
    case StoreStatus::Written:
        break;
    case StoreStatus::ChangedElsewhere:
        m_services.messages.error(this, text(CardTexts::kChangedElsewhere));
        return;
    case StoreStatus::Busy:
        m_services.messages.error(this, text(CardTexts::kBusyElsewhere));
        return;
    case StoreStatus::WriteProtected:
    case StoreStatus::NotFound:
    case StoreStatus::Other:
        m_services.messages.error(this, FileMessages::storeFailed(out));
        return;
    }

    updateIndexRow(out.fileName);
    CurFile = out.fileName;
}

void MainWindow::takeInAppended(const std::vector<Purchase>& added)
{
    if (added.empty())
        return;
    int n = PokupkiLst->count();
    for (const Purchase& purchase : added) {
        m_d.purchase(n) = purchase;
        PokupkiLst->addItem(purchaseLine(n + 1, purchase.goods));
        ++n;
    }
    if (NewPurchaseMode)
        PurchaseRow = n;
}

void MainWindow::updateIndexRow(const QString& name)
{
    int row = relocateBuyerRow();
    // A new file always gets its row, and so does a file whose row a rebuild dropped:
    // the buyer must not vanish from the list until the next rebuild. The card store's
    // observer may have given it one already.
    const bool placed = row < 0;
    if (placed) {
        row = m_d.buyers.findFile(name);
        if (row < 0)
            row = m_d.buyers.appendRow(name);
        BuyerRow = row;
    }
    if (!placed && !CardChanged)
        return;
    m_d.buyers.rewriteRow(row, BzDTxt[0]->text(), BzDTxt[1]->text(), BzDTxt[2]->text(), BzDTxt[5]->text(),
                          BzDTxt[6]->text());
    UsrForma1->ReFIO();
    CardChanged = false;
}

void MainWindow::FileNewKlient_Click()
{
    // The purchase list is emptied below, so a recorded purchase on the panel would have
    // no line left to be written back to.
    if (!NewPurchaseMode)
        Back1_CLICKED();

    for (QLineEdit* box : BzDTxt)
        box->clear();
    BzDTxt[4]->setText(text(WindowTexts::kInitialBirthYear));
    BzDMesac->setCurrentIndex(0);
    BzDTxt[0]->setFocus();
    CurFile.clear();

    // A new buyer's file must never receive the purchases of the card shown before.
    PokupkiLst->clear();
    m_d.Purchases.clear();
    m_card = OpenCard();
    if (NewPurchaseMode)
        PurchaseRow = 0;
}

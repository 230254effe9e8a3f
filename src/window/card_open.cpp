#include "buyer_list_panel.h"
#include "card_store.h"
#include "file_messages.h"
#include "main_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

void MainWindow::openCard(int row)
{
    // One card at a time: a search's request while a big card is read or written is let go.
    if (m_cardBusy)
        return;
    if (!settleCardEdits())
        return;
    // The new purchase being typed survives the change of buyer.
    if (!m_draft.showingNewPurchase())
        restoreNewPurchase();

    m_buyerPanel->waitForIndex();
    if (row < 0 || row >= m_shop.buyerCount())
        return;
    const QString fileName = m_shop.buyers.row(row).fileName;
    CardStore& store = m_shop.cardStore();
    // The card shown before is let go too, and a big one takes as long to free as to read.
    const bool big = isBigCard(store.sizeOf(fileName)) || isBigCard(m_card.bytesOnDisk().size());
    // On failure the open card stays as it was.
    // Read into the card itself, as ever, which keeps what it knows of its last save.
    OpenCard opened = std::move(m_card);
    StoreOutcome read;
    std::vector<Purchase> purchases;
    QStringList lines;
    if (big) {
        // The window goes on drawing and answering while the card is read, and takes no
        // input that would act on the card meanwhile. The worker also makes what the
        // window will show of it.
        beginCardWork();
        runCardWork([&store, &fileName, &opened, &read, &purchases, &lines] {
            read = store.open(fileName, opened);
            if (!read.ok())
                return;
            // With room for purchases recorded later, which would otherwise move them all.
            const std::vector<Purchase>& got = opened.data().purchases;
            purchases.reserve(got.size() + got.size() / 64 + 16);
            purchases.assign(got.begin(), got.end());
            lines = purchaseLines(purchases);
        });
    } else {
        read = store.open(fileName, opened);
    }
    m_card = std::move(opened);
    if (!read.ok()) {
        if (big)
            endCardWork();
        m_services.messages.error(this, FileMessages::storeOpenFailed(read));
        m_buyerPanel->rebuildIndex();
        // The card on screen stays as it was, purchase list included, so a later save
        // still writes all of its purchases. Only its row number may have moved.
        relocateBuyerRow();
        return;
    }

    // A reading of the folder may have ended while a big card was read: rows move then.
    if (row >= m_shop.buyerCount() || m_shop.buyers.row(row).fileName != fileName)
        row = m_shop.buyers.findFile(fileName);

    m_loading = true;
    const CardData& data = m_card.data();
    // File-line order: the phones come before the date of birth.
    m_surnameEdit->setText(data.card.surname);
    m_nameEdit->setText(data.card.name);
    m_patronymicEdit->setText(data.card.patronymic);
    m_homePhoneEdit->setText(data.card.homePhone);
    m_workPhoneEdit->setText(data.card.workPhone);
    m_birthDayEdit->setText(data.card.birthDay);
    // A month line outside the list keeps the previous selection.
    if (data.birthMonthValid && data.card.birthMonth < m_birthMonthBox->count())
        m_birthMonthBox->setCurrentIndex(data.card.birthMonth);
    m_birthYearEdit->setText(data.card.birthYear);

    if (big) {
        std::vector<Purchase> before = m_draft.setPurchases(std::move(purchases));
        showPurchaseLines(lines);
        // Freed where it keeps nobody waiting.
        runCardWork([&before, &lines] {
            before = {};
            lines = {};
        });
        endCardWork();
    } else {
        m_draft.setPurchases(data.purchases);
        fillPurchaseList();
    }

    m_buyerRow = row;
    m_loading = false;
    m_currentFile = fileName;
    m_cardChanged = false;
    m_cardEdited = false;
    m_surnameEdit->setFocus();
    if (data.longLine > 0)
        m_services.messages.error(this, FileMessages::longLine(data.longLine));
    takeInAppendedWhileBusy();
}

int MainWindow::relocateBuyerRow()
{
    if (m_currentFile.isEmpty())
        return -1;
    if (m_buyerRow >= 0 && m_buyerRow < m_shop.buyerCount() && m_shop.buyers.row(m_buyerRow).fileName == m_currentFile)
        return m_buyerRow;
    const int found = m_shop.buyers.findFile(m_currentFile);
    if (found >= 0)
        m_buyerRow = found;
    return found;
}

void MainWindow::showFoundPurchase(int row, int purchase, int item)
{
    openCard(row);
    if (row < 0 || row >= m_shop.buyerCount() || m_currentFile != m_shop.buyers.row(row).fileName)
        return;
    if (purchase < 0 || purchase >= m_purchaseList->count())
        return;
    m_purchaseList->setCurrentRow(purchase);
    showSelectedPurchase();
    if (item >= 0 && item < m_itemList->count()) {
        m_itemList->setCurrentRow(item);
        m_itemList->setFocus();
    } else {
        m_purchaseList->setFocus();
    }
}

void MainWindow::takeInAppendedWhileBusy()
{
    if (!m_appendedWhileBusy)
        return;
    m_appendedWhileBusy = false;
    takeInRecordedPurchase();
}

void MainWindow::takeInRecordedPurchase()
{
    if (m_cardBusy) {
        m_appendedWhileBusy = true;
        return;
    }
    // Read again rather than added by hand: the next save compares the file with what was
    // last read, and would take the record in a second time.
    OpenCard fresh;
    if (m_currentFile.isEmpty())
        return;
    CardStore& store = m_shop.cardStore();
    if (!isBigCard(store.sizeOf(m_currentFile)) && !isBigCard(m_card.bytesOnDisk().size())) {
        if (store.open(m_currentFile, fresh).ok())
            takeInReadCard(std::move(fresh));
        return;
    }
    // Read and let go on a worker, the window live meanwhile.
    beginCardWork();
    bool read = false;
    const QString fileName = m_currentFile;
    runCardWork([&store, &fileName, &fresh, &read] { read = store.open(fileName, fresh).ok(); });
    // What is let go, the card replaced or the one read for nothing, is freed on the worker.
    OpenCard before = read ? takeInReadCard(std::move(fresh)) : std::move(fresh);
    runCardWork([&before] { before = OpenCard(); });
    endCardWork();
    // A module's append that came meanwhile.
    takeInAppendedWhileBusy();
}

OpenCard MainWindow::takeInReadCard(OpenCard fresh)
{
    const std::vector<Purchase>& was = m_card.data().purchases;
    const std::vector<Purchase>& now = fresh.data().purchases;
    if (now.size() <= was.size() || fresh.data().longLine > 0)
        return fresh;
    const std::vector<Purchase> added(now.begin() + static_cast<std::ptrdiff_t>(was.size()), now.end());
    OpenCard before = std::exchange(m_card, std::move(fresh));
    takeInAppended(added);
    return before;
}

#include "after_sale_record.h"
#include "back_button.h"
#include "buyer_list_panel.h"
#include "card_store.h"
#include "file_messages.h"
#include "index_loader.h"
#include "lock_question.h"
#include "main_window.h"
#include "purchase_confirmation.h"
#include "window_texts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>

void MainWindow::recordPurchase()
{
    m_buyerPanel->waitForIndex();
    const Purchase typed = panelPurchase();
    const auto refuse = [this](const char16_t* text, QWidget* field) {
        m_services.messages.error(this, QString::fromUtf16(text));
        field->setFocus();
    };
    switch (m_draft.check(m_buyerSurnameEdit->text(), typed)) {
    case PurchaseCheck::Passed:
        break;
    case PurchaseCheck::NoSurname:
        return refuse(PurchaseTexts::kNoSurname, m_buyerSurnameEdit);
    case PurchaseCheck::NoDay:
        return refuse(PurchaseTexts::kNoDay, m_purchaseDayEdit);
    case PurchaseCheck::NoYear:
        return refuse(PurchaseTexts::kNoYear, m_purchaseYearEdit);
    case PurchaseCheck::NoGoods:
        return refuse(PurchaseTexts::kNoGoods, m_goodsBox);
    case PurchaseCheck::NoSum:
        return refuse(PurchaseTexts::kNoSum, m_sumEdit);
    case PurchaseCheck::SumNotNumber:
        return refuse(PurchaseTexts::kSumNotNumber, m_sumEdit);
    }

    if (m_draft.showingNewPurchase()) {
        for (const auto& check : m_recordChecks) {
            if (!check(typed))
                return;
        }
        const QString surname = m_buyerSurnameEdit->text();
        const QString homePhone = m_buyerHomePhoneEdit->text();
        const QString workPhone = m_buyerWorkPhoneEdit->text();
        int row = m_shop.buyers.findBuyer(surname, homePhone, workPhone);
        // A phone left out must not make a second card for a known buyer.
        if (row < 0)
            row = chooseSimilarBuyer(m_shop.buyers.similarBuyers(surname, QString(), homePhone, workPhone));
        if (row < 0) {
            const QStringList declined = m_dismissedFiles;
            m_services.messages.info(this,
                                     QString::fromUtf16(PurchaseTexts::kBuyerPrefix) + surname +
                                         QString::fromUtf16(PurchaseTexts::kBuyerNotFound));
            newBuyer();
            m_dismissedFiles = declined;
            m_surnameEdit->setText(surname);
            m_homePhoneEdit->setText(homePhone);
            m_workPhoneEdit->setText(workPhone);
            (m_nameEdit->text().isEmpty() ? m_nameEdit : m_patronymicEdit)->setFocus();
            return;
        }
        // Appended to the file only; when this is the open card, the card's save takes the
        // record in before it writes the file anew.
        // Taken before the write, which the indexes follow.
        const BuyerEntry buyer = m_shop.buyers.row(row);
        const QString fileName = buyer.fileName;
        bool takeInDone = false;
        const StoreOutcome out = appendPurchase(fileName, typed, takeInDone);
        // Another till is writing this card anew: the clerk keeps the panel and presses OK again.
        if (out.status == StoreStatus::Busy) {
            const LockQuestion::Answer answer = LockQuestion::ask(this, m_services.messages, m_shop.cardStore(), out);
            if (answer == LockQuestion::Answer::Broken)
                return recordPurchase();
            if (answer == LockQuestion::Answer::NotAsked)
                m_services.messages.error(this, QString::fromUtf16(PurchaseTexts::kCardBusy));
            return;
        }
        if (!out.ok()) {
            const QString message = FileMessages::storeFailed(out);
            m_services.messages.error(this, message);
            // Still there once the box is closed.
            statusBar()->showMessage(message);
            // Nothing was written: the panel keeps every box and item as typed, so the clerk
            // presses OK again once the file can be written.
            updateCatalogue(typed.goods);
            return;
        }
        statusBar()->showMessage(purchaseConfirmation(buyer.surname, buyer.fullName, typed.day,
                                                      m_purchaseMonthBox->currentText(), typed.year, typed.goods,
                                                      typed.itemLineCount() / 2));
        updateCatalogue(typed.goods);
        if (fileName == m_currentFile && !takeInDone)
            takeInRecordedPurchase();
        startNewPurchase();
        // Printable until the next purchase is started.
        keepPrintable(PrintablePurchase {fileName, -1, typed});
        return;
    }

    const int line = m_draft.shownLine();
    if (m_draft.recordEdits(typed)) {
        delete m_purchaseList->takeItem(line);
        m_purchaseList->insertItem(line, AfterSale::listLine(line + 1, typed));
        // Removing the selected line leaves none selected; the list must not pick a
        // neighbour that a Delete would then remove.
        m_purchaseList->setCurrentRow(-1);
        m_purchaseList->clearSelection();
    }
    saveCard();
    updateCatalogue(typed.goods);
    restoreNewPurchase();
}

StoreOutcome MainWindow::appendPurchase(const QString& fileName, const Purchase& typed, bool& takeInDone)
{
    CardStore& store = m_shop.cardStore();
    takeInDone = false;
    if (!isBigCard(store.sizeOf(fileName)))
        return store.append(fileName, typed);
    // An append reads a big card whole, and so do the indexes and the open card's take-in:
    // all of it on a worker, the window live meanwhile.
    const bool open = fileName == m_currentFile;
    beginCardWork();
    StoreOutcome out;
    std::optional<CardData> now;
    SearchIndex::PreparedCard searchRecords;
    OpenCard fresh;
    bool read = false;
    runCardWork([&] {
        out = store.append(fileName, typed, &now);
        if (!out.ok())
            return;
        if (now)
            searchRecords = SearchIndex::prepareCard(*now);
        read = open && store.open(fileName, fresh).ok();
    });
    if (out.ok() && now)
        indexLoader().cardWritten(fileName, *now, std::move(searchRecords));
    takeInDone = out.ok() && open;
    // What is let go, the card replaced or the one read for nothing, is freed where it keeps
    // nobody waiting.
    OpenCard before = takeInDone && read ? takeInReadCard(std::move(fresh)) : std::move(fresh);
    runCardWork([&before, &now] {
        before = OpenCard();
        now.reset();
    });
    endCardWork();
    return out;
}

Purchase MainWindow::panelPurchase() const
{
    Purchase p;
    p.day = m_purchaseDayEdit->text();
    p.month = m_purchaseMonthBox->currentIndex();
    p.year = m_purchaseYearEdit->text();
    p.goods = m_goodsBox->currentText();
    p.sum = m_sumEdit->text();
    p.items = m_draft.itemLines();
    return p;
}

void MainWindow::startNewPurchase()
{
    m_justWritten.reset();
    m_purchaseHeading->setText(QString::fromUtf16(WindowTexts::kNewPurchaseHeading));
    m_draft.startNewPurchase();
    m_buyerSurnameEdit->clear();
    m_buyerHomePhoneEdit->clear();
    m_buyerWorkPhoneEdit->clear();
    const QDate today = m_services.clock.today();
    m_purchaseDayEdit->setText(QString::number(today.day()));
    m_purchaseMonthBox->setCurrentIndex(today.month() - 1);
    m_purchaseYearEdit->setText(QString::number(today.year()));
    m_goodsBox->setEditText(QString());
    m_sumEdit->clear();
    m_itemNameEdit->clear();
    m_serialNumberEdit->clear();
    m_itemList->clear();
    // During start-up the window is not shown yet: nothing to focus then.
    if (m_buyerSurnameEdit->isVisible())
        m_buyerSurnameEdit->setFocus();
    Q_EMIT printablePurchaseChanged();
}

void MainWindow::restoreNewPurchase()
{
    m_backButton->hide();
    m_purchaseHeading->setText(QString::fromUtf16(WindowTexts::kNewPurchaseHeading));
    const PendingPurchase parked = m_draft.restoreParked();
    m_buyerSurnameEdit->setText(parked.surname);
    m_buyerHomePhoneEdit->setText(parked.homePhone);
    m_buyerWorkPhoneEdit->setText(parked.workPhone);
    m_purchaseDayEdit->setText(parked.day);
    m_purchaseMonthBox->setCurrentIndex(parked.month);
    m_purchaseYearEdit->setText(parked.year);
    m_goodsBox->setEditText(parked.goods);
    m_sumEdit->setText(parked.sum);
    fillItemList();
    m_buyerSurnameEdit->setFocus();
    Q_EMIT printablePurchaseChanged();
}

#include "after_sale_record.h"
#include "buyer_list_panel.h"
#include "card_check.h"
#include "card_store.h"
#include "file_messages.h"
#include "index_loader.h"
#include "lock_question.h"
#include "main_window.h"
#include "window_texts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QStatusBar>

CardFields MainWindow::cardFromBoxes() const
{
    CardFields card;
    card.surname = m_surnameEdit->text();
    card.name = m_nameEdit->text();
    card.patronymic = m_patronymicEdit->text();
    card.homePhone = m_homePhoneEdit->text();
    card.workPhone = m_workPhoneEdit->text();
    card.birthDay = m_birthDayEdit->text();
    card.birthMonth = m_birthMonthBox->currentIndex();
    card.birthYear = m_birthYearEdit->text();
    return card;
}

StoreOutcome MainWindow::writeCard(const CardFields& card)
{
    CardStore& store = m_shop.cardStore();
    const int buyerCount = m_shop.buyerCount();
    if (m_card.isNew() || !(isBigCard(m_card.bytesOnDisk().size()) || isBigCard(store.sizeOf(m_card.fileName()))))
        return store.save(m_card, card, m_draft.purchases(), buyerCount);
    // The card and its purchases stay as they are while the worker writes them: the window
    // takes no input meanwhile, and a module's append waits for the end.
    beginCardWork();
    StoreOutcome outcome;
    SearchIndex::PreparedCard searchRecords;
    const std::vector<Purchase>& purchases = m_draft.purchases();
    runCardWork([&store, &card, &purchases, buyerCount, &outcome, &searchRecords, this] {
        outcome = store.save(m_card, card, purchases, buyerCount, CardStore::Observed::ByCaller);
        if (outcome.ok())
            searchRecords = SearchIndex::prepareCard(m_card.data());
    });
    // The indexes live on this thread, which then only puts the records in place.
    if (outcome.ok())
        indexLoader().cardWritten(m_card.fileName(), m_card.data(), std::move(searchRecords));
    endCardWork();
    return outcome;
}

void MainWindow::saveCard()
{
    // One card at a time: a second save or an open waits for the end of this one.
    if (m_cardBusy)
        return;
    // A new buyer's file name and row come from the index.
    m_buyerPanel->waitForIndex();
    const CardFields card = cardFromBoxes();
    const auto refuse = [this](const char16_t* message, QLineEdit* box) {
        m_services.messages.error(this, QString::fromUtf16(message));
        box->setFocus();
    };
    switch (checkCard(card)) {
    case CardCheck::Passed:
        break;
    case CardCheck::NoSurname:
        return refuse(CardTexts::kNoSurname, m_surnameEdit);
    case CardCheck::NoName:
        return refuse(CardTexts::kNoName, m_nameEdit);
    case CardCheck::NoBirthDay:
        return refuse(CardTexts::kNoBirthDay, m_birthDayEdit);
    case CardCheck::NoBirthYear:
        return refuse(CardTexts::kNoBirthYear, m_birthYearEdit);
    }

    if (m_card.isNew()) {
        const int existing = existingCardFor(card);
        // The clerk took the card already there: the one typed is dropped.
        if (existing >= 0) {
            m_cardEdited = false;
            return openCard(existing);
        }
    }

    const StoreOutcome out = writeCard(card);
    // Whatever became of the save, after the purchases it took in.
    const auto lastly = qScopeGuard([this] { takeInAppendedWhileBusy(); });
    takeInAppended(out.takenIn);
    switch (out.status) {
    case StoreStatus::Written:
        break;
    case StoreStatus::ChangedElsewhere:
        m_services.messages.error(this, QString::fromUtf16(CardTexts::kChangedElsewhere));
        return;
    case StoreStatus::Busy:
        switch (LockQuestion::ask(this, m_services.messages, m_shop.cardStore(), out)) {
        case LockQuestion::Answer::Broken:
            return saveCard();
        case LockQuestion::Answer::Declined:
            return;
        case LockQuestion::Answer::NotAsked:
            break;
        }
        m_services.messages.error(this, QString::fromUtf16(CardTexts::kBusyElsewhere));
        return;
    case StoreStatus::WriteProtected:
    case StoreStatus::NotFound:
    case StoreStatus::Other:
    case StoreStatus::Unknown:
        m_services.messages.error(this, FileMessages::storeFailed(out));
        return;
    }

    updateIndexRow(out.fileName);
    m_currentFile = out.fileName;
    m_cardEdited = false;
    statusBar()->showMessage(QString::fromUtf16(CardTexts::kSaved) +
                             QStringList {card.surname, card.name, card.patronymic}.join(u' ').simplified());
}

void MainWindow::takeInAppended(const std::vector<Purchase>& added)
{
    if (added.empty())
        return;
    const int first = m_draft.purchaseCount();
    m_draft.appendPurchases(added);
    for (int line = first; line < m_draft.purchaseCount(); ++line)
        m_purchaseList->addItem(AfterSale::listLine(line + 1, m_draft.purchase(line)));
}

void MainWindow::updateIndexRow(const QString& name)
{
    int row = relocateBuyerRow();
    // A new file always gets its row, and so does a file whose row a rebuild dropped:
    // the buyer must not vanish from the list until the next rebuild. The card store's
    // observer may have given it one already.
    const bool placed = row < 0;
    if (placed) {
        row = m_shop.buyers.findFile(name);
        if (row < 0)
            row = m_shop.buyers.appendRow(name);
        m_buyerRow = row;
    }
    if (!placed && !m_cardChanged)
        return;
    m_shop.buyers.rewriteRow(row, m_surnameEdit->text(), m_nameEdit->text(), m_patronymicEdit->text(),
                             m_homePhoneEdit->text(), m_workPhoneEdit->text());
    m_buyerPanel->refillList();
    m_cardChanged = false;
}

void MainWindow::newBuyer()
{
    // The purchase list is emptied below, so a recorded purchase on the panel would have
    // no line left to be written back to.
    if (!m_draft.showingNewPurchase())
        restoreNewPurchase();

    for (QLineEdit* box : {m_surnameEdit, m_nameEdit, m_patronymicEdit, m_birthDayEdit, m_birthYearEdit,
                           m_homePhoneEdit, m_workPhoneEdit})
        box->clear();
    m_birthYearEdit->setText(QString::fromUtf16(WindowTexts::kInitialBirthYear));
    m_birthMonthBox->setCurrentIndex(0);
    m_surnameEdit->setFocus();
    m_currentFile.clear();

    // A new buyer's file must never receive the purchases of the card shown before.
    if (isBigCard(m_card.bytesOnDisk().size())) {
        // A big card takes as long to let go as to read: the list is emptied in slices and
        // the rest freed on a worker, the window live meanwhile.
        beginCardWork();
        std::vector<Purchase> before = m_draft.setPurchases({});
        OpenCard card = std::exchange(m_card, OpenCard());
        showPurchaseLines({});
        runCardWork([&before, &card] {
            before = {};
            card = OpenCard();
        });
        endCardWork();
    } else {
        m_purchaseList->clear();
        m_draft.setPurchases({});
        m_card = OpenCard();
    }
    m_dismissedFiles.clear();
    m_cardEdited = false;
}

#include "main_window.h"
#include "window_texts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

bool MainWindow::settleCardEdits()
{
    if (!m_cardEdited)
        return true;
    const QString name =
        QStringList {m_surnameEdit->text(), m_nameEdit->text(), m_patronymicEdit->text()}.join(u' ').simplified();
    const QString question = name.isEmpty()
        ? QString::fromUtf16(TypedWorkTexts::kAskSaveNewCard)
        : QString::fromUtf16(TypedWorkTexts::kAskSaveCard) + name + QString::fromUtf16(TypedWorkTexts::kAskSaveCardEnd);
    switch (m_services.messages.askYesNoCancel(this, question)) {
    case Answer::Yes:
        saveCard();
        // A refused or failed save has told the clerk why; the card stays to be mended.
        return !m_cardEdited;
    case Answer::No:
        m_cardEdited = false;
        return true;
    case Answer::Cancel:
        break;
    }
    return false;
}

bool MainWindow::panelHoldsTypedPurchase() const
{
    // The date is filled in by the program; the goods, the sum and the items are typed.
    return m_draft.showingNewPurchase() &&
        (!m_goodsBox->currentText().isEmpty() || !m_sumEdit->text().isEmpty() || m_itemList->count() > 0);
}

bool MainWindow::settlePanelPurchase()
{
    if (!panelHoldsTypedPurchase())
        return true;
    switch (m_services.messages.askYesNoCancel(this, QString::fromUtf16(TypedWorkTexts::kAskRecordPurchase))) {
    case Answer::Yes:
        recordPurchase();
        // Not recorded (a box missing, the buyer not found): the panel stays to be finished.
        return !panelHoldsTypedPurchase();
    case Answer::No:
        return true;
    case Answer::Cancel:
        break;
    }
    return false;
}

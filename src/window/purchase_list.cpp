#include "after_sale_record.h"
#include "back_button.h"
#include "main_window.h"
#include "window_texts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>

namespace {

// As many lines as the window's thread adds or drops in about ten milliseconds.
constexpr int kLinesAddedPerSlice = 50000;
constexpr int kLinesDroppedPerSlice = 200000;

} // namespace

void MainWindow::fillPurchaseList()
{
    showPurchaseLines(purchaseLines(m_draft.purchases()));
}

QStringList MainWindow::purchaseLines(const std::vector<Purchase>& purchases)
{
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(purchases.size()));
    for (size_t line = 0; line < purchases.size(); ++line)
        lines.append(AfterSale::listLine(static_cast<int>(line) + 1, purchases[line]));
    return lines;
}

void MainWindow::showPurchaseLines(const QStringList& lines)
{
    // Every line of one height: a card of a million purchases fills the list without
    // measuring each of them.
    m_purchaseList->setUniformItemSizes(true);
    if (!m_cardBusy) {
        m_purchaseList->clear();
        m_purchaseList->addItems(lines);
        return;
    }
    // From the front, where the list drops lines without moving the rest; each turn of
    // the events lays the list out again, which costs by the lines it holds.
    QAbstractItemModel* model = m_purchaseList->model();
    while (m_purchaseList->count() > 0) {
        model->removeRows(0, std::min(kLinesDroppedPerSlice, m_purchaseList->count()));
        letWindowAnswer();
    }
    // Left as a clear leaves it: no current line.
    m_purchaseList->clear();
    for (qsizetype from = 0; from < lines.size(); from += kLinesAddedPerSlice) {
        m_purchaseList->addItems(lines.mid(from, kLinesAddedPerSlice));
        letWindowAnswer();
    }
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
    if (isBigCard(m_card.bytesOnDisk().size())) {
        // Every line after the removed one is numbered anew: the worker makes them, and the
        // list takes them in slices, the window live meanwhile.
        beginCardWork();
        QStringList lines;
        const std::vector<Purchase>& purchases = m_draft.purchases();
        runCardWork([&purchases, &lines] { lines = purchaseLines(purchases); });
        showPurchaseLines(lines);
        runCardWork([&lines] { lines = {}; });
        endCardWork();
    } else {
        fillPurchaseList();
    }
    m_purchaseList->setCurrentRow(PurchaseDraft::lineAfterRemoval(line, count));
    saveCard();
    if (shownRemoved)
        restoreNewPurchase();
}

#include "back_button.h"
#include "card_store.h"
#include "catalogue_file.h"
#include "file_messages.h"
#include "main_window.h"
#include "purchase_confirmation.h"
#include "buyer_list_panel.h"
#include "window_texts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>

namespace {

// Digits with at most one "." or ",": the only sums that read back as they were typed.
bool isNumericSumma(const QString& summa)
{
    int separators = 0;
    bool digits = false;
    for (const QChar c : summa) {
        if (c >= u'0' && c <= u'9')
            digits = true;
        else if ((c == u'.' || c == u',') && ++separators == 1)
            continue;
        else
            return false;
    }
    return digits;
}

} // namespace

void MainWindow::kOK_Click()
{
    UsrForma1->waitForIndex();
    const auto fail = [this](const char16_t* text, QWidget* field) {
        m_services.messages.error(this, QString::fromUtf16(text));
        field->setFocus();
    };
    if (NewPurchaseMode && PokupkaTxt[0]->text().isEmpty())
        return fail(PurchaseTexts::kNoSurname, PokupkaTxt[0]);
    if (PokupkaTxt[3]->text().isEmpty())
        return fail(PurchaseTexts::kNoDay, PokupkaTxt[3]);
    if (PokupkaTxt[4]->text().isEmpty())
        return fail(PurchaseTexts::kNoYear, PokupkaTxt[4]);
    if (PokupkaTovar->currentText().isEmpty())
        return fail(PurchaseTexts::kNoTovar, PokupkaTovar);
    if (PokupkaTxt[5]->text().isEmpty())
        return fail(PurchaseTexts::kNoSumma, PokupkaTxt[5]);
    if (!isNumericSumma(PokupkaTxt[5]->text()))
        return fail(PurchaseTexts::kSummaNotNumber, PokupkaTxt[5]);

    const Purchase typed = panelPurchase();

    if (NewPurchaseMode) {
        const QString surname = PokupkaTxt[0]->text();
        const QString homePhone = PokupkaTxt[1]->text();
        const QString workPhone = PokupkaTxt[2]->text();
        const int row = m_d.buyers.findBuyer(surname, homePhone, workPhone);
        if (row < 0) {
            m_services.messages.error(this,
                                      QString::fromUtf16(PurchaseTexts::kBuyerPrefix) + surname +
                                          QString::fromUtf16(PurchaseTexts::kBuyerNotFound));
            FileNewKlient_Click();
            BzDTxt[0]->setText(surname);
            BzDTxt[5]->setText(homePhone);
            BzDTxt[6]->setText(workPhone);
            BzDTxt[2]->setFocus();
            return;
        }
        // Appended to the file only; when this is the open card, the card's save takes the
        // record in before it writes the file anew.
        // Taken before the write, which the indexes follow.
        const BuyerEntry buyer = m_d.buyers.row(row);
        const QString fileName = buyer.fileName;
        const StoreOutcome out = m_d.cardStore().append(fileName, typed);
        // Another till is writing this card anew: the clerk keeps the panel and presses OK again.
        if (out.status == StoreStatus::Busy) {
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
                                                      PokupkaMesac->currentText(), typed.year, typed.goods,
                                                      typed.itemLineCount() / 2));
        updateCatalogue(typed.goods);
        EditNewPokupka_Click();
        // Printable until the next purchase is started.
        keepPrintable(PrintablePurchase {fileName, -1, typed});
        return;
    }

    Purchase& shown = m_d.purchase(PurchaseRow);
    const bool tovarChanged = shown.goods != typed.goods;
    const int storedMonth = shown.month;
    shown = typed;
    // A stored month outside the list shows no selection; keep it rather than write -1.
    if (typed.month < 0)
        shown.month = storedMonth;
    if (tovarChanged && PurchaseRow < PokupkiLst->count()) {
        delete PokupkiLst->takeItem(PurchaseRow);
        PokupkiLst->insertItem(PurchaseRow, purchaseLine(PurchaseRow + 1, typed.goods));
        // Removing the selected line leaves none selected; the list must not pick a
        // neighbour that a Delete would then remove.
        PokupkiLst->setCurrentRow(-1);
        PokupkiLst->clearSelection();
    }
    FileSave_Click();
    updateCatalogue(typed.goods);
    Back1_CLICKED();
}

Purchase MainWindow::panelPurchase() const
{
    Purchase p;
    p.day = PokupkaTxt[3]->text();
    p.month = PokupkaMesac->currentIndex();
    p.year = PokupkaTxt[4]->text();
    p.goods = PokupkaTovar->currentText();
    p.sum = PokupkaTxt[5]->text();
    // A cell Items does not hold is an empty line, so the count always matches the lines.
    for (qsizetype i = 0; i < 2 * static_cast<qsizetype>(IzdelieLst->count()); ++i)
        p.addItemLine(m_d.Items.value(i));
    return p;
}

void MainWindow::updateCatalogue(const QString& tovar)
{
    const QString lowered = tovar.toLower();
    QStringList entries;
    entries.reserve(PokupkaTovar->count());
    for (int i = 0; i < PokupkaTovar->count(); ++i) {
        const QString entry = PokupkaTovar->itemText(i);
        if (entry.toLower() == lowered)
            return;
        entries.append(entry);
    }
    // Inserting into an empty box would make the new entry current and change the edit text.
    const QString editText = PokupkaTovar->currentText();
    PokupkaTovar->insertItem(static_cast<int>(CatalogueFile::sortedInsertPosition(entries, tovar)), tovar);
    if (PokupkaTovar->currentText() != editText)
        PokupkaTovar->setEditText(editText);
    m_d.TovaryChanged = true;
}

void MainWindow::EditNewPokupka_Click()
{
    m_justWritten.reset();
    Label1[1]->setText(QString::fromUtf16(WindowTexts::kNewPurchaseHeading));
    NewPurchaseMode = true;
    PurchaseRow = PokupkiLst->count();
    PokupkaTxt[0]->clear();
    PokupkaTxt[1]->clear();
    PokupkaTxt[2]->clear();
    const QDate today = m_services.clock.today();
    PokupkaTxt[3]->setText(QString::number(today.day()));
    PokupkaMesac->setCurrentIndex(today.month() - 1);
    PokupkaTxt[4]->setText(QString::number(today.year()));
    PokupkaTovar->setEditText(QString());
    PokupkaTxt[5]->clear();
    PokupkaTxt[6]->clear();
    PokupkaTxt[7]->clear();
    resetItems();
    // During start-up the window is not shown yet: nothing to focus then.
    if (PokupkaTxt[0]->isVisible())
        PokupkaTxt[0]->setFocus();
    Q_EMIT printablePurchaseChanged();
}

void MainWindow::Back1_CLICKED()
{
    Back1->hide();
    Label1[1]->setText(QString::fromUtf16(WindowTexts::kNewPurchaseHeading));
    const PendingPurchase& parked = NewPurchase();
    PokupkaTxt[0]->setText(parked.surname);
    PokupkaTxt[1]->setText(parked.homePhone);
    PokupkaTxt[2]->setText(parked.workPhone);
    PokupkaTxt[3]->setText(parked.day);
    PokupkaMesac->setCurrentIndex(parked.month);
    PokupkaTxt[4]->setText(parked.year);
    PokupkaTovar->setEditText(parked.goods);
    PokupkaTxt[5]->setText(parked.sum);
    resetItems();
    for (int k = 0; k < parked.itemLineCount() / 2; ++k)
        AddIzdelie(parked.itemLine(2 * k), parked.itemLine(2 * k + 1));
    NewPurchaseMode = true;
    PokupkaTxt[0]->setFocus();
    Q_EMIT printablePurchaseChanged();
}

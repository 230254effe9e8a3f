#include "back_button.h"
#include "main_window.h"
#include "window_texts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

void MainWindow::showSelectedPurchase()
{
    const int row = selectedLine(PokupkiLst);
    if (row < 0)
        return;
    Label1[1]->setText(QString::fromUtf16(WindowTexts::kRecordedPurchaseHeading));
    if (NewPurchaseMode) {
        Back1->show();
        PendingPurchase& parked = NewPurchase();
        parked.surname = PokupkaTxt[0]->text();
        parked.homePhone = PokupkaTxt[1]->text();
        parked.workPhone = PokupkaTxt[2]->text();
        const Purchase typed = panelPurchase();
        parked.day = typed.day;
        parked.month = typed.month;
        parked.year = typed.year;
        parked.goods = typed.goods;
        parked.sum = typed.sum;
        parked.clearItems();
        for (const QString& line : typed.itemLines())
            parked.addItemLine(line);
    }
    resetItems();
    PokupkaTxt[0]->clear();
    PokupkaTxt[1]->clear();
    PokupkaTxt[2]->clear();
    const Purchase shown = m_d.purchase(row);
    PokupkaTxt[3]->setText(shown.day);
    PokupkaMesac->setCurrentIndex(shown.month);
    PokupkaTxt[4]->setText(shown.year);
    PokupkaTovar->setEditText(shown.goods);
    PokupkaTxt[5]->setText(shown.sum);
    // A stray odd last line has no partner and is not shown.
    for (int i = 0; i < shown.itemLineCount() / 2; ++i)
        AddIzdelie(shown.itemLine(2 * i), shown.itemLine(2 * i + 1));
    NewPurchaseMode = false;
    PurchaseRow = row;
    Q_EMIT printablePurchaseChanged();
}

void MainWindow::DelPokupku1_Click()
{
    const int a = selectedLine(PokupkiLst);
    if (a < 0)
        return;
    const int n = PokupkiLst->count();
    const QString prompt = QString::fromUtf16(PurchaseTexts::kAskDelPokupku) + PokupkiLst->item(a)->text() +
        QString::fromUtf16(PurchaseTexts::kAskEnd);
    if (!m_services.messages.ask(this, prompt))
        return;

    // The last element keeps a copy of its old contents and is never shown or saved again.
    for (int i = a; i <= n - 2; ++i) {
        Purchase next = m_d.purchase(i + 1);
        m_d.purchase(i) = std::move(next);
    }
    PokupkiLst->clear();
    for (int i = 0; i <= n - 2; ++i)
        PokupkiLst->addItem(purchaseLine(i + 1, m_d.purchase(i).goods));
    PokupkiLst->setCurrentRow(a < n - 1 ? a : a - 1);

    // The purchase on the panel moves up with the lines below the deleted one, so that OK
    // later stores the edits into it and not into its neighbour.
    const bool shownDeleted = !NewPurchaseMode && a == PurchaseRow;
    if (a < PurchaseRow)
        --PurchaseRow;
    FileSave_Click();
    if (shownDeleted)
        Back1_CLICKED();
}

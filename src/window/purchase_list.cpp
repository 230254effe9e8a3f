#include "back_button.h"
#include "frm_forma.h"
#include "window_texts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

void frmForma::showSelectedPurchase()
{
    const int row = selectedLine(PokupkiLst);
    if (row < 0)
        return;
    Label1[1]->setText(QString::fromUtf16(WindowTexts::kRecordedPurchaseHeading));
    if (NewPurchaseMode) {
        Back1->show();
        NewTovarCls& parked = NewPurchase();
        parked.Familiya = PokupkaTxt[0]->text();
        parked.Telephon1 = PokupkaTxt[1]->text();
        parked.Telephon2 = PokupkaTxt[2]->text();
        const TovarCls typed = panelPurchase();
        parked.Day = typed.Day;
        parked.Mesac = typed.Mesac;
        parked.God = typed.God;
        parked.Tovar = typed.Tovar;
        parked.Summa = typed.Summa;
        parked.Clear();
        for (const QString& line : typed.itemLines())
            parked.NewIzdelie(line);
    }
    resetItems();
    PokupkaTxt[0]->clear();
    PokupkaTxt[1]->clear();
    PokupkaTxt[2]->clear();
    const TovarCls shown = m_d.purchase(row);
    PokupkaTxt[3]->setText(shown.Day);
    PokupkaMesac->setCurrentIndex(shown.Mesac);
    PokupkaTxt[4]->setText(shown.God);
    PokupkaTovar->setEditText(shown.Tovar);
    PokupkaTxt[5]->setText(shown.Summa);
    // A stray odd last line has no partner and is not shown.
    for (int i = 0; i < shown.ListCount() / 2; ++i)
        AddIzdelie(shown.List(2 * i), shown.List(2 * i + 1));
    NewPurchaseMode = false;
    PurchaseRow = row;
}

void frmForma::DelPokupku1_Click()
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
        TovarCls next = m_d.purchase(i + 1);
        m_d.purchase(i) = std::move(next);
    }
    PokupkiLst->clear();
    for (int i = 0; i <= n - 2; ++i)
        PokupkiLst->addItem(purchaseLine(i + 1, m_d.purchase(i).Tovar));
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

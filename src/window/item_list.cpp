/*
 * Keeps the item list widget in step with the items of m_draft: line n of the widget is item n of
 * the draft, both from 0, while the shown numbers start at 1. Each change goes to the draft first
 * and then to the widget.
 */
#include "item_editor.h"
#include "main_window.h"
#include "window_texts.h"

#include <QListWidget>

// Asks for the selection, not the current row, as a line can be current without being selected.
int MainWindow::selectedLine(const QListWidget* list)
{
    const auto selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

void MainWindow::fillItemList()
{
    // This drops the selection too; a caller that wants one sets it afterwards.
    m_itemList->clear();
    for (int item = 0; item < m_draft.itemCount(); ++item)
        m_itemList->addItem(itemListLine(item + 1, m_draft.itemName(item), m_draft.itemSerialNumber(item)));
}

void MainWindow::addItem(const QString& name, const QString& serialNumber)
{
    m_draft.addItem(name, serialNumber);
    // The count already includes the new item, so it is its 1-based number.
    m_itemList->addItem(itemListLine(m_draft.itemCount(), name, serialNumber));
}

void MainWindow::editSelectedItem()
{
    const int item = selectedLine(m_itemList);
    if (item < 0)
        return;
    ItemEditor dialog(m_draft.itemName(item), m_draft.itemSerialNumber(item), m_services.messages, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // OK on unchanged texts touches neither the list nor its selection.
    if (!m_draft.editItem(item, dialog.name(), dialog.serialNumber()))
        return;
    if (QListWidgetItem* line = m_itemList->item(item))
        line->setText(itemListLine(item + 1, dialog.name(), dialog.serialNumber()));
    m_itemList->setCurrentRow(item);
}

void MainWindow::removeSelectedItem()
{
    const int item = selectedLine(m_itemList);
    if (item < 0)
        return;
    // Taken before the removal, because lineAfterRemoval() is given the old count.
    const int count = m_itemList->count();
    const QString prompt = QString::fromUtf16(PurchaseTexts::kAskRemoveItem) + m_itemList->item(item)->text() +
        QString::fromUtf16(PurchaseTexts::kAskEnd);
    if (!m_services.messages.ask(this, prompt))
        return;

    m_draft.removeItem(item);
    fillItemList();
    m_itemList->setCurrentRow(PurchaseDraft::lineAfterRemoval(item, count));
}

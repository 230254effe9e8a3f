#include "main_window.h"
#include "item_editor.h"
#include "window_texts.h"

#include <QListWidget>

int MainWindow::selectedLine(const QListWidget* list)
{
    const auto selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

void MainWindow::resetItems()
{
    IzdelieLst->clear();
    m_d.Items = QStringList {QString()};
}

void MainWindow::AddIzdelie(const QString& name, const QString& serialNumber)
{
    const qsizetype n = IzdelieLst->count();
    // Cells past the list are leftovers; the new pair overwrites or follows them.
    m_d.Items.resize(2 * n + 2);
    m_d.Items[2 * n] = name;
    m_d.Items[2 * n + 1] = serialNumber;
    IzdelieLst->addItem(izdelieLine(static_cast<int>(n) + 1, name, serialNumber));
}

void MainWindow::editSelectedItem()
{
    if (selectedLine(IzdelieLst) < 0)
        return;
    ItemEditor dialog(m_d.Items, IzdelieLst, m_services.messages, this);
    dialog.exec();
}

void MainWindow::DelIzdelie1_Click()
{
    const int a = selectedLine(IzdelieLst);
    if (a < 0)
        return;
    const int n = IzdelieLst->count();
    const QString prompt = QString::fromUtf16(PurchaseTexts::kAskDelIzdelie) + IzdelieLst->item(a)->text() +
        QString::fromUtf16(PurchaseTexts::kAskEnd);
    if (!m_services.messages.ask(this, prompt))
        return;

    // The last pair stays behind as a leftover; only cells 0 to 2n-3 are read from now on.
    QStringList& items = m_d.Items;
    for (qsizetype i = 2 * qsizetype(a); i <= 2 * qsizetype(n) - 3; ++i)
        items[i] = items[i + 2];
    IzdelieLst->clear();
    for (int p = 1; p <= n - 1; ++p)
        IzdelieLst->addItem(izdelieLine(p, items.at(2 * qsizetype(p - 1)), items.at(2 * qsizetype(p - 1) + 1)));
    IzdelieLst->setCurrentRow(a < n - 1 ? a : a - 1);
}

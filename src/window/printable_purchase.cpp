#include "main_window.h"

#include <QComboBox>
#include <QLineEdit>

std::optional<PrintablePurchase> MainWindow::printablePurchase() const
{
    if (!m_draft.showingNewPurchase()) {
        if (m_currentFile.isEmpty())
            return std::nullopt;
        // What the card holds, not edits on the panel that OK has not recorded.
        const int line = m_draft.shownLine();
        return PrintablePurchase {m_currentFile, line, m_draft.purchase(line)};
    }
    return m_justWritten;
}

void MainWindow::keepPrintable(PrintablePurchase written)
{
    m_justWritten = std::move(written);
    Q_EMIT printablePurchaseChanged();
}

void MainWindow::watchNextPurchase()
{
    // The clerk typing or choosing anything on the emptied panel starts the next purchase;
    // the one just written is then no longer the one a receipt is for.
    const auto started = [this] {
        if (!m_justWritten || !m_draft.showingNewPurchase())
            return;
        m_justWritten.reset();
        Q_EMIT printablePurchaseChanged();
    };
    for (QLineEdit* box : purchaseEdits())
        connect(box, &QLineEdit::textEdited, this, started);
    connect(m_goodsBox->lineEdit(), &QLineEdit::textEdited, this, started);
    connect(m_goodsBox, &QComboBox::activated, this, started);
    connect(m_purchaseMonthBox, &QComboBox::activated, this, started);
}

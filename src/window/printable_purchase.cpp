#include "main_window.h"

#include <QComboBox>
#include <QLineEdit>

std::optional<PrintablePurchase> MainWindow::printablePurchase() const
{
    if (!NewPurchaseMode) {
        if (CurFile.isEmpty() || PurchaseRow < 0 || PurchaseRow >= static_cast<int>(m_d.Purchases.size()))
            return std::nullopt;
        // What the card holds, not edits on the panel that OK has not recorded.
        return PrintablePurchase {CurFile, PurchaseRow, m_d.Purchases[static_cast<size_t>(PurchaseRow)]};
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
        if (!m_justWritten || !NewPurchaseMode)
            return;
        m_justWritten.reset();
        Q_EMIT printablePurchaseChanged();
    };
    for (QLineEdit* box : PokupkaTxt)
        connect(box, &QLineEdit::textEdited, this, started);
    connect(PokupkaTovar->lineEdit(), &QLineEdit::textEdited, this, started);
    connect(PokupkaTovar, &QComboBox::activated, this, started);
    connect(PokupkaMesac, &QComboBox::activated, this, started);
}

/*
 * Matches a buyer being entered against the index and lets the clerk pick an existing card. Both
 * functions return an index row, or -1 for none; existingCardFor narrows the matches, then
 * chooseSimilarBuyer asks, skipping files already in m_dismissedFiles.
 */
#include "card_format.h"
#include "card_store.h"
#include "main_window.h"
#include "similar_buyers_dialog.h"

#include <QLineEdit>
#include <QStringList>

int MainWindow::chooseSimilarBuyer(const std::vector<SimilarBuyer>& similar)
{
    std::vector<int> rows;
    QStringList lines;
    for (const SimilarBuyer& s : similar) {
        const BuyerEntry& e = m_shop.buyers.row(s.row);
        if (m_dismissedFiles.contains(e.fileName))
            continue;
        rows.push_back(s.row);
        lines << similarBuyerLine(e.fullName, e.homePhone, e.workPhone);
    }
    if (rows.empty())
        return -1;
    SimilarBuyersDialog dialog(lines, this);
    dialog.exec();
    if (dialog.chosen() >= 0)
        return rows[static_cast<size_t>(dialog.chosen())];
    // Asked once: the new card the clerk chose must not bring the same question back.
    for (const int row : rows)
        m_dismissedFiles << m_shop.buyers.row(row).fileName;
    return -1;
}

int MainWindow::existingCardFor(const CardFields& card)
{
    std::vector<SimilarBuyer> similar = m_shop.buyers.similarBuyers(
        card.surname, BuyerIndex::joinName(card.surname, card.name, card.patronymic), card.homePhone, card.workPhone);
    // The same name alone is another person unless the date of birth is the same too.
    std::erase_if(similar, [&](const SimilarBuyer& s) {
        if (s.phoneMatches)
            return false;
        OpenCard other;
        // A card that cannot be opened cannot confirm the birth date, so its match is dropped.
        if (!m_shop.cardStore().open(m_shop.buyers.row(s.row).fileName, other).ok())
            return true;
        const CardFields& born = other.data().card;
        // Dates blank on both cards compare equal and keep the match.
        return born.birthDay.trimmed() != card.birthDay.trimmed() || born.birthMonth != card.birthMonth ||
            born.birthYear.trimmed() != card.birthYear.trimmed();
    });
    return chooseSimilarBuyer(similar);
}

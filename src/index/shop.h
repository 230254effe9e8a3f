#pragma once

#include "buyer_index.h"
#include "card_store.h"
#include "search_index.h"
#include "purchase.h"

#include <QString>
#include <QStringList>
#include <vector>

// The program-wide state, one object made at start and handed to the windows.
struct Shop
{
    // The program folder, always ending in exactly one "/".
    QString appDir;
    BuyerIndex buyers;
    // Every purchase and item, row by row as BuyerIndex.
    SearchIndex search;
    // Set by the program's start-up: the cards are read off the user interface thread
    // while the window is already up. Otherwise a rebuild is done when it returns.
    bool loadInBackground = false;
    // Element i belongs to line i of the purchase list of the open card.
    std::vector<Purchase> Purchases;
    // Name and serial number of item i of the purchase panel in cells 2i and 2i+1.
    QStringList Items {QString()};
    bool TovaryChanged = false;

    int buyerCount() const { return buyers.buyerCount(); }
    // An element never filled reads as an empty purchase, created on first use.
    Purchase& purchase(int i)
    {
        if (i >= static_cast<int>(Purchases.size()))
            Purchases.resize(static_cast<size_t>(i) + 1);
        return Purchases[static_cast<size_t>(i)];
    }
    QString bazaDir() const { return appDir + QStringLiteral("Baza/"); }
    QString cardPath(const QString& fileName) const { return bazaDir() + fileName; }

    // Every read and write of a card file goes through this one store. It follows appDir,
    // which the panel sets only once it is made, and keeps its observer when appDir moves.
    CardStore& cardStore()
    {
        if (m_cardStore.bazaDir() != bazaDir())
            m_cardStore.setBazaDir(bazaDir());
        return m_cardStore;
    }

private:
    CardStore m_cardStore {QString()};
};

// appDir from a program folder path: exactly one trailing separator.
QString appDirFrom(const QString& programDir);

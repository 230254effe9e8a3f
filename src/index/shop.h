#pragma once

#include "buyer_index.h"
#include "card_store.h"
#include "search_index.h"

#include <QString>

// The program's data, one object made at start and handed to the windows; what a window
// is working on is its own.
struct Shop
{
    // The program folder, always ending in exactly one "/".
    QString appDir;
    // The card folder the shop set, ending in one "/"; empty: Baza in appDir.
    QString cardFolder;
    BuyerIndex buyers;
    // Every purchase and item, row by row as BuyerIndex.
    SearchIndex search;
    // Set by the program's start-up: the cards are read off the user interface thread
    // while the window is already up. Otherwise a rebuild is done when it returns.
    bool loadInBackground = false;
    // The till's own folder for the index cache, so that a start reads only the cards that
    // changed since the last reading; empty: every card is read, and no cache is written.
    QString indexCacheDir;
    // Set by the program's start-up: the folder is looked at again while the program runs,
    // so that other tills' changes are read into both indexes within seconds.
    bool followFolder = false;

    int buyerCount() const { return buyers.buyerCount(); }
    QString bazaDir() const { return cardFolder.isEmpty() ? appDir + QStringLiteral("Baza/") : cardFolder; }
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

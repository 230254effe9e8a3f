#pragma once

#include "card_format.h"
#include "card_store.h"

#include <QString>

// One till working on a Baza folder through the card store, as the window does: open a
// card, change it and save it, append a purchase, delete a purchase, create a new buyer.
// Every outcome is either done or refused with a reason the clerk would be told.
class Till
{
public:
    explicit Till(QString bazaDir);

    struct Outcome
    {
        bool done = false;
        QString why; // for a refusal: "busy", "changed", "protected", "failed", "name"
        QString fileName; // for a new buyer, the name taken
    };

    // Reads the card as the window opens it; false when it cannot be read.
    bool open(const QString& fileName);
    const CardData& openCard() const { return m_card.data(); }
    // Writes the open card anew with these fields and purchases.
    Outcome save(const CardFields& fields, const std::vector<Purchase>& purchases);
    Outcome append(const QString& fileName, const Purchase& purchase);
    Outcome createBuyer(const CardFields& fields, int buyerCount);

    // The purchase a till records under a marker ("A-17"): every field follows from it, so
    // a record read back can be checked whole.
    static Purchase purchaseFor(const QString& marker, int seq);

private:
    CardStore m_store;
    OpenCard m_card;
};

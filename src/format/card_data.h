#pragma once

#include "purchase.h"

#include <QString>
#include <vector>

// A card in memory, as the card format reads and writes it (card_format.h); apart, so that
// what only holds a card does not depend on how its bytes are read.
// The buyer's own lines of a card file, in memory.
struct CardFields
{
    QString surname; // line 1
    QString name; // line 2
    QString patronymic; // line 3
    QString homePhone; // line 4
    QString workPhone; // line 5
    QString birthDay; // line 6
    int birthMonth = 0; // line 7, 0-based; -1 for "no selection"
    QString birthYear; // line 8
    bool operator==(const CardFields&) const = default;
};

struct CardData
{
    CardFields card;
    // A month line that held no number in -1..11 is kept out of card.birthMonth:
    // the window then keeps its previous selection.
    bool birthMonthValid = true;
    std::vector<Purchase> purchases;
    // The 1-based number of the first line longer than CardFile::kLongestLine, 0 when none.
    // Such lines are cut to that length, as no window could show them; the card then no
    // longer reads as its file holds it and must never be written back.
    qsizetype longLine = 0;
};

// The first five lines, as the buyer index needs them.
struct IndexFields
{
    QString surname;
    QString name;
    QString patronymic;
    QString homePhone;
    QString workPhone;
};

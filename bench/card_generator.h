#pragma once

#include "card_format.h"

#include <QString>
#include <cstdint>
#include <vector>

// Made-up but realistic buyer cards for the benchmarks; the same seed gives the same cards.
class CardGenerator
{
public:
    explicit CardGenerator(std::uint64_t seed = 20060302);

    CardFields nextCard();
    // 0 to maxPurchases purchases of 0 to 3 items each.
    std::vector<Purchase> nextPurchases(int maxPurchases = 6);
    Purchase nextPurchase();

private:
    std::uint64_t next();
    int below(int n);
    QString digits(int count);
    QString letters(int count);
    QString serial();

    std::uint64_t m_state;
};

// Writes count card files 00000001.dat ... into bazaDir (which must exist). False on a
// write failure.
bool writeCards(const QString& bazaDir, int count, std::uint64_t seed = 20060302);

#pragma once

#include "purchase.h"

#include <QString>

// A purchase a receipt can be made for.
struct PrintablePurchase
{
    QString fileName; // the buyer's card
    int number = -1; // 0-based place in the card; -1: just appended, so the last one like it
    Purchase purchase;
};

#pragma once

#include "card_store.h"
#include "printable_purchase.h"

#include <optional>

class WindowHost;
struct Services;
struct Shop;

// The purchase to print and its card as it stands on disk, whatever is typed in the boxes;
// nothing when no purchase can be printed or the card cannot be read (said to the clerk).
struct PrintableCard
{
    PrintablePurchase purchase;
    OpenCard card;
};

std::optional<PrintableCard> openPrintableCard(WindowHost& host, Shop& shop, const Services& services);

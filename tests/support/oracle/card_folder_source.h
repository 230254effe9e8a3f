#pragma once

#include "buyer_index.h"
#include "sale_figures.h"

#include <QString>

// Every purchase of the buyer index's cards, read from their files at each visit: row
// order, file order within a card. Stands in for the background index in tests.
// `buyers` must outlive the source.
PurchaseSource cardFolderPurchases(const BuyerIndex& buyers, QString bazaDir);

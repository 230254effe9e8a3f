#pragma once

#include "sale_figures.h"

struct Shop;
class IndexLoader;

// Every purchase of the shop as the background index holds it, rows as in the buyer index.
// A visit made before the first reading of the cards is in place waits for it under the
// busy pointer: figures of half-read cards would mislead. Both must outlive the source.
PurchaseSource shopPurchases(const Shop& shop, IndexLoader& loader);

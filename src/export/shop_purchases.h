#pragma once

#include "sale_figures.h"

struct Shop;
class WindowHost;

// Every purchase of the shop as the background index holds it, rows as in the buyer index.
// A visit made before the first reading of the cards is in place waits for it: figures of
// half-read cards would mislead. Both must outlive the source.
PurchaseSource shopPurchases(const Shop& shop, WindowHost& host);

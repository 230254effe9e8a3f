#pragma once

#include "card_reading.h"
#include "sale_figures.h"

struct Shop;
class WindowHost;

// Every purchase of the shop as the background index holds it, rows as in the buyer index.
// A visit made before the first reading of the cards is in place waits for it: figures of
// half-read cards would mislead. A visit made while a later reading runs waits for that
// one too, so the index cannot be put in place under the visit. Both must outlive the source.
PurchaseSource shopPurchases(const Shop& shop, WindowHost& host);

// The reading those purchases come from, as the index knows it.
CardReadingNote shopReading(WindowHost& host);

#pragma once

struct Shop;
struct Services;
class SearchWindow;
class WindowHost;

// Правка -> «Возврат…», «Обмен…», «Приём в ремонт…», «Выдача из ремонта…» for the item
// selected in a recorded purchase of the card, and the same, with the same keys, in the
// search window for the item of its current row. Each record is appended to the card that
// sold the item, under the card's lock.
void installAfterSale(WindowHost& host, Shop& shop, const Services& services, SearchWindow* search);

#include "shop_purchases.h"

#include "shop.h"
#include "window_host.h"

PurchaseSource shopPurchases(const Shop& shop, WindowHost& host)
{
    return [&shop, &host](const PurchaseVisitor& visit) {
        host.waitForFirstReading();
        shop.search.forEachPurchase(visit);
    };
}

#include "shop_purchases.h"

#include "shop.h"
#include "index_loader.h"

#include <QCursor>
#include <QGuiApplication>

PurchaseSource shopPurchases(const Shop& shop, IndexLoader& loader)
{
    return [&shop, &loader](const PurchaseVisitor& visit) {
        if (!loader.ready() && loader.running()) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            loader.wait();
            QGuiApplication::restoreOverrideCursor();
        }
        shop.search.forEachPurchase(visit);
    };
}

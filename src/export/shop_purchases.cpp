#include "shop_purchases.h"

#include "declare.h"
#include "index_loader.h"

#include <QCursor>
#include <QGuiApplication>

PurchaseSource shopPurchases(const Declare& declare, IndexLoader& loader)
{
    return [&declare, &loader](const PurchaseVisitor& visit) {
        if (!loader.ready() && loader.running()) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            loader.wait();
            QGuiApplication::restoreOverrideCursor();
        }
        declare.Search.forEachPurchase(visit);
    };
}

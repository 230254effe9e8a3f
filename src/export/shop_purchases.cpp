#include "shop_purchases.h"

#include "index_loader.h"
#include "shop.h"
#include "window_host.h"

#include <QCursor>
#include <QGuiApplication>

PurchaseSource shopPurchases(const Shop& shop, WindowHost& host)
{
    return [&shop, &host](const PurchaseVisitor& visit) {
        host.waitForFirstReading();
        // The visit lets events through (a progress bar's), and among them the one that
        // puts a finished reading in place.
        IndexLoader& loader = host.indexLoader();
        if (loader.running()) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            loader.wait();
            QGuiApplication::restoreOverrideCursor();
        }
        shop.search.forEachPurchase(visit);
    };
}

CardReadingNote shopReading(WindowHost& host)
{
    return [&host] {
        const IndexLoader& loader = host.indexLoader();
        return CardReading {loader.readAt(), loader.skipped()};
    };
}

#pragma once

#include "money.h"
#include "sale_figures.h"

#include <QByteArray>
#include <QString>
#include <vector>

// The figures of the sales report for a period, from one visit of every purchase.
struct SalesFigures
{
    qint64 purchases = 0;
    qint64 items = 0;
    Money sum;
    bool operator==(const SalesFigures&) const = default;
};

struct SalesReport
{
    struct Month
    {
        int year = 0;
        int month = 0; // 1..12
        SalesFigures figures;
    };
    struct Goods
    {
        QString name; // as first met; names differing in case only are one goods
        SalesFigures figures;
    };

    Sales::Period period;
    SalesFigures total;
    // Every month the period touches, in order, also those without a sale.
    std::vector<Month> months;
    // In the order first met; the window sorts them as the clerk asks.
    std::vector<Goods> goods;
    // Purchases whose date cannot be read: counted apart, as they belong to no period.
    qint64 undated = 0;
    // After-sale records of the period: a return's refund counts against the sums of its
    // month, of the total and of the goods row «Возвраты», and is no purchase; repairs and
    // exchanges are no sales and are only counted here.
    qint64 returns = 0;
    qint64 exchanges = 0;
    qint64 repairsTaken = 0;
    qint64 repairsGiven = 0;

    // A month as the tables name it: "Январь 2006".
    static QString monthTitle(const Month& m);

    static SalesReport build(const PurchaseSource& source, const Sales::Period& period);

    // «Возвратов: 1, обменов: 0, принято в ремонт: 2, выдано из ремонта: 1»; empty when
    // the period has no after-sale records.
    QString afterSaleLine() const;

    // The report as a spreadsheet: totals, then the months, then the goods.
    QByteArray toCsv() const;
};

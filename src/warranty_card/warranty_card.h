#pragma once

#include "card_data.h"
#include "purchase.h"
#include "warranty_terms.h"

#include <QString>
#include <QStringList>
#include <vector>

// The lines of one гарантийный талон, ready to be laid out on paper. Qt Core only.
struct WarrantyCard
{
    struct Item
    {
        QString name;
        QString serial;
        QString end; // "15.06.2026", or "без даты" when the sale's date cannot be read
        bool operator==(const Item&) const = default;
    };

    QStringList shop; // as on the receipt
    QString title; // "Гарантийный талон"
    QString buyer; // "Покупатель: Петров Иван Сергеевич"
    QString saleDate; // "Дата продажи: 15.06.2025"
    QString goods; // "Товар: Телевизор"
    std::vector<Item> items;
    QString conditionsTitle;
    QStringList conditions; // a paragraph each
    QString seller;
    QString stamp; // "М.П."
    std::vector<QStringList> coupons; // the lines of each tear-off coupon
};

namespace WarrantyCardText {

inline constexpr int kCoupons = 3;

// `conditions` as the shop set them, a paragraph a line.
// The warranty runs for the period of the purchase's goods name in `terms`, and for the
// days each item has been in repair since, as the card's records after the purchase (its
// place `number` among `card`'s purchases; -1: none after it) tell.
WarrantyCard make(const QStringList& shop,
                  const QString& conditions,
                  const CardFields& buyer,
                  const Purchase& purchase,
                  const WarrantyTerms& terms,
                  const std::vector<Purchase>& card = {},
                  int number = -1);

} // namespace WarrantyCardText

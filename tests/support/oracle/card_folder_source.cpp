/*
 * Builds a callback over the buyer index that opens and decodes the card files again on each run
 * and passes their purchases one by one to the visitor.
 */
#include "card_folder_source.h"

#include "card_format.h"
#include "safe_file.h"

PurchaseSource cardFolderPurchases(const BuyerIndex& buyers, QString bazaDir)
{
    // The index is held by reference, the folder by value. File names are appended to bazaDir with
    // no separator added.
    return [&buyers, bazaDir = std::move(bazaDir)](const PurchaseVisitor& visit) {
        for (int r = 0; r < buyers.buyerCount(); ++r) {
            // A card that cannot be read has no purchases to tell of.
            const ReadResult file = SafeFile::readAll(bazaDir + buyers.row(r).fileName);
            if (file.error != FileError::None)
                continue;
            const CardData card = CardFile::decode(file.data);
            int number = 0;
            for (const Purchase& t : card.purchases) {
                IndexedPurchase p;
                p.row = r;
                // Starts again at 0 for each card: three purchases get 0, 1, 2.
                p.number = number++;
                p.day = t.day;
                p.month = t.month;
                p.year = t.year;
                p.goods = t.goods;
                p.sum = t.sum;
                p.itemLines = t.itemLines();
                visit(p);
            }
        }
    };
}

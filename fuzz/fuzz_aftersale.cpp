// After-sale records are read from card files anyone may edit: whatever the bytes, a
// purchase read as a record is written back exactly as it stood, and a refund the program
// would store survives the reading of the card.
#include "after_sale_record.h"
#include "card_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CardData card =
        CardFile::decode(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (const Purchase& p : card.purchases) {
        const std::optional<AfterSale::Record> r = AfterSale::read(p);
        check(AfterSale::isRecord(p.goods) || !r);
        if (r) {
            check(AfterSale::write(*r) == p);
            check(!AfterSale::describe(*r).isEmpty());
        }
        const QString refund = AfterSale::storedRefund(p.sum);
        check(refund.isEmpty() || CardFile::normaliseSumma(refund) == refund);
    }
    return 0;
}

// Card files come from outside (copied, hand-edited, torn by a crash): the readers must take
// any bytes, and what they read must write back and read again the same.
#include "card_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool sameData(const CardData& a, const CardData& b)
{
    return a.card == b.card && a.purchases == b.purchases;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const CardData card = CardFile::decode(bytes);
    const QByteArray written = CardFile::encodeCard(card.card, card.purchases);
    const CardData again = CardFile::decode(written);
    check(sameData(card, again));
    check(CardFile::encodeCard(again.card, again.purchases) == written);

    // The save guard: split the input where its first byte says, as if the tail had been
    // appended after the card was opened.
    const qsizetype split = size > 0 ? static_cast<qsizetype>(data[0] % (size + 1)) : 0;
    const QByteArrayView before = bytes.first(split);
    if (const auto added = CardFile::appendedPurchases(before, bytes)) {
        const CardData old = CardFile::decode(before);
        std::vector<TovarCls> joined = old.purchases;
        joined.insert(joined.end(), added->begin(), added->end());
        check(old.card == card.card);
        check(joined == card.purchases);
    }
    // Whatever the writer appends is always taken in.
    if (!card.purchases.empty()) {
        const QByteArray record = CardFile::encodePurchase(card.purchases.back());
        const auto taken = CardFile::appendedPurchases(written, QByteArray(written + record));
        check(taken && taken->size() == 1 && taken->front() == card.purchases.back());
    }

#ifdef TALLYROLL_FUZZ_INDEX_FIELDS
    // The index reads the first five lines as opening a card does.
    const IndexFields head = CardFile::decodeIndexFields(bytes);
    check(head.surname == card.card.surname && head.name == card.card.name && head.patronymic == card.card.patronymic &&
          head.homePhone == card.card.homePhone && head.workPhone == card.card.workPhone);
#endif
    return 0;
}

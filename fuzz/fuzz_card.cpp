// Card files come from outside (copied, hand-edited, torn by a crash): the readers must take
// any bytes, and what they read must write back and read again the same.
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

bool sameData(const CardData& a, const CardData& b)
{
    return a.card == b.card && a.purchases == b.purchases;
}

// The bytes as the card store leaves them before it appends: the last line ended, then
// the empty lines that complete a torn last record.
QByteArray completed(QByteArrayView bytes)
{
    QByteArray out = bytes.toByteArray();
    if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r'))
        out += "\r\n";
    const qsizetype missing = CardFile::linesMissingAtEnd(bytes);
    out += QByteArray("\r\n").repeated(missing);
    return out;
}

Purchase probe()
{
    Purchase p;
    p.day = QStringLiteral("2");
    p.month = 2;
    p.year = QStringLiteral("2006");
    p.goods = QStringLiteral("Probe");
    p.sum = QStringLiteral("10");
    p.addItemLine(QStringLiteral("A"));
    p.addItemLine(QStringLiteral("1"));
    return p;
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
        // A torn last record reads with the empty lines that completed it for an append.
        const CardData old = CardFile::decode(before.size() == bytes.size() ? before.toByteArray() : completed(before));
        std::vector<Purchase> joined = old.purchases;
        joined.insert(joined.end(), added->begin(), added->end());
        check(old.card == card.card);
        check(joined == card.purchases);
    }
    // A record appended after the completion of a torn card reads back as a purchase of
    // its own, and an open card takes it in.
    if (const qsizetype missing = CardFile::linesMissingAtEnd(bytes); missing > 0 && missing <= 4096) {
        const QByteArray now = completed(bytes) + CardFile::encodePurchase(probe());
        const auto taken = CardFile::appendedPurchases(bytes, now);
        check(taken && taken->size() == 1 && taken->front() == probe());
        const CardData whole = CardFile::decode(now);
        check(!whole.purchases.empty() && whole.purchases.back() == probe());
    }
    // The same after the card store cut off the empty lines the card ended in.
    if (const qsizetype cut = CardFile::emptyLinesStart(bytes); cut >= 0) {
        const QByteArray now = bytes.first(cut).toByteArray() + CardFile::encodePurchase(probe());
        const auto taken = CardFile::appendedPurchases(bytes, now);
        check(taken && taken->size() == 1 && taken->front() == probe());
        const CardData whole = CardFile::decode(now);
        check(!whole.purchases.empty() && whole.purchases.back() == probe());
        check(sameData(
            CardData {whole.card, whole.birthMonthValid, {whole.purchases.begin(), whole.purchases.end() - 1}}, card));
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

// The receipt journal lies beside Baza where anyone may edit it: any bytes must read,
// every entry read must be one the journal could have written, and each must be written
// and read back the same.
#include "receipt_journal.h"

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
    int skipped = -1;
    const std::vector<ReceiptEntry> entries = ReceiptJournal::parse(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), &skipped);
    check(skipped >= 0);
    for (const ReceiptEntry& e : entries) {
        check(e.number > 0 && e.sale.occurrence > 0 && e.time.isValid() && !e.card.isEmpty());
        const QByteArray line = ReceiptJournal::encode(e);
        check(line.count('\n') == 1 && line.endsWith('\n'));
        int again = -1;
        const std::vector<ReceiptEntry> back = ReceiptJournal::parse(line, &again);
        check(again == 0 && back.size() == 1 && back.front() == e);
    }
    return 0;
}

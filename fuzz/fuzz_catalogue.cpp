// Tovary.ini comes from outside: any bytes must read, and the entries must write back and
// read again unchanged, in their sorted order.
#include "catalogue_file.h"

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
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    QStringList entries = CatalogueFile::decode(bytes);
    const QByteArray written = CatalogueFile::encode(entries);
    check(CatalogueFile::decode(written) == entries);

    // Collation is the slow part; a few hundred entries show its faults as well as more.
    if (entries.size() > 300)
        entries.resize(300);
    CatalogueFile::sortEntries(entries);
    QStringList resorted = entries;
    CatalogueFile::sortEntries(resorted);
    check(resorted == entries);
    for (qsizetype i = 0; i < entries.size(); ++i)
        check(CatalogueFile::sortedInsertPosition(entries, entries.at(i)) > i);
    return 0;
}

#include "catalogue_format.h"

#include "collator.h"
#include "cp1251.h"
#include "text_lines.h"

#include <QCollatorSortKey>
#include <algorithm>

namespace CatalogueFile {

QStringList decode(QByteArrayView bytes)
{
    const TextLines lines(bytes);
    QStringList out;
    out.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        out.append(lines.text(i));
    return out;
}

QByteArray encode(const QStringList& entries)
{
    QByteArray out;
    for (const QString& entry : entries) {
        QByteArray bytes = Cp1251::encode(entry);
        // An entry holding a line end would come back as two entries.
        bytes.replace('\r', ' ');
        bytes.replace('\n', ' ');
        out += bytes;
        out += "\r\n";
    }
    return out;
}

void sortEntries(QStringList& entries)
{
    const QCollator collator = makeCollator();
    // One key per entry rather than a collation per comparison.
    std::vector<std::pair<QCollatorSortKey, QString>> keyed;
    keyed.reserve(static_cast<size_t>(entries.size()));
    for (const QString& e : entries)
        keyed.emplace_back(collator.sortKey(e), e);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    for (qsizetype i = 0; i < entries.size(); ++i)
        entries[i] = std::move(keyed[static_cast<size_t>(i)].second);
}

qsizetype sortedInsertPosition(const QStringList& sortedEntries, const QString& entry)
{
    // Sort keys here as in sortEntries: QCollator::compare() orders an empty text before
    // texts whose keys equal its own, which would put an entry out of the sorted order.
    const QCollator collator = makeCollator();
    const QCollatorSortKey key = collator.sortKey(entry);
    const auto it = std::upper_bound(
        sortedEntries.begin(), sortedEntries.end(), key,
        [&](const QCollatorSortKey& k, const QString& e) { return k.compare(collator.sortKey(e)) < 0; });
    return it - sortedEntries.begin();
}

} // namespace CatalogueFile

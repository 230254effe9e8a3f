#include "catalogue_format.h"

#include "collation.h"
#include "cp1251.h"
#include "text_lines.h"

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
    // Names that differ only in case keep the order they came in, as the goods box has
    // always kept them.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QString& a, const QString& b) { return Collation::compareIgnoringCase(a, b) < 0; });
}

qsizetype sortedInsertPosition(const QStringList& sortedEntries, const QString& entry)
{
    const auto it =
        std::upper_bound(sortedEntries.begin(), sortedEntries.end(), entry,
                         [](const QString& a, const QString& b) { return Collation::compareIgnoringCase(a, b) < 0; });
    return it - sortedEntries.begin();
}

} // namespace CatalogueFile

/*
 * Sorts the names once when they are loaded and puts each later one in at its place, so add counts
 * on the order setNames left.
 */
#include "goods_catalogue.h"

#include "catalogue_format.h"

void GoodsCatalogue::setNames(QStringList names)
{
    CatalogueFile::sortEntries(names);
    m_names = std::move(names);
    m_changed = false;
}

qsizetype GoodsCatalogue::add(const QString& name)
{
    // Lower case serves the comparison only; the name is stored as typed.
    const QString lowered = name.toLower();
    for (const QString& entry : std::as_const(m_names)) {
        if (entry.toLower() == lowered)
            return -1;
    }
    const qsizetype at = CatalogueFile::sortedInsertPosition(m_names, name);
    m_names.insert(at, name);
    m_changed = true;
    return at;
}

/*
 * Keeps the entries in a list, in order, with a hash from goods key to list index beside it. set
 * is the one method that changes either, and the two must stay in step, because entryOf indexes
 * the list straight from the hash.
 */
#include "warranty_terms.h"

void WarrantyTerms::setDefaultMonths(int months)
{
    if (months >= 1 && months <= Warranty::kLongestMonths)
        m_defaultMonths = months;
}

QString WarrantyTerms::keyOf(QStringView goods)
{
    return goods.trimmed().toString().toLower();
}

void WarrantyTerms::set(const Entry& entry)
{
    const QString key = keyOf(entry.goods);
    if (key.isEmpty())
        return;
    Entry e = entry;
    e.goods = entry.goods.trimmed();
    if (e.months < 1 || e.months > Warranty::kLongestMonths)
        e.months = 0;
    const auto at = m_places.constFind(key);
    if (e.months == 0 && !e.complex) {
        if (at == m_places.cend())
            return;
        m_entries.removeAt(*at);
        // Removal moves the later entries down by one, so their stored places are rebuilt from the
        // list.
        m_places.clear();
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            m_places.insert(keyOf(m_entries[i].goods), i);
        return;
    }
    if (at != m_places.cend()) {
        // The entry keeps its place in the order but takes the new spelling of the name.
        m_entries[*at] = e;
        return;
    }
    m_places.insert(key, m_entries.size());
    m_entries.append(e);
}

WarrantyTerms::Entry WarrantyTerms::entryOf(QStringView goods) const
{
    const auto at = m_places.constFind(keyOf(goods));
    if (at == m_places.cend())
        return {goods.toString(), 0, false};
    return m_entries[*at];
}

Warranty::Term WarrantyTerms::termOf(QStringView goods) const
{
    const Entry e = entryOf(goods);
    return {e.months > 0 ? e.months : m_defaultMonths, e.complex};
}

/*
 * Keeps file names with their stamps in an open-addressed table whose slots hold entry numbers,
 * while the entries point into one shared string of names. Setting, finding and removing a name go
 * through the same probe. Removal only clears a mark, so entry numbers and name bytes stay put,
 * and a name set again takes its old entry.
 */
#include "seen_cards.h"

#include <bit>

namespace {

// Twice the entries rounded up to a power of two, at least 16: 9 entries give 18, so 32 slots.
size_t slotsFor(size_t entries)
{
    return std::bit_ceil(std::max<size_t>(16, entries * 2));
}

} // namespace

void SeenCards::reserve(size_t cards, size_t nameBytes)
{
    m_names.reserve(nameBytes);
    m_entries.reserve(cards);
    if (m_slots.size() < slotsFor(cards))
        rehash(slotsFor(cards));
}

size_t SeenCards::slotOf(std::string_view name) const
{
    const size_t mask = m_slots.size() - 1;
    size_t s =
        static_cast<size_t>(indexCacheHash(QByteArrayView(name.data(), static_cast<qsizetype>(name.size())))) & mask;
    // Ends because at least half the slots are free; a removed name still matches its own entry
    // here.
    for (;; s = (s + 1) & mask) {
        const qint32 e = m_slots[s];
        if (e < 0)
            return s;
        if (nameOf(static_cast<size_t>(e)) == name)
            return s;
    }
}

void SeenCards::rehash(size_t slotCount)
{
    m_slots.assign(slotCount, -1);
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_slots[slotOf(nameOf(i))] = static_cast<qint32>(i);
}

void SeenCards::put(Entry& e, const Stamp& stamp)
{
    // No file system gives a time part outside a second; held as "read it again" if one did.
    const bool fits = stamp.nanoseconds >= 0 && stamp.nanoseconds < 1'000'000'000;
    e.size = fits ? stamp.size : -1;
    e.seconds = fits ? stamp.seconds : 0;
    e.nanoseconds = fits ? static_cast<quint32>(stamp.nanoseconds) : 0;
}

void SeenCards::set(std::string_view name, const Stamp& stamp)
{
    // Growing comes before the probe, since a rehash would make the slot number stale; removed
    // entries count too.
    if (m_slots.size() < slotsFor(m_entries.size() + 1))
        rehash(slotsFor(m_entries.size() + 1));
    const size_t s = slotOf(name);
    if (m_slots[s] >= 0) {
        Entry& e = m_entries[static_cast<size_t>(m_slots[s])];
        if (!e.live)
            ++m_live;
        e.live = 1;
        put(e, stamp);
        return;
    }
    Entry e;
    e.offset = static_cast<quint32>(m_names.size());
    e.live = 1;
    put(e, stamp);
    m_names.append(name);
    m_slots[s] = static_cast<qint32>(m_entries.size());
    m_entries.push_back(e);
    ++m_live;
}

qint32 SeenCards::liveEntry(std::string_view name) const
{
    // With no slots the mask in slotOf would wrap round and the probe would read outside the
    // table.
    if (m_slots.empty())
        return -1;
    const qint32 e = m_slots[slotOf(name)];
    return e >= 0 && m_entries[static_cast<size_t>(e)].live ? e : -1;
}

std::optional<SeenCards::Stamp> SeenCards::find(std::string_view name) const
{
    const qint32 e = liveEntry(name);
    if (e < 0)
        return std::nullopt;
    return stampOf(m_entries[static_cast<size_t>(e)]);
}

bool SeenCards::remove(std::string_view name)
{
    // The entry stays in its slot, so that the names placed after it are still found.
    const qint32 e = liveEntry(name);
    if (e < 0)
        return false;
    m_entries[static_cast<size_t>(e)].live = 0;
    --m_live;
    return true;
}

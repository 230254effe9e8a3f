#pragma once

#include "index_cache.h"

#include <QtGlobal>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What was seen of each card by its file name, as flat as the indexes: one area of the
// names, a fixed-size entry each, and an open-addressed table of entry numbers placed by
// the name's hash. A look makes a new one beside the old for every card of the folder,
// which as a hash of strings cost some 150 bytes a card; this costs some 45.
class SeenCards
{
public:
    using Stamp = IndexCache::Stamp;

    SeenCards() = default;
    // Room for cards names of nameBytes in all, so that filling it moves nothing.
    void reserve(size_t cards, size_t nameBytes);
    // The name's stamp, set anew or added.
    void set(std::string_view name, const Stamp& stamp);
    // None when the name is not held.
    std::optional<Stamp> find(std::string_view name) const;
    bool contains(std::string_view name) const { return liveEntry(name) >= 0; }
    // False when the name was not held.
    bool remove(std::string_view name);
    int size() const { return m_live; }

    // Each name held with its stamp, in no order of use.
    template <class F>
    void forEach(F&& f) const
    {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].live)
                f(nameOf(i), stampOf(m_entries[i]));
        }
    }

private:
    // A name ends where the next one begins: names are only ever added, in entry order.
    struct Entry
    {
        quint32 offset = 0;
        quint32 nanoseconds : 30 = 0;
        quint32 live : 1 = 0;
        qint64 size = 0;
        qint64 seconds = 0;
    };
    std::string_view nameOf(size_t entry) const
    {
        const size_t from = m_entries[entry].offset;
        const size_t to = entry + 1 < m_entries.size() ? m_entries[entry + 1].offset : m_names.size();
        return {m_names.data() + from, to - from};
    }
    static Stamp stampOf(const Entry& e) { return {e.size, e.seconds, static_cast<int>(e.nanoseconds)}; }
    static void put(Entry& e, const Stamp& stamp);
    // The number of the name's entry while it is held; -1 when not.
    qint32 liveEntry(std::string_view name) const;
    // The slot holding the name's entry, or the free slot where it would go.
    size_t slotOf(std::string_view name) const;
    // The table made again at that size, every entry placed anew.
    void rehash(size_t slotCount);

    std::string m_names;
    std::vector<Entry> m_entries;
    // Entry numbers, -1 for a free slot; a power of two, at most half full.
    std::vector<qint32> m_slots;
    int m_live = 0;
};

#pragma once

// What a chunk of the search index holds: written by building (search_index_build.cpp),
// read by queries (search_index_query.cpp). Not for use outside the index.

#include "cp1251.h"
#include "search_index.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace SearchRecords {

// A text of a chunk's block.
struct Ref
{
    quint32 off = 0;
    quint32 len = 0;
};

// The buyer's five lines of a card, in their order: surname, name, patronymic, home phone,
// work phone.
inline constexpr int kCardLines = 5;
using CardLines = std::array<Ref, kCardLines>;

struct CardRec
{
    // The five lines lie one after another in the chunk's text from linesAt, each of its
    // length. A card with a line of kLongLine bytes or more has its five places in the
    // chunk's longLines instead, at linesAt.
    static constexpr quint16 kLongLine = 0xFFFF;
    quint32 linesAt = 0;
    std::array<quint16, kCardLines> lengths {};
    quint16 spare = 0;
    // Each writing of a card into the chunk is a new version with new keys; the keys of
    // older versions stay in the key blocks, unread, until the next rebuild.
    quint32 version = 0;
    quint32 firstPurchase = 0;
    quint32 purchaseCount = 0;

    bool linesApart() const { return lengths[0] == kLongLine; }
};

// Texts that repeat (goods, item names, days, years) are entries of the chunk's
// dictionary, with their word key beside them.
struct DictEntry
{
    Ref text;
    Ref key;
};

struct PurchaseRec
{
    quint32 day = 0, year = 0, goods = 0; // dictionary entries
    Ref sum;
    qint32 month = 0;
    qint32 dateKey = 0;
    quint32 firstItem = 0;
    quint32 lineCount = 0; // item lines as stored; an odd last line is a name without serial
};

struct ItemRec
{
    quint32 name = 0; // dictionary entry
    Ref serial;
};

inline quint32 itemCountOf(const PurchaseRec& p)
{
    return (p.lineCount + 1) / 2;
}

// Between the surname, name and patronymic in a name key, so a hit tells its field; no
// query word holds it.
inline constexpr char kNameFieldEnd = '\x01';

// A key block: keys one after another, each after a line feed, which no key holds.
struct KeyBlock
{
    std::string bytes;
    std::vector<quint32> starts; // where each key begins

    void begin()
    {
        bytes.push_back('\n');
        starts.push_back(static_cast<quint32>(bytes.size()));
    }
    std::string_view key(size_t entry) const
    {
        const size_t from = starts[entry];
        const size_t to = entry + 1 < starts.size() ? starts[entry + 1] - 1 : bytes.size();
        return std::string_view(bytes).substr(from, to - from);
    }
    void shrink()
    {
        bytes.shrink_to_fit();
        starts.shrink_to_fit();
    }
};

struct TextHash
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view> {}(s); }
};

inline std::string_view viewOf(QByteArrayView b)
{
    return std::string_view(b.data(), static_cast<size_t>(b.size()));
}

} // namespace SearchRecords

struct SearchIndex::Chunk
{
    using Ref = SearchRecords::Ref;

    std::string text;
    std::vector<SearchRecords::CardRec> cards;
    std::vector<SearchRecords::PurchaseRec> purchases;
    std::vector<SearchRecords::ItemRec> items;
    std::vector<SearchRecords::DictEntry> dict;
    SearchRecords::KeyBlock serials; // entry i: item i
    SearchRecords::KeyBlock names; // entry v: version v
    SearchRecords::KeyBlock phones; // entries 2v and 2v + 1: home and work phone of version v
    // The card of each version; none while each card is still its own one version.
    std::vector<quint32> versionOwner;
    // The lines of the cards that have one too long for a CardRec's lengths.
    std::vector<SearchRecords::CardLines> longLines;

    // Only while building: text to dictionary entry, made again when needed after the
    // chunk was finished, and the lines of the card being read.
    std::unordered_map<std::string, quint32, SearchRecords::TextHash, std::equal_to<>> intern;
    bool internValid = true;
    bool finished = false;
    std::vector<std::string_view> lines;

    std::string_view view(Ref r) const { return std::string_view(text).substr(r.off, r.len); }
    // A card's five lines where they lie in the text.
    SearchRecords::CardLines linesOf(const SearchRecords::CardRec& card) const
    {
        if (card.linesApart())
            return longLines[card.linesAt];
        SearchRecords::CardLines out;
        quint32 at = card.linesAt;
        for (int i = 0; i < SearchRecords::kCardLines; ++i) {
            out[static_cast<size_t>(i)] = {at, card.lengths[static_cast<size_t>(i)]};
            at += card.lengths[static_cast<size_t>(i)];
        }
        return out;
    }
    QString string(Ref r) const { return Cp1251::decode(QByteArrayView(text.data() + r.off, r.len)); }
    quint32 ownerOf(size_t version) const
    {
        return versionOwner.empty() ? static_cast<quint32>(version) : versionOwner[version];
    }
    bool live(size_t version) const { return cards[ownerOf(version)].version == version; }
};

#include "collation.h"

#include <QChar>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Each UTF-16 code maps to one cell: 0 for a character that weighs nothing, kOther for
// one not named (weighed by its capitals' codes, after all the named ones), else its
// round-1 weight times four plus its round-2 rank.
constexpr uint16_t kOther = 0xFFFF;
// Weights of named characters stay below this, so a sort key holds each in one byte.
constexpr uint32_t kNamedLimit = 0xFF;

// The named characters in round-1 order.
constexpr char16_t kOrder[] = u"\t\n\v\f\r "
                              u"_-–—,;:!?.…·'‘’‚‹›\"“”„«»()[]{}§¶@*/\\&#%‰†‡•`^°©®+±<=>¬|¦~¤$€№™"
                              u"0123456789"
                              u"АБВГДЂЕЄЖЗЅИІЙЈКЛЉМНЊОПРСТЋУФХЦЧЏШЩЪЫЬЭЮЯ"
                              u"ABCDEFGHIJKLMNOPQRSTUVWXYZµ";
// Letters that weigh as the first of their group in round 1, ranked after it in round 2.
constexpr const char16_t* kSameWeight[] = {u"ГЃҐ", u"ЕЁ", u"ІЇ", u"КЌ", u"УЎ"};

using Table = std::array<uint16_t, 0x10000>;

Table makeTable()
{
    Table t {};
    t.fill(kOther);
    for (char16_t c = 0; c < 0x20; ++c)
        t[c] = 0;
    for (char16_t c = 0x7F; c < 0xA0; ++c)
        t[c] = 0;
    t[0xAD] = 0; // soft hyphen
    uint32_t weight = 0;
    for (const char16_t c : kOrder) {
        if (c == u'\0')
            break;
        ++weight;
        Q_ASSERT(weight < kNamedLimit);
        t[c] = t[QChar::toLower(c)] = static_cast<uint16_t>(weight * 4);
    }
    for (const char16_t* group : kSameWeight) {
        const uint16_t base = t[group[0]];
        for (uint16_t rank = 1; group[rank] != u'\0'; ++rank)
            t[group[rank]] = t[QChar::toLower(group[rank])] = static_cast<uint16_t>(base + rank);
    }
    t[0xA0] = t[u' '];
    // Whatever has a named capital weighs as that capital (ı as I), and a capital of a
    // named letter as the letter (Μ as µ).
    for (char32_t c = 0; c < 0x10000; ++c) {
        const auto code = static_cast<char16_t>(c);
        const auto upper = static_cast<char16_t>(QChar::toUpper(c));
        if (t[code] == kOther && t[upper] != kOther)
            t[code] = t[upper];
        else if (t[code] != kOther && t[code] != 0 && t[upper] == kOther)
            t[upper] = t[code];
    }
    return t;
}

const Table& table()
{
    static const Table t = makeTable();
    return t;
}

// A text in one or two pieces, walked one weighing character at a time. A character not
// named weighs as its capital, or as the capitals it becomes (ß as SS), so that the order
// sets case aside as QString::toUpper() does.
class Walk
{
public:
    Walk(QStringView head, QStringView tail)
        : m_at(head.utf16())
        , m_end(head.utf16() + head.size())
        , m_tail(tail.utf16())
        , m_tailEnd(tail.utf16() + tail.size())
    {
    }
    // The next character's code and cell, passing over those that weigh nothing; false at the end.
    bool next(const Table& t, char16_t& code, uint16_t& cell)
    {
        if (m_capitalAt < m_capitals.size()) {
            code = m_capitals[m_capitalAt++].unicode();
            cell = t[code];
            return true;
        }
        for (;;) {
            if (m_at == m_end) {
                if (m_tail == m_tailEnd)
                    return false;
                m_at = m_tail;
                m_end = m_tailEnd;
                m_tail = m_tailEnd;
            }
            code = *m_at++;
            cell = t[code];
            if (cell == kOther)
                return capitalsOf(t, code, cell);
            if (cell != 0)
                return true;
        }
    }

private:
    bool capitalsOf(const Table& t, char16_t& code, uint16_t& cell)
    {
        m_capitals = QString(QChar(code)).toUpper();
        m_capitalAt = 1;
        code = m_capitals[0].unicode();
        cell = t[code];
        return true;
    }

    const char16_t* m_at;
    const char16_t* m_end;
    const char16_t* m_tail;
    const char16_t* m_tailEnd;
    QString m_capitals; // what the last character not named became, and how far it is taken
    qsizetype m_capitalAt = 0;
};

uint32_t primary(char16_t code, uint16_t cell)
{
    return cell == kOther ? kNamedLimit + 1 + code : cell / 4u;
}

uint32_t secondary(uint16_t cell)
{
    return cell == kOther ? 0 : cell % 4u;
}

int sign(int64_t d)
{
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

int compareRound1(QStringView aHead, QStringView aTail, QStringView bHead, QStringView bTail, bool toEndOfB)
{
    const Table& t = table();
    Walk a(aHead, aTail);
    Walk b(bHead, bTail);
    char16_t ca = 0, cb = 0;
    uint16_t wa = 0, wb = 0;
    for (;;) {
        const bool moreA = a.next(t, ca, wa);
        const bool moreB = b.next(t, cb, wb);
        if (!moreB)
            return moreA && toEndOfB ? 1 : 0;
        if (!moreA)
            return -1;
        // The same named cell is the same weight; different cells mostly differ in weight.
        if (wa != wb || wa == kOther) {
            const uint32_t pa = primary(ca, wa);
            const uint32_t pb = primary(cb, wb);
            if (pa != pb)
                return pa < pb ? -1 : 1;
        }
    }
}

int compareRound2(QStringView aHead, QStringView aTail, QStringView bHead, QStringView bTail)
{
    const Table& t = table();
    Walk a(aHead, aTail);
    Walk b(bHead, bTail);
    char16_t ca = 0, cb = 0;
    uint16_t wa = 0, wb = 0;
    // Round 1 found the same weights, so both texts hold as many weighing characters.
    while (a.next(t, ca, wa) && b.next(t, cb, wb)) {
        const uint32_t sa = secondary(wa);
        const uint32_t sb = secondary(wb);
        if (sa != sb)
            return sa < sb ? -1 : 1;
    }
    return 0;
}

int compareRound3(QStringView aHead, QStringView aTail, QStringView bHead, QStringView bTail)
{
    const qsizetype lengthA = aHead.size() + aTail.size();
    const qsizetype lengthB = bHead.size() + bTail.size();
    const auto at = [](QStringView head, QStringView tail, qsizetype i) {
        return i < head.size() ? head[i].unicode() : tail[i - head.size()].unicode();
    };
    const qsizetype n = std::min(lengthA, lengthB);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = at(aHead, aTail, i);
        const char16_t cb = at(bHead, bTail, i);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return sign(lengthA - lengthB);
}

qsizetype sameStart(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    qsizetype same = 0;
    // Four codes at a time while they agree.
    while (same + 4 <= n) {
        uint64_t wa = 0;
        uint64_t wb = 0;
        std::memcpy(&wa, pa + same, sizeof wa);
        std::memcpy(&wb, pb + same, sizeof wb);
        if (wa != wb)
            break;
        same += 4;
    }
    while (same < n && pa[same] == pb[same])
        ++same;
    return same;
}

// Where the texts differ in their first characters, both plain and of different weights,
// that decides; else zero.
int firstDifference(QStringView a, QStringView b)
{
    if (a.isEmpty() || b.isEmpty())
        return 0;
    const Table& t = table();
    const uint16_t wa = t[a.front().unicode()];
    const uint16_t wb = t[b.front().unicode()];
    if (wa == 0 || wb == 0 || wa == kOther || wb == kOther || wa / 4u == wb / 4u)
        return 0;
    return wa / 4u < wb / 4u ? -1 : 1;
}

void putCode(QByteArray& key, char16_t code)
{
    key.append(static_cast<char>(code >> 8));
    key.append(static_cast<char>(code & 0xFF));
}

} // namespace

namespace Collation {

int compare(QStringView a, QStringView b)
{
    return compare(a, QStringView(), b, QStringView());
}

int compare(QStringView aHead, QStringView aTail, QStringView bHead, QStringView bTail)
{
    // What both texts start with weighs the same in every round, so only what follows
    // counts: in a sorted list neighbours mostly share a good part, often a whole name.
    const qsizetype same = sameStart(aHead, bHead);
    aHead = aHead.sliced(same);
    bHead = bHead.sliced(same);
    if (aHead.isEmpty() && bHead.isEmpty()) {
        aHead = aTail;
        bHead = bTail;
        aTail = bTail = QStringView();
    } else if (const int c = firstDifference(aHead, bHead)) {
        return c;
    }
    if (const int c = compareRound1(aHead, aTail, bHead, bTail, true))
        return c;
    if (const int c = compareRound2(aHead, aTail, bHead, bTail))
        return c;
    return compareRound3(aHead, aTail, bHead, bTail);
}

int compareWithin(QStringView a, QStringView b)
{
    const qsizetype same = sameStart(a, b);
    a = a.sliced(same);
    b = b.sliced(same);
    if (const int c = firstDifference(a, b))
        return c;
    const Table& t = table();
    Walk wa(a, QStringView());
    Walk wb(b, QStringView());
    char16_t ca = 0, cb = 0;
    uint16_t ea = 0, eb = 0;
    while (wa.next(t, ca, ea) && wb.next(t, cb, eb)) {
        const uint32_t pa = primary(ca, ea);
        const uint32_t pb = primary(cb, eb);
        if (pa != pb)
            return pa < pb ? -1 : 1;
    }
    return 0;
}

int compareIgnoringCase(QStringView a, QStringView b)
{
    if (const int c = compareRound1(a, QStringView(), b, QStringView(), true))
        return c;
    return compareRound2(a, QStringView(), b, QStringView());
}

int compareStart(QStringView head, QStringView tail, QStringView start)
{
    return compareRound1(head, tail, start, QStringView(), false);
}

Lead leadingWeights(QStringView head, QStringView tail)
{
    const Table& t = table();
    Walk walk(head, tail);
    char16_t code = 0;
    uint16_t cell = 0;
    quint64 bytes[2] = {0, 0};
    for (int taken = 0; taken < 16 && walk.next(t, code, cell); ++taken) {
        const int shift = 8 * (7 - taken % 8);
        // A character not named weighs more than a byte holds: what follows it cannot count.
        if (cell == kOther) {
            bytes[taken / 8] |= quint64(kNamedLimit) << shift;
            break;
        }
        bytes[taken / 8] |= quint64(cell / 4u) << shift;
    }
    return {bytes[0], bytes[1]};
}

QByteArray sortKey(QStringView text)
{
    const Table& t = table();
    QByteArray key;
    key.reserve(text.size() * 4 + 2);
    // Round 1: a named weight in one byte (never 0, never 0xFF), any other character as
    // 0xFF and its code; 0 ends the round, below every weight.
    Walk walk(text, QStringView());
    char16_t code = 0;
    uint16_t cell = 0;
    while (walk.next(t, code, cell)) {
        if (cell == kOther) {
            key.append(static_cast<char>(kNamedLimit));
            putCode(key, code);
        } else {
            key.append(static_cast<char>(cell / 4u));
        }
    }
    key.append('\0');
    // Round 2: one byte per weighing character, rank plus one, with trailing ones dropped
    // (the plain letters that most texts end in), so 0 ending the round stays below all.
    const qsizetype round2 = key.size();
    qsizetype kept = round2;
    walk = Walk(text, QStringView());
    while (walk.next(t, code, cell)) {
        key.append(static_cast<char>(secondary(cell) + 1));
        if (secondary(cell) != 0)
            kept = key.size();
    }
    key.truncate(kept);
    key.append('\0');
    // Round 3: the codes themselves, high byte first.
    for (const QChar c : text)
        putCode(key, c.unicode());
    return key;
}

} // namespace Collation

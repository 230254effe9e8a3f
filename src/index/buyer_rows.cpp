/*
 * Packs the texts of a row into one shared arena and keeps only a start offset, lengths and flags
 * in the record. Both add paths and set make room first, then write the names, the file name, the
 * home phone and the work phone. That order is the format: locate finds a field by summing the
 * sizes of what precedes it. The flags written beside the texts tell readers which were stored as
 * bytes, so the two must change together. joined merges stores by shifting offsets, and assign
 * admits arrays made elsewhere once fits has passed their records.
 */
#include "buyer_rows.h"

#include "cp1251.h"
#include "parallel.h"

#include <algorithm>
#include <cstring>

namespace {

quint32 lengthOf(QStringView text)
{
    return static_cast<quint32>(text.size());
}

// True for an empty text too, which then counts as narrow and takes no units. The test is Latin-1,
// not Windows-1251, so a Cyrillic file name stays wide although Cyrillic names are packed.
bool holdsNarrow(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

// Room enough for a row's texts, however they end up held.
size_t unitsFor(QStringView a, QStringView b, QStringView c, QStringView d, QStringView e, QStringView f)
{
    // An upper bound: packing n characters takes (n + 1) / 2 units, never more than n. The 2
    // covers the blanks between the name parts.
    return static_cast<size_t>(a.size() + b.size() + c.size() + d.size() + e.size() + f.size()) + 2;
}

} // namespace

BuyerRows::Text::Text(const uchar* bytes, quint32 length)
{
    const QByteArrayView held(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
    // Up to 64 characters are widened inside the object itself, without an allocation; m_view then
    // points into it, which is why a Text may not be copied.
    if (length <= kOnStack) {
        Cp1251::decodeInto(held, m_widened);
        m_view = QStringView(m_widened, static_cast<qsizetype>(length));
    } else {
        m_long = Cp1251::decode(held);
        m_view = m_long;
    }
}

void BuyerRows::clear()
{
    // Swapping with an empty vector gives the memory back, where vector's own clear would keep the
    // capacity.
    std::vector<Record>().swap(m_records);
    std::vector<char16_t>().swap(m_arena);
}

void BuyerRows::reserve(size_t rows, size_t units)
{
    m_records.reserve(rows);
    m_arena.reserve(units);
}

// Doubling, so that rows added one at a time cost a copy of the arena now and then only.
void BuyerRows::grow(size_t units)
{
    const size_t need = m_arena.size() + units;
    // With capacity 100, 90 units used and 20 wanted, need is 110 and 200 are reserved.
    if (need > m_arena.capacity())
        m_arena.reserve(std::max(need, 2 * m_arena.capacity()));
}

void BuyerRows::put(QStringView text)
{
    const size_t at = m_arena.size();
    m_arena.resize(at + static_cast<size_t>(text.size()));
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.isEmpty())
        std::memcpy(m_arena.data() + at, text.utf16(), static_cast<size_t>(text.size()) * sizeof(char16_t));
}

quint32 BuyerRows::putField(QStringView text, Field field)
{
    if (!holdsNarrow(text)) {
        put(text);
        return 0;
    }
    const size_t at = m_arena.size();
    const auto length = static_cast<size_t>(text.size());
    // Seven characters take four units, and the spare last byte stays zero.
    m_arena.resize(at + (length + 1) / 2, 0);
    auto* bytes = reinterpret_cast<uchar*>(m_arena.data() + at);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uchar>(text[static_cast<qsizetype>(i)].unicode());
    // Gives 2, 4 or 8 for the file name, home phone and work phone; the caller ORs it into the
    // record.
    return kNarrow << int(field);
}

void BuyerRows::putNames(std::initializer_list<QStringView> texts, Record& e)
{
    e.at = m_arena.size();
    size_t length = 0;
    for (QStringView t : texts)
        length += static_cast<size_t>(t.size());
    // Sized once for all the texts, so bytes stays valid through the loop. The texts run on
    // without padding between them, so a surname held apart starts exactly fullName bytes in.
    m_arena.resize(e.at + (length + 1) / 2, 0);
    auto* bytes = reinterpret_cast<uchar*>(m_arena.data() + e.at);
    for (QStringView t : texts) {
        if (!Cp1251::encodeInto(t, bytes)) {
            // A character Windows-1251 lacks: the names as they are.
            m_arena.resize(e.at);
            for (QStringView w : texts)
                put(w);
            return;
        }
        bytes += t.size();
    }
    // ORed in, as the caller may already have set kSurnameApart.
    e.flags |= kNamesNarrow;
}

void BuyerRows::putNames(QStringView surname, QStringView name, QStringView patronymic, Record& e)
{
    const QStringView blank(u" ");
    // Drops the flags of the row's earlier form when set passes in a copied record.
    e.flags = 0;
    putNames({surname, blank, name, blank, patronymic}, e);
    // Parts of 6, 4 and 8 characters give 20. The blanks are counted even beside an empty part, as
    // they are written, and the surname is always the prefix, so it is never held apart here.
    e.fullName = static_cast<quint32>(surname.size() + name.size() + patronymic.size() + 2);
    e.surname = lengthOf(surname);
}

void BuyerRows::add(QStringView surname,
                    QStringView name,
                    QStringView patronymic,
                    QStringView homePhone,
                    QStringView workPhone,
                    QStringView fileName)
{
    grow(unitsFor(surname, name, patronymic, homePhone, workPhone, fileName));
    Record e;
    putNames(surname, name, patronymic, e);
    e.fileName = lengthOf(fileName);
    e.flags |= putField(fileName, Field::FileName);
    e.homePhone = lengthOf(homePhone);
    e.flags |= putField(homePhone, Field::HomePhone);
    e.workPhone = lengthOf(workPhone);
    e.flags |= putField(workPhone, Field::WorkPhone);
    m_records.push_back(e);
}

void BuyerRows::add(const BuyerEntry& entry)
{
    // An empty surname counts as a prefix, so nothing extra is stored for it.
    const bool apart = !entry.fullName.startsWith(entry.surname);
    grow(unitsFor(entry.fullName, apart ? QStringView(entry.surname) : QStringView(), entry.fileName, entry.homePhone,
                  entry.workPhone, QStringView()));
    Record e;
    e.flags = apart ? kSurnameApart : 0;
    putNames({entry.fullName, apart ? QStringView(entry.surname) : QStringView()}, e);
    e.fullName = lengthOf(entry.fullName);
    e.surname = lengthOf(entry.surname);
    e.fileName = lengthOf(entry.fileName);
    e.flags |= putField(entry.fileName, Field::FileName);
    e.homePhone = lengthOf(entry.homePhone);
    e.flags |= putField(entry.homePhone, Field::HomePhone);
    e.workPhone = lengthOf(entry.workPhone);
    e.flags |= putField(entry.workPhone, Field::WorkPhone);
    m_records.push_back(e);
}

void BuyerRows::set(size_t r,
                    QStringView surname,
                    QStringView name,
                    QStringView patronymic,
                    QStringView homePhone,
                    QStringView workPhone)
{
    // The file name is copied as it is held from the row's old place, which stays put
    // while the room for the new one is made before anything is written.
    Record e = m_records[r];
    quint64 fileAt = 0;
    quint32 fileLength = 0;
    // Must come before putNames, which overwrites the offset and flags that locate reads.
    const bool narrow = locate(e, Field::FileName, fileAt, fileLength);
    const auto fileUnits = static_cast<size_t>(unitsOf(fileLength, narrow));
    grow(unitsFor(surname, name, patronymic, homePhone, workPhone, QStringView()) + fileUnits);
    putNames(surname, name, patronymic, e);
    const size_t to = m_arena.size();
    m_arena.resize(to + fileUnits);
    if (fileUnits > 0)
        std::memcpy(m_arena.data() + to, m_arena.data() + fileAt, fileUnits * sizeof(char16_t));
    e.fileName = fileLength;
    // putNames cleared this flag, and the copied units can be read only with it set as before.
    e.flags |= narrow ? kNarrow << int(Field::FileName) : 0;
    e.homePhone = lengthOf(homePhone);
    e.flags |= putField(homePhone, Field::HomePhone);
    e.workPhone = lengthOf(workPhone);
    e.flags |= putField(workPhone, Field::WorkPhone);
    m_records[r] = e;
}

BuyerEntry BuyerRows::entry(size_t r) const
{
    return {surname(r).toString(), fullName(r).toString(), text(r, Field::FileName), text(r, Field::HomePhone),
            text(r, Field::WorkPhone)};
}

BuyerRows BuyerRows::joined(const std::vector<const BuyerRows*>& parts, unsigned threads)
{
    BuyerRows out;
    // Running totals: arenas of 10, 0 and 5 units start at 0, 10 and 10, and the last entry, 15,
    // is the whole size.
    std::vector<size_t> rowsAt(parts.size() + 1, 0);
    std::vector<size_t> unitsAt(parts.size() + 1, 0);
    for (size_t k = 0; k < parts.size(); ++k) {
        rowsAt[k + 1] = rowsAt[k] + parts[k]->m_records.size();
        unitsAt[k + 1] = unitsAt[k] + parts[k]->m_arena.size();
    }
    out.m_records.resize(rowsAt.back());
    out.m_arena.resize(unitsAt.back());
    const unsigned count = static_cast<unsigned>(std::clamp<size_t>(threads, 1, std::max<size_t>(1, parts.size())));
    Parallel::run(count, [&](unsigned w) {
        // Five parts on two threads go as 0, 2, 4 and 1, 3. The target ranges do not overlap, so
        // no lock is needed.
        for (size_t k = w; k < parts.size(); k += count) {
            const BuyerRows& p = *parts[k];
            if (!p.m_arena.empty())
                std::memcpy(out.m_arena.data() + unitsAt[k], p.m_arena.data(), p.m_arena.size() * sizeof(char16_t));
            Record* to = out.m_records.data() + rowsAt[k];
            for (Record e : p.m_records) {
                // Only the offset depends on the arena; lengths and flags carry over unchanged.
                e.at += unitsAt[k];
                *to++ = e;
            }
        }
    });
    return out;
}

bool BuyerRows::fits(const Record& e, size_t arena)
{
    // Without a surname apart, the surname is read as a prefix of the full name, so a longer one
    // would run into the texts after it.
    if ((e.flags & ~kAllFlags) != 0 || ((e.flags & kSurnameApart) == 0 && e.surname > e.fullName))
        return false;
    if (e.at > arena)
        return false;
    // Each length is below 2^32, so the sum of five cannot wrap a 64-bit count.
    quint64 at = 0;
    quint32 length = 0;
    // The work phone is stored last, so its end is the end of the row. Gaps between rows are
    // accepted, since set leaves them behind.
    const bool narrow = locate(e, Field::WorkPhone, at, length);
    const quint64 end = at + unitsOf(length, narrow);
    return end <= arena;
}

bool BuyerRows::assign(std::vector<Record>&& records, std::vector<char16_t>&& arena)
{
    clear();
    // The accessors index the arena without checks, so one bad record rejects the whole set before
    // anything is moved in.
    for (const Record& e : records) {
        if (!fits(e, arena.size()))
            return false;
    }
    m_records = std::move(records);
    m_arena = std::move(arena);
    return true;
}

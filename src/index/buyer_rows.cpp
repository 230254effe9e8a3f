#include "buyer_rows.h"

#include "parallel.h"

#include <algorithm>
#include <cstring>

namespace {

quint32 lengthOf(QStringView text)
{
    return static_cast<quint32>(text.size());
}

} // namespace

void BuyerRows::clear()
{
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
    if (need > m_arena.capacity())
        m_arena.reserve(std::max(need, 2 * m_arena.capacity()));
}

void BuyerRows::put(QStringView text)
{
    const size_t at = m_arena.size();
    m_arena.resize(at + static_cast<size_t>(text.size()));
    if (!text.isEmpty())
        std::memcpy(m_arena.data() + at, text.utf16(), static_cast<size_t>(text.size()) * sizeof(char16_t));
}

void BuyerRows::putRow(QStringView surname,
                       QStringView name,
                       QStringView patronymic,
                       QStringView homePhone,
                       QStringView workPhone,
                       QStringView fileName,
                       Record& e)
{
    // Room first: fileName may lie in the arena itself.
    grow(static_cast<size_t>(surname.size() + name.size() + patronymic.size() + 2 + fileName.size() + homePhone.size() +
                             workPhone.size()));
    e.at = m_arena.size();
    const QStringView blank(u" ");
    put(surname);
    put(blank);
    put(name);
    put(blank);
    put(patronymic);
    e.fullName = static_cast<quint32>(m_arena.size() - e.at);
    e.surname = lengthOf(surname);
    e.surnameApart = 0;
    e.fileName = lengthOf(fileName);
    put(fileName);
    e.homePhone = lengthOf(homePhone);
    put(homePhone);
    e.workPhone = lengthOf(workPhone);
    put(workPhone);
}

void BuyerRows::add(QStringView surname,
                    QStringView name,
                    QStringView patronymic,
                    QStringView homePhone,
                    QStringView workPhone,
                    QStringView fileName)
{
    Record e;
    putRow(surname, name, patronymic, homePhone, workPhone, fileName, e);
    m_records.push_back(e);
}

void BuyerRows::add(const BuyerEntry& entry)
{
    const bool apart = !entry.fullName.startsWith(entry.surname);
    grow(static_cast<size_t>(entry.fullName.size() + (apart ? entry.surname.size() : 0) + entry.fileName.size() +
                             entry.homePhone.size() + entry.workPhone.size()));
    Record e;
    e.at = m_arena.size();
    e.fullName = lengthOf(entry.fullName);
    put(entry.fullName);
    e.surname = lengthOf(entry.surname);
    e.surnameApart = apart ? 1 : 0;
    if (apart)
        put(entry.surname);
    e.fileName = lengthOf(entry.fileName);
    put(entry.fileName);
    e.homePhone = lengthOf(entry.homePhone);
    put(entry.homePhone);
    e.workPhone = lengthOf(entry.workPhone);
    put(entry.workPhone);
    m_records.push_back(e);
}

void BuyerRows::set(size_t r,
                    QStringView surname,
                    QStringView name,
                    QStringView patronymic,
                    QStringView homePhone,
                    QStringView workPhone)
{
    // The file name is copied from the row's old place, which stays put while the room
    // for the new one is made before anything is written.
    Record e = m_records[r];
    const size_t fileAt = e.at + namesEnd(e);
    const size_t fileLength = e.fileName;
    grow(static_cast<size_t>(surname.size() + name.size() + patronymic.size() + 2 + homePhone.size() +
                             workPhone.size()) +
         fileLength);
    const QStringView file(m_arena.data() + fileAt, static_cast<qsizetype>(fileLength));
    putRow(surname, name, patronymic, homePhone, workPhone, file, e);
    m_records[r] = e;
}

BuyerEntry BuyerRows::entry(size_t r) const
{
    return {surname(r).toString(), fullName(r).toString(), fileName(r).toString(), homePhone(r).toString(),
            workPhone(r).toString()};
}

BuyerRows BuyerRows::joined(const std::vector<const BuyerRows*>& parts, unsigned threads)
{
    BuyerRows out;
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
        for (size_t k = w; k < parts.size(); k += count) {
            const BuyerRows& p = *parts[k];
            if (!p.m_arena.empty())
                std::memcpy(out.m_arena.data() + unitsAt[k], p.m_arena.data(), p.m_arena.size() * sizeof(char16_t));
            Record* to = out.m_records.data() + rowsAt[k];
            for (Record e : p.m_records) {
                e.at += unitsAt[k];
                *to++ = e;
            }
        }
    });
    return out;
}

bool BuyerRows::fits(const Record& e, size_t arena)
{
    if (e.surnameApart > 1 || (e.surnameApart == 0 && e.surname > e.fullName))
        return false;
    // Each length is below 2^32, so the sum of five cannot wrap a 64-bit count.
    const quint64 length = namesEnd(e) + quint64(e.fileName) + e.homePhone + e.workPhone;
    return e.at <= arena && length <= arena - e.at;
}

bool BuyerRows::assign(std::vector<Record>&& records, std::vector<char16_t>&& arena)
{
    clear();
    for (const Record& e : records) {
        if (!fits(e, arena.size()))
            return false;
    }
    m_records = std::move(records);
    m_arena = std::move(arena);
    return true;
}

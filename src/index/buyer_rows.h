#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <vector>

// One row of the buyer index, as a value.
struct BuyerEntry
{
    QString surname;
    QString fullName; // surname, first name and patronymic joined by single blanks
    QString fileName; // bare name inside Baza, such as 00000005.dat
    QString homePhone;
    QString workPhone;
};

// The buyer rows held flat: every row's texts one after another in one arena of UTF-16
// units, which keeps any text exactly, and a fixed record per row. A row rewritten gets
// its texts anew at the arena's end; the old ones stay, unread, until the rows are made
// anew. Views handed out hold only until the next change.
class BuyerRows
{
public:
    struct Record
    {
        quint64 at = 0; // where the row's texts begin in the arena
        // Their lengths, in this order: the full name, the surname when it is not the start
        // of the full name, the file name, the two phones.
        quint32 fullName = 0;
        quint32 surname = 0;
        quint32 surnameApart = 0; // 1 when the surname is written after the full name
        quint32 fileName = 0;
        quint32 homePhone = 0;
        quint32 workPhone = 0;
    };

    size_t size() const { return m_records.size(); }
    void clear();
    void reserve(size_t rows, size_t units);

    // A row of the five lines of a card, the full name joined as the index joins it.
    void add(QStringView surname,
             QStringView name,
             QStringView patronymic,
             QStringView homePhone,
             QStringView workPhone,
             QStringView fileName);
    void add(const BuyerEntry& entry);
    // The row's texts anew; its file name stays.
    void set(size_t r,
             QStringView surname,
             QStringView name,
             QStringView patronymic,
             QStringView homePhone,
             QStringView workPhone);

    QStringView fullName(size_t r) const { return text(m_records[r].at, m_records[r].fullName); }
    QStringView surname(size_t r) const
    {
        const Record& e = m_records[r];
        return text(e.at + (e.surnameApart != 0 ? e.fullName : 0), e.surname);
    }
    QStringView fileName(size_t r) const
    {
        const Record& e = m_records[r];
        return text(e.at + namesEnd(e), e.fileName);
    }
    QStringView homePhone(size_t r) const
    {
        const Record& e = m_records[r];
        return text(e.at + namesEnd(e) + e.fileName, e.homePhone);
    }
    QStringView workPhone(size_t r) const
    {
        const Record& e = m_records[r];
        return text(e.at + namesEnd(e) + e.fileName + e.homePhone, e.workPhone);
    }
    BuyerEntry entry(size_t r) const;

    // The parts one after another, in their order.
    static BuyerRows joined(const std::vector<const BuyerRows*>& parts, unsigned threads);

    const std::vector<Record>& records() const { return m_records; }
    const std::vector<char16_t>& arena() const { return m_arena; }
    // Takes records and an arena made elsewhere; false, leaving the rows empty, when a
    // record is not a row of the arena.
    bool assign(std::vector<Record>&& records, std::vector<char16_t>&& arena);

private:
    static quint64 namesEnd(const Record& e) { return e.fullName + (e.surnameApart != 0 ? quint64(e.surname) : 0); }
    QStringView text(quint64 at, quint32 length) const
    {
        return QStringView(m_arena.data() + at, static_cast<qsizetype>(length));
    }
    static bool fits(const Record& e, size_t arena);
    void grow(size_t units);
    void put(QStringView text);
    void putRow(QStringView surname,
                QStringView name,
                QStringView patronymic,
                QStringView homePhone,
                QStringView workPhone,
                QStringView fileName,
                Record& e);

    std::vector<Record> m_records;
    std::vector<char16_t> m_arena;
};

#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <initializer_list>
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
// units, and a fixed record per row. A file name or phone of no character beyond U+00FF
// (as nearly all are) is held narrow, a byte a character, two to a unit; a row's names,
// when Windows-1251 has every character of them (as the cards' own text does), as its
// bytes, two to a unit; every other text as it is, so any text comes back exactly. A row
// rewritten gets its texts anew at the arena's end; the old ones stay, unread, until the
// rows are made anew. Views handed out hold only until the next change.
class BuyerRows
{
public:
    // A row's name as a view: of the arena, or of its own copy widened from the bytes
    // held. Neither copied nor moved, so its view cannot outlive it unseen: keep the Text
    // for as long as its view is used.
    class Text
    {
    public:
        explicit Text(QStringView held)
            : m_view(held)
        {
        }
        Text(const uchar* bytes, quint32 length);
        Text(const Text&) = delete;
        Text& operator=(const Text&) = delete;
        ~Text() = default;
        QStringView view() const { return m_view; }
        QString toString() const { return m_view.toString(); }

    private:
        static constexpr quint32 kOnStack = 64;
        char16_t m_widened[kOnStack]; // only as much as the view shows is written
        QString m_long;
        QStringView m_view;
    };

    struct Record
    {
        quint64 at = 0; // where the row's texts begin in the arena
        // Their lengths in characters, in this order: the full name, the surname when it
        // is not the start of the full name, the file name, the two phones.
        quint32 fullName = 0;
        quint32 surname = 0;
        quint32 flags = 0; // kSurnameApart, kNarrow << field
        quint32 fileName = 0;
        quint32 homePhone = 0;
        quint32 workPhone = 0;
    };
    static constexpr quint32 kSurnameApart = 1;
    enum class Field { FileName, HomePhone, WorkPhone };
    static constexpr quint32 kNarrow = 2; // shifted by the Field
    static constexpr quint32 kNamesNarrow = 16; // the full name and the surname apart, as Windows-1251
    static constexpr quint32 kAllFlags = 31;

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

    Text fullName(size_t r) const { return name(m_records[r], 0, m_records[r].fullName); }
    Text surname(size_t r) const
    {
        const Record& e = m_records[r];
        return name(e, (e.flags & kSurnameApart) != 0 ? e.fullName : 0, e.surname);
    }
    // Calls f with the field's text as a view, widened on the stack when it is held narrow.
    template <class F>
    decltype(auto) with(size_t r, Field field, F&& f) const
    {
        const Record& e = m_records[r];
        quint64 at = 0;
        quint32 length = 0;
        const bool narrow = locate(e, field, at, length);
        if (!narrow)
            return f(wide(at, length));
        const auto* bytes = reinterpret_cast<const uchar*>(m_arena.data() + at);
        constexpr quint32 kOnStack = 64;
        if (length <= kOnStack) {
            char16_t widened[kOnStack];
            for (quint32 i = 0; i < length; ++i)
                widened[i] = bytes[i];
            return f(QStringView(widened, static_cast<qsizetype>(length)));
        }
        const QString copy = QString::fromLatin1(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
        return f(QStringView(copy));
    }
    QString text(size_t r, Field field) const
    {
        return with(r, field, [](QStringView v) { return v.toString(); });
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
    static quint64 unitsOf(quint32 length, bool narrow) { return narrow ? (quint64(length) + 1) / 2 : length; }
    static bool narrowAt(const Record& e, Field field) { return (e.flags & (kNarrow << int(field))) != 0; }
    // The units the full name and the surname apart take.
    static quint64 namesUnits(const Record& e)
    {
        const quint64 length = quint64(e.fullName) + ((e.flags & kSurnameApart) != 0 ? e.surname : 0);
        return (e.flags & kNamesNarrow) != 0 ? (length + 1) / 2 : length;
    }
    // Where a field starts and how long it is; true when it is held narrow.
    static bool locate(const Record& e, Field field, quint64& at, quint32& length)
    {
        at = e.at + namesUnits(e);
        const quint32 lengths[3] = {e.fileName, e.homePhone, e.workPhone};
        for (int f = 0; f < int(field); ++f)
            at += unitsOf(lengths[f], narrowAt(e, Field(f)));
        length = lengths[int(field)];
        return narrowAt(e, field);
    }
    QStringView wide(quint64 at, quint32 length) const
    {
        return QStringView(m_arena.data() + at, static_cast<qsizetype>(length));
    }
    // length characters of the row's names from the character from.
    Text name(const Record& e, quint32 from, quint32 length) const
    {
        if ((e.flags & kNamesNarrow) == 0)
            return Text(wide(e.at + from, length));
        return Text(reinterpret_cast<const uchar*>(m_arena.data() + e.at) + from, length);
    }
    static bool fits(const Record& e, size_t arena);
    void grow(size_t units);
    void put(QStringView text);
    // Puts a phone or file name, narrow when it can be; gives its flag.
    quint32 putField(QStringView text, Field field);
    // The names' texts one after another: the full name's parts, then the surname when apart.
    void putNames(std::initializer_list<QStringView> texts, Record& e);
    void putNames(QStringView surname, QStringView name, QStringView patronymic, Record& e);

    std::vector<Record> m_records;
    std::vector<char16_t> m_arena;
};

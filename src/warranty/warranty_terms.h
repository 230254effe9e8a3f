#pragma once

#include "warranty_rules.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

// The shop's warranty periods: one per goods name where the shop set one, a default for
// the rest, and which goods are technically complex. Goods names are matched as the goods
// catalogue matches them: without regard to case, and to blanks at either end.
class WarrantyTerms
{
public:
    static constexpr int kDefaultMonths = 12;

    struct Entry
    {
        QString goods;
        int months = 0; // 0: the default period
        bool complex = false;
        bool operator==(const Entry&) const = default;
    };

    int defaultMonths() const { return m_defaultMonths; }
    // A period outside 1..Warranty::kLongestMonths is not taken.
    void setDefaultMonths(int months);

    // In the order they were first set.
    const QList<Entry>& entries() const { return m_entries; }
    // Replaces the entry of the same goods or adds one; an entry with neither a period
    // nor the mark of its own is dropped. A period out of range counts as the default;
    // the goods name is kept without blanks at either end, and a blank one is not taken.
    void set(const Entry& entry);
    // The entry for these goods, or one with the default period and no mark.
    Entry entryOf(QStringView goods) const;
    Warranty::Term termOf(QStringView goods) const;

    bool operator==(const WarrantyTerms& other) const
    {
        return m_defaultMonths == other.m_defaultMonths && m_entries == other.m_entries;
    }

private:
    static QString keyOf(QStringView goods);

    int m_defaultMonths = kDefaultMonths;
    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_places; // key of the goods -> place in m_entries
};

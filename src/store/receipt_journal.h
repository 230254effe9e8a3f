#pragma once

#include "file_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

// The sale a receipt was made for, as the card holds it: enough to find it again when
// purchases before it have been deleted and its place in the card has moved.
struct ReceiptSale
{
    QString date; // "15.06.2005"
    QString sum; // as the card stores it
    QString goods;
    QStringList items; // the item lines: name, serial number, name, ...
    // Among the card's purchases alike in all of the above, the how-many-th (1-based):
    // two equal sales on one day are two receipts.
    int occurrence = 1;

    bool operator==(const ReceiptSale&) const = default;
};

// One number handed out: to which sale of which card, when and by which till.
struct ReceiptEntry
{
    qint64 number = 0;
    QDateTime time; // local time, to the second
    QString till;
    QString card; // the card file's name, "00000005.dat"
    ReceiptSale sale;

    bool operator==(const ReceiptEntry&) const = default;
};

// The shop's receipt numbers: one file beside Baza, shared by every till, UTF-8, a line a
// receipt, only ever appended to, under a lock of its own, so two tills never hand out
// one number and a number once given stays with its sale.
class ReceiptJournal
{
public:
    static constexpr char16_t kFileName[] = u"Cheki.txt";

    explicit ReceiptJournal(const QString& path);
    const QString& path() const { return m_path; }

    struct Read
    {
        FileError error = FileError::None; // a missing file is an empty journal
        std::vector<ReceiptEntry> entries; // in the file's order
        int skipped = 0; // lines that could not be read
    };
    Read read() const;

    struct Taken
    {
        FileError error = FileError::None;
        ReceiptEntry entry;
        bool isNew = false; // false: the sale had its number already
    };
    // The sale's number: the one it was given, or else the next after the highest in the
    // journal, written before it is returned.
    Taken take(const QString& card, const ReceiptSale& sale, const QString& till, const QDateTime& now) const;

    // The entry of this sale of this card, or nullptr.
    static const ReceiptEntry*
    find(const std::vector<ReceiptEntry>& entries, const QString& card, const ReceiptSale& sale);

    // Lines that cannot be read are left out and counted, whatever the bytes.
    static std::vector<ReceiptEntry> parse(QByteArrayView bytes, int* skipped = nullptr);
    // One line, with its line end.
    static QByteArray encode(const ReceiptEntry& entry);

private:
    QString m_path;
};

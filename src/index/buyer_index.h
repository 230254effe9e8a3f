#pragma once

#include "buyer_rows.h"
#include "collation.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

struct IndexFields;

// A row that may be the buyer asked for, and why.
struct SimilarBuyer
{
    int row;
    bool phoneMatches; // false: only the whole name matches
};

// The in-memory table of all buyer cards and its alphabetical view. Rows are numbered by
// folder listing order at each rebuild; between rebuilds rows are only appended or
// rewritten in place. The view is sorted once per rebuild and then kept in order by
// moving single entries.
class BuyerIndex
{
public:
    BuyerIndex();
    ~BuyerIndex();
    BuyerIndex(const BuyerIndex&) = delete;
    BuyerIndex& operator=(const BuyerIndex&) = delete;

    // Takes rows read elsewhere (in listing order) and builds the view over them.
    void adopt(std::vector<BuyerEntry>&& rows);
    void adopt(BuyerRows&& rows);
    // What a reader on several threads makes of each row while it reads, so that taking
    // the rows leaves only the runs to merge and the surnames to file.
    struct Prepared
    {
        std::vector<Collation::Lead> leads; // leadOf, by row
        std::vector<quint32> surnames; // surnameKeyOf, by row
        std::vector<quint32> phones; // phonesKeyOf, by row
        std::vector<int> order; // every row once, in view order within each run (viewLess)
        std::vector<size_t> runs; // where each run of order starts: 0 first, ascending
    };
    // The same with the view's work already done by the reader.
    void adopt(BuyerRows&& rows, Prepared&& prepared);
    // Adds a row from the five lines read at the start of the card file `fileName`.
    static void addEntry(BuyerRows& rows, const IndexFields& fields, QStringView fileName);
    // A row from the five lines, as addEntry files it.
    static BuyerEntry entryFrom(IndexFields&& fields, QString fileName);
    static quint32 surnameKeyOf(QStringView surname);
    static quint32 phonesKeyOf(QStringView homePhone, QStringView workPhone);
    static quint32 phonesKeyOf(const BuyerRows& rows, size_t r);
    // The start of a row's entry text (the full name, "| " and the row number) by
    // Collation::leadingWeights, kept per row so most comparisons never reach the texts.
    static Collation::Lead leadOf(QStringView fullName, int row);
    // The order of the alphabetical view between two rows: their entry texts by
    // Collation::compare, given their leadOf.
    static bool viewLess(const Collation::Lead& leadA,
                         QStringView fullNameA,
                         int rowA,
                         const Collation::Lead& leadB,
                         QStringView fullNameB,
                         int rowB);
    // Trades everything with another table: a build made in the background replaces
    // this one in one step.
    void swap(BuyerIndex& other) noexcept;

    int buyerCount() const { return m_count; }
    // A row's texts; the views hold until the index next changes.
    BuyerEntry row(int r) const { return m_rows.entry(static_cast<size_t>(r)); }
    BuyerRows::Text surnameOf(int r) const { return m_rows.surname(static_cast<size_t>(r)); }
    BuyerRows::Text fullNameOf(int r) const { return m_rows.fullName(static_cast<size_t>(r)); }
    QString fileNameOf(int r) const { return m_rows.text(static_cast<size_t>(r), BuyerRows::Field::FileName); }
    QString homePhoneOf(int r) const { return m_rows.text(static_cast<size_t>(r), BuyerRows::Field::HomePhone); }
    QString workPhoneOf(int r) const { return m_rows.text(static_cast<size_t>(r), BuyerRows::Field::WorkPhone); }

    // Everything the index holds, appended to out as one self-contained little-endian blob.
    void appendFlat(QByteArray& out) const;
    // The index as appendFlat wrote it, taken back without sorting; false, leaving the
    // index empty, when the blob is not one whole and sound.
    bool loadFlat(QByteArrayView in);

    // Appends a row for a new card file; returns its row number. The other fields are
    // set by rewriteRow.
    int appendRow(const QString& fileName);
    // Sets the row from the card boxes; FileName stays.
    void rewriteRow(int r,
                    const QString& surname,
                    const QString& name,
                    const QString& patronymic,
                    const QString& homePhone,
                    const QString& workPhone);

    // The first row whose surname matches without regard to case and whose phones match
    // exactly; -1 when none. Answered from the surname map, not by a scan.
    int findBuyer(const QString& surname, const QString& homePhone, const QString& workPhone) const;
    // Rows that may be the buyer though findBuyer finds none, in row order: the surname
    // matches without regard to case and a phone given (not blank) is one of the row's
    // phones, or the whole name ("Surname Name Patronymic", as fullName) matches without
    // regard to case; an empty fullName matches no row by name.
    std::vector<SimilarBuyer> similarBuyers(const QString& surname,
                                            const QString& fullName,
                                            const QString& homePhone,
                                            const QString& workPhone) const;
    // The whole name as the index joins it, for similarBuyers.
    static QString joinName(const QString& surname, const QString& name, const QString& patronymic);
    // The row holding this file name; -1 when none. Answered from a table of the names,
    // not by a scan.
    int findFile(QStringView fileName) const;

    // The alphabetical view: BuyerCount entries.
    int viewCount() const;
    // " 1 Андреев Иван Иванович"
    QString viewLine(int position) const;
    // The row of the entry at a position of the view.
    int viewRow(int position) const;
    // Where a row's entry stands in the view; -1 for no such row.
    int viewPosition(int row) const;
    // The first position of the view whose full name starts with the text, ignoring case
    // and with Ё taken as Е; -1 when none. A binary search on the view.
    int firstStartingWith(const QString& text) const;

private:
    void buildView();
    void sortView(unsigned slices);
    void mergeRuns(const std::vector<size_t>& bounds, unsigned threads);
    bool entryLess(int a, int b) const;
    void placeInView(int r);
    void takeFromView(int r);
    void fileAllNames();
    void fileRowName(int r);
    void clear();
    bool fileNameIs(const BuyerRows& rows, int r, QStringView fileName) const;
    bool phonesAre(int r, QStringView homePhone, QStringView workPhone) const;
    bool phoneIs(int r, QStringView phone) const;

    struct View;
    BuyerRows m_rows;
    int m_count = 0;
    std::unique_ptr<View> m_view;
    // The rows by their file names: an open-addressed table at most half full, of row
    // numbers (-1: free) placed by the name's hash.
    std::vector<int> m_fileSlots;
};

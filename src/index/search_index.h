#pragma once

#include "indexed_purchase.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct CardData;

// Every purchase and item of every card, row by row as in the buyer index, kept compact:
// the texts of a run of rows sit in one Windows-1251 block and the records point into it.
// The search keys are made once, as the cards are read, and lie one after another in
// blocks of their own, so a query is a few scans over contiguous bytes. Goods, item
// names, days and years repeat a lot and are stored once per run.
class SearchIndex
{
public:
    enum class Kind { Serial, Phone, Name, Goods };
    // Where a name hit was found; the surname ranks first, the patronymic last.
    enum class NameField { Surname, FirstName, Patronymic };

    struct Hit
    {
        int row = 0;
        int purchase = -1; // place in the card, -1 for a buyer without purchases
        int item = -1; // 0-based item of the purchase, -1 for a purchase without items
        Kind kind = Kind::Serial;
        bool exactSerial = false;
        // Found only by reading the query as typed on the other keyboard layout.
        bool otherLayout = false;
        // For a name hit: the first field a query word starts a word of.
        NameField field = NameField::Surname;
    };
    struct Found
    {
        std::vector<Hit> hits; // the first `limit`, best first
        qsizetype total = 0; // every match
    };
    // One result row as the search window shows it.
    struct Line
    {
        QString buyer;
        QString phone;
        QString date;
        QString goods;
        QString item;
        QString serial;
        // The purchase's date as stored, for what is reckoned from it (the warranty).
        QString day;
        int month = -1; // 0-based
        QString year;
    };

    struct Chunk;
    // Consecutive rows, built on one thread and then handed to the index whole.
    class Part
    {
    public:
        Part();
        ~Part();
        Part(Part&&) noexcept;
        Part& operator=(Part&&) noexcept;
        void addCard(const CardData& card);
        // A card file's bytes, read the way opening a card reads them.
        void addCardBytes(QByteArrayView bytes);
        int cardCount() const;
        // Gives back what building needed beyond the data; append does it too.
        void finish();

    private:
        friend class SearchIndex;
        std::unique_ptr<Chunk> m_chunk;
    };

    // One card's records made on any thread, for setPreparedCard on the index's own: that
    // thread then only takes them in, which for a card of a million purchases is far less
    // than reading them. The records never change once made, so copies share them.
    class PreparedCard
    {
    public:
        PreparedCard();
        ~PreparedCard();
        PreparedCard(const PreparedCard&);
        PreparedCard& operator=(const PreparedCard&);
        PreparedCard(PreparedCard&&) noexcept;
        PreparedCard& operator=(PreparedCard&&) noexcept;
        bool isEmpty() const { return !m_chunk; }

    private:
        friend class SearchIndex;
        std::shared_ptr<const Chunk> m_chunk;
    };
    static PreparedCard prepareCard(const CardData& card);

    SearchIndex();
    ~SearchIndex();
    SearchIndex(SearchIndex&&) noexcept;
    SearchIndex& operator=(SearchIndex&&) noexcept;
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    int cardCount() const { return m_cardCount; }
    // Rows of the part follow the rows held so far.
    void append(Part&& part);
    // The card of a row as now written; a row at cardCount() is a new one, and rows
    // before it that were never set are buyers without purchases.
    void setCard(int row, const CardData& card);
    // setCard with the card's records made beforehand; an empty one does nothing. The
    // records are kept as they are, apart from the row's run, so taking them in costs
    // nothing whatever the card's size; what the row held apart before is handed back,
    // to be let go of where that does not hold anyone up.
    PreparedCard setPreparedCard(int row, PreparedCard&& card);

    Found find(QStringView query, int limit) const;
    Line line(const Hit& hit) const;
    void forEachPurchase(const PurchaseVisitor& visit) const;
    // Whether a purchase of one row's card has a goods name starting with `first`, without
    // reading the card's purchases out; false for a row not held.
    bool anyGoodsStartsWith(int row, QChar first) const;
    // The purchases of one row's card, in file order; none for a row not held.
    void forEachPurchaseOf(int row, const PurchaseVisitor& visit) const;

    // The whole index as flat arrays appended to out, for the index cache; loadFlat takes
    // them back, each chunk on a thread of its own, and refuses (leaving the index empty)
    // anything whose counts or places do not hold together. Each chunk's bytes are handed
    // to done once copied, so that they may be let go of.
    void appendFlat(QByteArray& out) const;
    // The same bytes as appendFlat from an 8-byte boundary, handed to sink a chunk at a
    // time, so that a file can be written without the whole index in memory twice.
    void writeFlat(const std::function<void(QByteArrayView)>& sink) const;
    bool loadFlat(QByteArrayView in, const std::function<void(QByteArrayView)>& done = {});
    // What appendFlat appends, in bytes.
    qsizetype flatSize() const;

private:
    Chunk* chunkOf(int row, int& local);
    const Chunk* chunkOf(int row, int& local) const;
    // The chunk of the rows' runs that holds the row, apart or not.
    Chunk* runOf(int row, int& local);

    std::vector<std::unique_ptr<Chunk>> m_chunks;
    std::vector<int> m_firstRows; // of each chunk
    // Cards each in a chunk of its own, by row: their rows in the runs hold an empty card.
    std::map<int, std::shared_ptr<const Chunk>> m_apart;
    int m_cardCount = 0;
};

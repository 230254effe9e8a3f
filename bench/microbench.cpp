// In-process timings of the buyer index and the card file. The index cases use 100,000
// generated cards: TALLYROLL_BENCH_DIR names a folder holding Baza/ from
// "tallyroll-bench generate", otherwise the cards are written to a temporary folder first.
#include "buyer_index.h"
#include "buyer_index_oracle.h"
#include "card_format.h"
#include "card_generator.h"
#include "card_lock.h"
#include "card_store.h"
#include "collation.h"
#include "safe_file.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <numeric>

namespace {

// The number of cards written to the temporary folder. A folder named by the environment may hold
// another number, which is why the cases report the real count as a counter.
constexpr int kBuyers = 100000;

// Builds the index on the first call and hands the same one to every caller, so what one case
// changes the next one sees. Callers fetch it before their timed loop, which keeps the build out
// of the figures.
BuyerIndex& sharedIndex()
{
    // Declared before the table whose initialiser fills it, and kept static so that the temporary
    // folder lasts until the program ends.
    static std::unique_ptr<QTemporaryDir> tmp;
    static std::unique_ptr<BuyerIndex> table = [] {
        QString dir = qEnvironmentVariable("TALLYROLL_BENCH_DIR");
        if (dir.isEmpty()) {
            tmp = std::make_unique<QTemporaryDir>();
            dir = tmp->path();
            QDir().mkpath(dir + QStringLiteral("/Baza"));
            if (!writeCards(dir + QStringLiteral("/Baza"), kBuyers))
                qFatal("cannot write the benchmark cards");
        }
        auto t = std::make_unique<BuyerIndex>();
        BuyerIndexOracle::rebuild(*t, dir + QStringLiteral("/Baza"));
        return t;
    }();
    return *table;
}

void BM_FindBuyerLastRow(benchmark::State& state)
{
    const BuyerIndex& t = sharedIndex();
    const BuyerEntry& last = t.row(t.buyerCount() - 1);
    // Lowered once, outside the loop, so the conversion is not timed.
    const QString surname = last.surname.toLower();
    int found = -1;
    for (auto _ : state) {
        found = t.findBuyer(surname, last.homePhone, last.workPhone);
        benchmark::DoNotOptimize(found);
    }
    state.counters["buyers"] = t.buyerCount();
    // Shows which row the search returned, so a search that stopped early can be told from one
    // that went to the last row.
    state.counters["row"] = found;
}
BENCHMARK(BM_FindBuyerLastRow)->Unit(benchmark::kMicrosecond);

void BM_MoveOneEntryAfterSave(benchmark::State& state)
{
    BuyerIndex& t = sharedIndex();
    const int r = t.buyerCount() / 2;
    // A copy, because the loop overwrites this row while its phones are still being passed in and
    // its surname is needed afterwards.
    const BuyerEntry keep = t.row(r);
    // Between the two ends of the alphabet, so every save moves the entry across the view.
    const QString names[2] = {QStringLiteral("Аабрамов"), QStringLiteral("Яшин")};
    int i = 0;
    for (auto _ : state) {
        // The index flips before use: the first round takes names[1], the next names[0], and so
        // on. Writing the same name twice running would leave the entry where it is and time no
        // move.
        t.rewriteRow(r, names[i ^= 1], QStringLiteral("Иван"), QStringLiteral("Иванович"), keep.homePhone,
                     keep.workPhone);
    }
    t.rewriteRow(r, keep.surname, QString(), QString(), keep.homePhone, keep.workPhone);
    state.counters["buyers"] = t.buyerCount();
}
BENCHMARK(BM_MoveOneEntryAfterSave)->Unit(benchmark::kMicrosecond);

// The alphabetical view of the 100,000 rows, built on one thread three ways: with the
// QCollator key per row the index used to keep, with the project's own full key, and as
// the index does now (sixteen bytes of leading weights per row, then the texts).
std::vector<BuyerEntry> sharedRows()
{
    // The rows are copied out of the index, so the sorting cases time their own work on plain
    // data. An entry's position in the vector is its row number.
    const BuyerIndex& t = sharedIndex();
    std::vector<BuyerEntry> rows;
    rows.reserve(static_cast<size_t>(t.buyerCount()));
    for (int r = 0; r < t.buyerCount(); ++r)
        rows.push_back(t.row(r));
    return rows;
}

// The text the first two cases sort by. The row number separates buyers with the same full name,
// and it compares as text: row 10 comes before row 9.
QString entryText(const BuyerEntry& e, int row)
{
    return e.fullName + QStringLiteral("| ") + QString::number(row);
}

void BM_ViewOrderQCollatorKey(benchmark::State& state)
{
    const std::vector<BuyerEntry> rows = sharedRows();
    const int n = static_cast<int>(rows.size());
    for (auto _ : state) {
        // Set up inside the loop, so each round pays for the collator as well as for the keys and
        // the sort.
        QCollator collator {QLocale(QLocale::Russian, QLocale::Russia)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        collator.setNumericMode(false);
        collator.setIgnorePunctuation(false);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(rows.size());
        for (int r = 0; r < n; ++r)
            keys.push_back(collator.sortKey(entryText(rows[static_cast<size_t>(r)], r)));
        std::vector<int> order(rows.size());
        std::iota(order.begin(), order.end(), 0);
        // Row numbers are sorted rather than entries, so a swap moves one int and the keys stay in
        // row order for lookup.
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]);
            if (c != 0)
                return c < 0;
            // Reached only when the keys are equal, as for texts that differ in case alone. The
            // exact text decides then, and the row number last, so two different rows never
            // compare as equal.
            const int exact = QString::compare(entryText(rows[static_cast<size_t>(a)], a),
                                               entryText(rows[static_cast<size_t>(b)], b), Qt::CaseSensitive);
            return exact != 0 ? exact < 0 : a < b;
        });
        benchmark::DoNotOptimize(order.data());
    }
    state.counters["buyers"] = n;
}
BENCHMARK(BM_ViewOrderQCollatorKey)->Unit(benchmark::kMillisecond);

void BM_ViewOrderCollationKey(benchmark::State& state)
{
    const std::vector<BuyerEntry> rows = sharedRows();
    const int n = static_cast<int>(rows.size());
    for (auto _ : state) {
        std::vector<QByteArray> keys;
        keys.reserve(rows.size());
        for (int r = 0; r < n; ++r)
            keys.push_back(Collation::sortKey(entryText(rows[static_cast<size_t>(r)], r)));
        std::vector<int> order(rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const QByteArray& ka = keys[static_cast<size_t>(a)];
            const QByteArray& kb = keys[static_cast<size_t>(b)];
            // memcmp takes the bytes as unsigned and may look only at the length both keys have.
            // If that part is equal the shorter key goes first: 01 02 before 01 02 03.
            const int c =
                std::memcmp(ka.constData(), kb.constData(), static_cast<size_t>(std::min(ka.size(), kb.size())));
            return c != 0 ? c < 0 : ka.size() < kb.size();
        });
        benchmark::DoNotOptimize(order.data());
    }
    state.counters["buyers"] = n;
}
BENCHMARK(BM_ViewOrderCollationKey)->Unit(benchmark::kMillisecond);

void BM_ViewOrderCollationCompare(benchmark::State& state)
{
    const std::vector<BuyerEntry> rows = sharedRows();
    const int n = static_cast<int>(rows.size());
    for (auto _ : state) {
        std::vector<Collation::Lead> leads(rows.size());
        // No joined text is built here: the name and the row number go in separately, both for the
        // leading weights and for the comparison below.
        for (int r = 0; r < n; ++r)
            leads[static_cast<size_t>(r)] = BuyerIndex::leadOf(rows[static_cast<size_t>(r)].fullName, r);
        std::vector<int> order(rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const auto ua = static_cast<size_t>(a);
            const auto ub = static_cast<size_t>(b);
            return BuyerIndex::viewLess(leads[ua], rows[ua].fullName, a, leads[ub], rows[ub].fullName, b);
        });
        benchmark::DoNotOptimize(order.data());
    }
    state.counters["buyers"] = n;
}
BENCHMARK(BM_ViewOrderCollationCompare)->Unit(benchmark::kMillisecond);

// The index's own build of the view, on its threads.
void BM_BuyerIndexAdopt(benchmark::State& state)
{
    const std::vector<BuyerEntry> rows = sharedRows();
    for (auto _ : state) {
        state.PauseTiming();
        // adopt() takes its rows by move, so each round needs a fresh copy. The copy is made with
        // the clock stopped, and so is the destruction of the index at the end of the round.
        std::vector<BuyerEntry> copy = rows;
        auto t = std::make_unique<BuyerIndex>();
        state.ResumeTiming();
        t->adopt(std::move(copy));
        // Reading from the finished view gives the compiler a result it has to keep.
        benchmark::DoNotOptimize(t->viewRow(0));
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
    state.counters["buyers"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_BuyerIndexAdopt)->Unit(benchmark::kMillisecond);

// A card in both forms, as fields and as encoded bytes, so that the reading and writing cases work
// on the same data.
struct BigCard
{
    CardFields card;
    std::vector<Purchase> purchases;
    QByteArray bytes;
};

const BigCard& bigCard()
{
    static const BigCard c = [] {
        BigCard b;
        // The fixed seed gives the same card in every run, so that the figures of two runs can be
        // compared.
        CardGenerator gen(7);
        b.card = gen.nextCard();
        for (int i = 0; i < 1000; ++i)
            b.purchases.push_back(gen.nextPurchase());
        b.bytes = CardFile::encodeCard(b.card, b.purchases);
        return b;
    }();
    return c;
}

void BM_ReadCard1000Purchases(benchmark::State& state)
{
    const BigCard& c = bigCard();
    for (auto _ : state) {
        CardData d = CardFile::decode(c.bytes);
        benchmark::DoNotOptimize(d);
    }
    // Turns the time into a rate: rounds times the size of the card. Reading and writing use the
    // same size, so their rates compare directly.
    state.SetBytesProcessed(state.iterations() * c.bytes.size());
}
BENCHMARK(BM_ReadCard1000Purchases)->Unit(benchmark::kMicrosecond);

void BM_WriteCard1000Purchases(benchmark::State& state)
{
    const BigCard& c = bigCard();
    for (auto _ : state) {
        QByteArray bytes = CardFile::encodeCard(c.card, c.purchases);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * c.bytes.size());
}
BENCHMARK(BM_WriteCard1000Purchases)->Unit(benchmark::kMicrosecond);

// Recording a purchase on the card of 1000 purchases, the file put back before each round.
// The store reads the card first, to complete a torn last record; the plain case is the
// same lock and append without that read, the yardstick for what the read costs.
template <typename Append>
void appendToBigCard(benchmark::State& state, Append append)
{
    const BigCard& c = bigCard();
    QTemporaryDir tmp;
    // The slash at the end is needed because the path is formed below as baza + name.
    const QString baza = tmp.path() + QStringLiteral("/");
    const QString name = QStringLiteral("00000001.dat");
    CardGenerator gen(11);
    // Drawn once, before the loop: every round appends the same purchase, and making it is not
    // timed.
    const Purchase purchase = gen.nextPurchase();
    for (auto _ : state) {
        state.PauseTiming();
        // Without putting the file back the card would grow by a purchase each round, and later
        // rounds would time a longer read. It is done with the clock stopped.
        if (SafeFile::replace(baza + name, c.bytes) != FileError::None)
            state.SkipWithError("cannot write the card");
        state.ResumeTiming();
        // The callback returns true when the purchase was written; a failure marks the case as an
        // error instead of giving a figure.
        if (!append(baza, name, purchase))
            state.SkipWithError("append failed");
    }
    state.counters["card_bytes"] = static_cast<double>(c.bytes.size());
}

void BM_StoreAppendTo1000Purchases(benchmark::State& state)
{
    appendToBigCard(state, [](const QString& baza, const QString& name, const Purchase& p) {
        // The store is made anew in each round, so its construction is part of the time.
        CardStore store(baza);
        return store.append(name, p).ok();
    });
}
BENCHMARK(BM_StoreAppendTo1000Purchases)->Unit(benchmark::kMicrosecond);

void BM_PlainAppendTo1000Purchases(benchmark::State& state)
{
    appendToBigCard(state, [](const QString& baza, const QString& name, const Purchase& p) {
        CardLock lock(baza + name);
        lock.acquire();
        // Encoding the purchase is timed here too, along with the lock and the write.
        return SafeFile::append(baza + name, CardFile::encodePurchase(p), true) == FileError::None;
    });
}
BENCHMARK(BM_PlainAppendTo1000Purchases)->Unit(benchmark::kMicrosecond);

} // namespace

// Supplies main(), which runs the cases registered above; --benchmark_filter=ViewOrder picks the
// three sorts alone.
BENCHMARK_MAIN();

// In-process timings of the buyer index and the card file. The index cases use 100,000
// generated cards: TALLYROLL_BENCH_DIR names a folder holding Baza/ from
// "tallyroll-bench generate", otherwise the cards are written to a temporary folder first.
#include "buyer_index.h"
#include "buyer_index_oracle.h"
#include "card_format.h"
#include "card_generator.h"
#include "card_lock.h"
#include "card_store.h"
#include "safe_file.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kBuyers = 100000;

BuyerIndex& sharedIndex()
{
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
    const QString surname = last.surname.toLower();
    int found = -1;
    for (auto _ : state) {
        found = t.findBuyer(surname, last.homePhone, last.workPhone);
        benchmark::DoNotOptimize(found);
    }
    state.counters["buyers"] = t.buyerCount();
    state.counters["row"] = found;
}
BENCHMARK(BM_FindBuyerLastRow)->Unit(benchmark::kMicrosecond);

void BM_MoveOneEntryAfterSave(benchmark::State& state)
{
    BuyerIndex& t = sharedIndex();
    const int r = t.buyerCount() / 2;
    const BuyerEntry keep = t.row(r);
    // Between the two ends of the alphabet, so every save moves the entry across the view.
    const QString names[2] = {QStringLiteral("Аабрамов"), QStringLiteral("Яшин")};
    int i = 0;
    for (auto _ : state) {
        t.rewriteRow(r, names[i ^= 1], QStringLiteral("Иван"), QStringLiteral("Иванович"), keep.homePhone,
                     keep.workPhone);
    }
    t.rewriteRow(r, keep.surname, QString(), QString(), keep.homePhone, keep.workPhone);
    state.counters["buyers"] = t.buyerCount();
}
BENCHMARK(BM_MoveOneEntryAfterSave)->Unit(benchmark::kMicrosecond);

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
    const QString baza = tmp.path() + QStringLiteral("/");
    const QString name = QStringLiteral("00000001.dat");
    CardGenerator gen(11);
    const Purchase purchase = gen.nextPurchase();
    for (auto _ : state) {
        state.PauseTiming();
        if (SafeFile::replace(baza + name, c.bytes) != FileError::None)
            state.SkipWithError("cannot write the card");
        state.ResumeTiming();
        if (!append(baza, name, purchase))
            state.SkipWithError("append failed");
    }
    state.counters["card_bytes"] = static_cast<double>(c.bytes.size());
}

void BM_StoreAppendTo1000Purchases(benchmark::State& state)
{
    appendToBigCard(state, [](const QString& baza, const QString& name, const Purchase& p) {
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
        return SafeFile::append(baza + name, CardFile::encodePurchase(p), true) == FileError::None;
    });
}
BENCHMARK(BM_PlainAppendTo1000Purchases)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

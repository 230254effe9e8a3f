// What writing under the card lock costs, against the plain file operations underneath:
// a save through the card store (lock, a read past the caches, compare, replace) against
// a bare replace, and a purchase through the store (lock, end found by reading, write,
// read back) against a bare O_APPEND write with fsync. The card holds 100 purchases.
//   tallyroll-share-bench [--benchmark_repetitions=9]    (TALLYROLL_BENCH_DIR: where to write)
#include "card_generator.h"
#include "card_lock.h"
#include "card_store.h"
#include "safe_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// One folder with one card file, shared by all the benchmarks here. Those that append put the card
// back with reset() when they are done.
struct Folder
{
    QTemporaryDir dir;
    QString baza;
    QString name = QStringLiteral("00000001.dat");
    CardFields card;
    std::vector<Purchase> purchases;
    Purchase purchase;

    Folder()
        : dir(qEnvironmentVariable("TALLYROLL_BENCH_DIR", QDir::tempPath()) + QStringLiteral("/share-bench-XXXXXX"))
    {
        baza = dir.path() + QStringLiteral("/Baza/");
        QDir().mkpath(baza);
        CardGenerator gen(11);
        card = gen.nextCard();
        for (int i = 0; i < 100; ++i)
            purchases.push_back(gen.nextPurchase());
        // Drawn after the card's hundred, so the purchase to append is a separate one and not part
        // of what reset() writes.
        purchase = gen.nextPurchase();
        reset();
    }
    // Replaces the whole file, dropping whatever was appended. A failure ends the process, as no
    // timing would mean anything without the card.
    void reset() const
    {
        if (SafeFile::replace(baza + name, CardFile::encodeCard(card, purchases)) != FileError::None)
            qFatal("cannot write the benchmark card");
    }
};

Folder& folder()
{
    static Folder f;
    return f;
}

void BM_SaveThroughStore(benchmark::State& state)
{
    Folder& f = folder();
    f.reset();
    CardStore store(f.baza);
    // Opened once, outside the timed loop, so only the saves are counted; each round passes the
    // same OpenCard on.
    OpenCard card;
    store.open(f.name, card);
    int i = 0;
    for (auto _ : state) {
        CardFields fields = f.card;
        // A different number each round, 1, 2, 3 and so on, so a round never saves the same fields
        // as the one before it.
        fields.workPhone = QString::number(++i);
        if (!store.save(card, fields, f.purchases, 1).ok())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveThroughStore)->Unit(benchmark::kMicrosecond);

void BM_PlainReplace(benchmark::State& state)
{
    // No reset is needed, as each round replaces the whole file. Encoding the card is inside the
    // timing.
    Folder& f = folder();
    int i = 0;
    for (auto _ : state) {
        CardFields fields = f.card;
        fields.workPhone = QString::number(++i);
        if (SafeFile::replace(f.baza + f.name, CardFile::encodeCard(fields, f.purchases)) != FileError::None)
            state.SkipWithError("replace failed");
    }
}
BENCHMARK(BM_PlainReplace)->Unit(benchmark::kMicrosecond);

void BM_AppendThroughStore(benchmark::State& state)
{
    Folder& f = folder();
    f.reset();
    CardStore store(f.baza);
    for (auto _ : state) {
        if (!store.append(f.name, f.purchase).ok())
            state.SkipWithError("append failed");
    }
    // Leaves the card at 100 purchases for the benchmark that runs next.
    f.reset();
}
// The card grows by a purchase a round, from 100 to 400. A fixed count makes both append
// benchmarks go through the same sizes.
BENCHMARK(BM_AppendThroughStore)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_PlainAppendWithFsync(benchmark::State& state)
{
    Folder& f = folder();
    f.reset();
    const QByteArray path = QFile::encodeName(f.baza + f.name);
    // Encoded before the loop, so the timing holds only the open, the write, the fsync and the
    // close.
    const QByteArray record = CardFile::encodePurchase(f.purchase);
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        // A short write counts as a failure too, and fsync is reached only after a full write.
        if (fd < 0 || ::write(fd, record.constData(), static_cast<size_t>(record.size())) != record.size() ||
            ::fsync(fd) != 0)
            state.SkipWithError("append failed");
        ::close(fd);
    }
    f.reset();
}
BENCHMARK(BM_PlainAppendWithFsync)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_LockAndRelease(benchmark::State& state)
{
    Folder& f = folder();
    for (auto _ : state) {
        // The lock object lives for one round, so making and destroying it is timed along with
        // acquire().
        CardLock lock(f.baza + f.name);
        if (lock.acquire() != CardLock::Result::Locked)
            state.SkipWithError("lock not taken");
    }
}
BENCHMARK(BM_LockAndRelease)->Unit(benchmark::kMicrosecond);

} // namespace

// Nothing is prepared ahead: the first benchmark to call folder() creates the card, before its
// timed loop begins.
BENCHMARK_MAIN();

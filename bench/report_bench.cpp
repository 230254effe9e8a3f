// The sales report and the CSV export over 100,000 generated cards' purchases held in
// memory, as the background index holds them. The plain visit of the same purchases is
// the yardstick: what any report has to pay just to look at every purchase once.
#include "buyer_index.h"
#include "card_generator.h"
#include "cp1251.h"
#include "purchase_export.h"
#include "sales_report.h"
#include "search_index.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Two loops run to this count, one in purchases() and one in searchIndex(). Both call nextCard()
// and then nextPurchases() on a fresh generator; keep those calls in the same order in both, or
// the index no longer stands for the same cards.
constexpr int kCards = 100000;

// Built on the first call and kept until the process ends; later calls return the same vector, so
// the sources can read it without copying.
const std::vector<IndexedPurchase>& purchases()
{
    static const std::vector<IndexedPurchase> all = [] {
        std::vector<IndexedPurchase> out;
        CardGenerator gen;
        for (int r = 0; r < kCards; ++r) {
            gen.nextCard();
            int number = 0;
            // The number restarts at 0 for each card: a card with three purchases gives 0, 1 and 2
            // under the same row.
            for (const Purchase& t : gen.nextPurchases()) {
                out.push_back({r, number++, t.day, t.month, t.year, t.goods, t.sum, t.itemLines()});
            }
        }
        return out;
    }();
    return all;
}

// Applies no filter and hands out references to the kept purchases, so what a benchmark measures
// with it is the visitor's own work.
PurchaseSource source()
{
    return [](const PurchaseVisitor& visit) {
        for (const IndexedPurchase& p : purchases())
            visit(p);
    };
}

// The purchases as a compact index keeps them: Windows-1251 bytes, turned into the
// visitor's texts anew for every purchase, as the background index hands them out.
struct StoredPurchase
{
    // The purchase's number within its card is not kept, so a visitor of decodingSource() cannot
    // rely on it.
    int row;
    int month;
    QByteArray day, year, goods, sum;
    std::vector<QByteArray> lines;
};

// Encodes what purchases() holds, in the same order, so a first call here generates the cards too
// if nothing has done so yet.
const std::vector<StoredPurchase>& stored()
{
    static const std::vector<StoredPurchase> all = [] {
        std::vector<StoredPurchase> out;
        for (const IndexedPurchase& p : purchases()) {
            // Filled by position, with the month ahead of the day, unlike IndexedPurchase. The
            // empty braces are the item lines, added by the loop below.
            StoredPurchase s {p.row,
                              p.month,
                              Cp1251::encode(p.day),
                              Cp1251::encode(p.year),
                              Cp1251::encode(p.goods),
                              Cp1251::encode(p.sum),
                              {}};
            for (const QString& line : p.itemLines)
                s.lines.push_back(Cp1251::encode(line));
            out.push_back(std::move(s));
        }
        return out;
    }();
    return all;
}

PurchaseSource decodingSource()
{
    return [](const PurchaseVisitor& visit) {
        // One object serves the whole visit and is overwritten for each purchase: a visitor that
        // wants to keep anything must copy it before returning.
        IndexedPurchase out;
        for (const StoredPurchase& s : stored()) {
            out.row = s.row;
            out.month = s.month;
            out.day = Cp1251::decode(s.day);
            out.year = Cp1251::decode(s.year);
            out.goods = Cp1251::decode(s.goods);
            out.sum = Cp1251::decode(s.sum);
            // Without this the lines would pile up in the reused object: a purchase of two lines
            // after one of three would show five.
            out.itemLines.clear();
            for (const QByteArray& line : s.lines)
                out.itemLines.append(Cp1251::decode(line));
            visit(out);
        }
    };
}

// Does the same sum as BM_PlainVisit, so the difference between the two is the price of turning
// the bytes into texts.
void BM_DecodingVisit(benchmark::State& state)
{
    const PurchaseSource all = decodingSource();
    for (auto _ : state) {
        qint64 lines = 0;
        all([&](const IndexedPurchase& p) { lines += p.itemLines.size() + p.sum.size(); });
        benchmark::DoNotOptimize(lines);
    }
}

// Set against BM_DecodingVisit, this shows the report's own share once the decoding is paid for.
void BM_ReportAllYearsDecoding(benchmark::State& state)
{
    const PurchaseSource all = decodingSource();
    for (auto _ : state) {
        SalesReport r = SalesReport::build(all, {QDate(2000, 1, 1), QDate(2006, 12, 31)});
        benchmark::DoNotOptimize(r.total.sum);
    }
}

// The program's own background index over the same cards.
const SearchIndex& searchIndex()
{
    static const SearchIndex index = [] {
        SearchIndex out;
        CardGenerator gen;
        SearchIndex::Part part;
        for (int r = 0; r < kCards; ++r) {
            CardData card;
            card.card = gen.nextCard();
            card.purchases = gen.nextPurchases();
            part.addCard(card);
        }
        // All the cards go into a single part, appended once, so the index is measured as one
        // whole build leaves it.
        out.append(std::move(part));
        return out;
    }();
    return index;
}

void BM_IndexVisit(benchmark::State& state)
{
    const SearchIndex& index = searchIndex();
    for (auto _ : state) {
        qint64 lines = 0;
        index.forEachPurchase([&](const IndexedPurchase& p) { lines += p.itemLines.size() + p.sum.size(); });
        benchmark::DoNotOptimize(lines);
    }
}

void BM_ReportAllYearsFromIndex(benchmark::State& state)
{
    const SearchIndex& index = searchIndex();
    // Holding the index by reference is fine here, as it is a static that outlives the benchmark.
    const PurchaseSource all = [&index](const PurchaseVisitor& visit) { index.forEachPurchase(visit); };
    for (auto _ : state) {
        SalesReport r = SalesReport::build(all, {QDate(2000, 1, 1), QDate(2006, 12, 31)});
        benchmark::DoNotOptimize(r.total.sum);
    }
}

void BM_PlainVisit(benchmark::State& state)
{
    const PurchaseSource all = source();
    for (auto _ : state) {
        qint64 lines = 0;
        all([&](const IndexedPurchase& p) { lines += p.itemLines.size() + p.sum.size(); });
        benchmark::DoNotOptimize(lines);
    }
    // Set once after the timed loop; dividing the time of a round by it gives the cost of one
    // purchase.
    state.counters["purchases"] = static_cast<double>(purchases().size());
}

void BM_ReportAllYears(benchmark::State& state)
{
    const PurchaseSource all = source();
    for (auto _ : state) {
        SalesReport r = SalesReport::build(all, {QDate(2000, 1, 1), QDate(2006, 12, 31)});
        benchmark::DoNotOptimize(r.total.sum);
    }
}

// The source still hands over every purchase, so a narrower period saves only what the report does
// with those that fall inside it.
void BM_ReportOneYear(benchmark::State& state)
{
    const PurchaseSource all = source();
    for (auto _ : state) {
        SalesReport r = SalesReport::build(all, {QDate(2006, 1, 1), QDate(2006, 12, 31)});
        benchmark::DoNotOptimize(r.total.sum);
    }
}

void BM_ExportAllYears(benchmark::State& state)
{
    const PurchaseSource all = source();
    BuyerIndex buyers; // no rows: the buyer fields stay empty, the rows are all written
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    // Each round writes to the same path, so from the second on a file from the round before is
    // already there. The folder goes when the benchmark returns.
    for (auto _ : state) {
        const auto result = PurchaseExport::write(path, buyers, all, {QDate(2000, 1, 1), QDate(2006, 12, 31)});
        benchmark::DoNotOptimize(result.counts.items);
    }
}

} // namespace

BENCHMARK(BM_PlainVisit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportAllYears)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportOneYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodingVisit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportAllYearsDecoding)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexVisit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportAllYearsFromIndex)->Unit(benchmark::kMillisecond);
// Three rounds are fixed here; for the others the library picks the number itself.
BENCHMARK(BM_ExportAllYears)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Generated once, before any timing.
    purchases();
    // The decoding source first calls this inside the timed loop, so without this line the
    // encoding of all the purchases would be counted in the first decoding benchmark.
    stored();
    searchIndex();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

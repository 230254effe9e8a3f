// The sales report and the CSV export over 100,000 generated cards' purchases held in
// memory, as the background index holds them. The plain visit of the same purchases is
// the yardstick: what any report has to pay just to look at every purchase once.
#include "buyer_index.h"
#include "card_generator.h"
#include "purchase_export.h"
#include "sales_report.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int kCards = 100000;

const std::vector<IndexedPurchase>& purchases()
{
    static const std::vector<IndexedPurchase> all = [] {
        std::vector<IndexedPurchase> out;
        CardGenerator gen;
        for (int r = 0; r < kCards; ++r) {
            gen.nextCard();
            int number = 0;
            for (const TovarCls& t : gen.nextPurchases()) {
                out.push_back({r, number++, t.Day, t.Mesac, t.God, t.Tovar, t.Summa, t.itemLines()});
            }
        }
        return out;
    }();
    return all;
}

PurchaseSource source()
{
    return [](const PurchaseVisitor& visit) {
        for (const IndexedPurchase& p : purchases())
            visit(p);
    };
}

void BM_PlainVisit(benchmark::State& state)
{
    const PurchaseSource all = source();
    for (auto _ : state) {
        qint64 lines = 0;
        all([&](const IndexedPurchase& p) { lines += p.itemLines.size() + p.summa.size(); });
        benchmark::DoNotOptimize(lines);
    }
    state.counters["purchases"] = static_cast<double>(purchases().size());
}

void BM_ReportAllYears(benchmark::State& state)
{
    const PurchaseSource all = source();
    for (auto _ : state) {
        SalesReport r = SalesReport::build(all, {QDate(2000, 1, 1), QDate(2006, 12, 31)});
        benchmark::DoNotOptimize(r.total.kopecks);
    }
}

void BM_ReportOneYear(benchmark::State& state)
{
    const PurchaseSource all = source();
    for (auto _ : state) {
        SalesReport r = SalesReport::build(all, {QDate(2006, 1, 1), QDate(2006, 12, 31)});
        benchmark::DoNotOptimize(r.total.kopecks);
    }
}

void BM_ExportAllYears(benchmark::State& state)
{
    const PurchaseSource all = source();
    BuyerIndexTable buyers; // no rows: the buyer fields stay empty, the rows are all written
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    for (auto _ : state) {
        const auto result = PurchaseExport::write(path, buyers, all, {QDate(2000, 1, 1), QDate(2006, 12, 31)});
        benchmark::DoNotOptimize(result.counts.items);
    }
}

} // namespace

BENCHMARK(BM_PlainVisit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportAllYears)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportOneYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportAllYears)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Generated once, before any timing.
    purchases();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

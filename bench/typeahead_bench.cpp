// Typing in the buyer list and finding the buyer for a purchase, at a million buyers.
// TALLYROLL_BENCH_DIR names a program folder holding Baza/ from "tallyroll-bench generate";
// without it, TALLYROLL_BENCH_BUYERS cards (1,000,000 unless told) are written to a
// temporary folder first. Each figure has its yardstick beside it, measured in the same run:
// the old findBuyer scan over all rows, and the list's own keyboard search.
#include "buyer_index.h"
#include "buyer_list_panel.h"
#include "card_generator.h"
#include "shop.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QListView>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Bench
{
    std::unique_ptr<QTemporaryDir> tmp;
    QString programDir;
    Shop shop;
    std::unique_ptr<BuyerListPanel> panel;
};

Bench& shop()
{
    static Bench s;
    if (s.panel)
        return s;
    s.programDir = qEnvironmentVariable("TALLYROLL_BENCH_DIR");
    if (s.programDir.isEmpty()) {
        bool ok = false;
        int n = qEnvironmentVariableIntValue("TALLYROLL_BENCH_BUYERS", &ok);
        if (!ok)
            n = 1000000;
        s.tmp = std::make_unique<QTemporaryDir>();
        s.programDir = s.tmp->path();
        QDir().mkpath(s.programDir + QStringLiteral("/Baza"));
        if (!writeCards(s.programDir + QStringLiteral("/Baza"), n))
            qFatal("cannot write the benchmark cards");
    }
    s.panel = std::make_unique<BuyerListPanel>(s.shop, s.programDir);
    s.panel->show();
    // Painting needs a window on screen.
    s.panel->windowHandle()->requestActivate();
    while (!s.panel->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    return s;
}

const BuyerIndex& table()
{
    return shop().shop.buyers;
}

// findBuyer as it was: every row in order, the phones first.
int scanForBuyer(const BuyerIndex& t, const QString& surname, const QString& home, const QString& work)
{
    const QString wanted = surname.toUpper();
    for (int r = 0; r < t.buyerCount(); ++r) {
        const BuyerEntry& e = t.row(r);
        if (e.homePhone == home && e.workPhone == work && e.surname.toUpper() == wanted)
            return r;
    }
    return -1;
}

struct Query
{
    QString surname;
    QString home;
    QString work;
};

// 0: the last row's buyer; 1: its surname with phones nobody has, so every row of that
// surname is looked at; 2: a surname nobody has.
Query query(int which)
{
    const BuyerIndex& t = table();
    const BuyerEntry& last = t.row(t.buyerCount() - 1);
    switch (which) {
    case 0:
        return {last.surname.toLower(), last.homePhone, last.workPhone};
    case 1:
        return {last.surname, QStringLiteral("0000000"), QStringLiteral("x")};
    default:
        return {QStringLiteral("Нетакого"), last.homePhone, last.workPhone};
    }
}

void setCounters(benchmark::State& state, int found)
{
    state.counters["buyers"] = table().buyerCount();
    state.counters["row"] = found;
}

void BM_FindBuyer(benchmark::State& state)
{
    const BuyerIndex& t = table();
    const Query q = query(static_cast<int>(state.range(0)));
    int found = -1;
    for (auto _ : state) {
        found = t.findBuyer(q.surname, q.home, q.work);
        benchmark::DoNotOptimize(found);
    }
    if (found != scanForBuyer(t, q.surname, q.home, q.work))
        state.SkipWithError("the map and the scan disagree");
    setCounters(state, found);
}
BENCHMARK(BM_FindBuyer)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_FindBuyerScanYardstick(benchmark::State& state)
{
    const BuyerIndex& t = table();
    const Query q = query(static_cast<int>(state.range(0)));
    int found = -1;
    for (auto _ : state) {
        found = scanForBuyer(t, q.surname, q.home, q.work);
        benchmark::DoNotOptimize(found);
    }
    setCounters(state, found);
}
BENCHMARK(BM_FindBuyerScanYardstick)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

const QStringList& prefixes()
{
    // A common letter, a full name, a name with ё typed as е, the end of the list, nobody.
    static const QStringList p {QStringLiteral("и"), QStringLiteral("Иванова Анна Петровна"), QStringLiteral("федоров"),
                                QStringLiteral("Я"), QStringLiteral("Щукин")};
    return p;
}

void BM_FirstStartingWith(benchmark::State& state)
{
    const BuyerIndex& t = table();
    const QString text = prefixes()[static_cast<int>(state.range(0))];
    int found = -1;
    for (auto _ : state) {
        found = t.firstStartingWith(text);
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(text.toStdString());
    state.counters["buyers"] = t.buyerCount();
    state.counters["line"] = found;
}
BENCHMARK(BM_FirstStartingWith)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

QListView* buyerList()
{
    return shop().panel->findChild<QListView*>(QStringLiteral("FIOLst"));
}

// One letter, pressed long enough after the one before to start a search of its own; the
// letters take turns, so the selection moves every time.
void typeLetter(QListView* list)
{
    static const QString letters = QStringLiteral("иясмф");
    static quint64 time = 1000000;
    static int i = 0;
    const QChar c = letters[i++ % letters.size()];
    QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    press.setTimestamp(time += 1000);
    QApplication::sendEvent(list, &press);
}

// Page Down, or Home at the end, so that every press shows a new page of lines.
void pressPageDown(QListView* list)
{
    const bool atEnd = list->currentIndex().row() >= list->model()->rowCount() - 1;
    QKeyEvent press(QEvent::KeyPress, atEnd ? Qt::Key_Home : Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
}

void setListCounters(benchmark::State& state, const QListView* list)
{
    state.counters["buyers"] = table().buyerCount();
    state.counters["line"] = list->currentIndex().row();
}

// A letter typed into the shown list: the line found, selected with its details shown and
// scrolled to.
void BM_TypeAheadKey(benchmark::State& state)
{
    QListView* list = buyerList();
    QApplication::setKeyboardInputInterval(400);
    for (auto _ : state)
        typeLetter(list);
    setListCounters(state, list);
}
BENCHMARK(BM_TypeAheadKey)->Unit(benchmark::kMicrosecond);

// The same, and the list painted after it, as the clerk sees it.
void BM_TypeAheadKeyAndPaint(benchmark::State& state)
{
    QListView* list = buyerList();
    QApplication::setKeyboardInputInterval(400);
    for (auto _ : state) {
        typeLetter(list);
        list->viewport()->repaint();
    }
    setListCounters(state, list);
}
BENCHMARK(BM_TypeAheadKeyAndPaint)->Unit(benchmark::kMicrosecond);

// Yardstick: Page Down and the paint after it, the list's own move to a new page of lines,
// painted whole as after a jump.
void BM_PageDownAndPaintYardstick(benchmark::State& state)
{
    QListView* list = buyerList();
    for (auto _ : state) {
        pressPageDown(list);
        list->viewport()->repaint();
    }
    setListCounters(state, list);
}
BENCHMARK(BM_PageDownAndPaintYardstick)->Unit(benchmark::kMicrosecond);

// Yardstick: the list's own search, which every key ran before: all lines read, none
// matching.
void BM_QtKeyboardSearchAndPaintYardstick(benchmark::State& state)
{
    QListView* list = buyerList();
    QApplication::setKeyboardInputInterval(0);
    for (auto _ : state) {
        list->keyboardSearch(QStringLiteral("я"));
        list->viewport()->repaint();
    }
    setListCounters(state, list);
}
BENCHMARK(BM_QtKeyboardSearchAndPaintYardstick)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first letter after a refill (a save or F5) that the list has not painted yet: the
// list lays all its lines out anew first, as its first paint after any refill does
// (BM_RefillAndPaint).
void BM_TypeAheadKeyAfterRefill(benchmark::State& state)
{
    QListView* list = buyerList();
    QApplication::setKeyboardInputInterval(400);
    for (auto _ : state) {
        state.PauseTiming();
        shop().panel->refillList();
        state.ResumeTiming();
        typeLetter(list);
        list->viewport()->repaint();
    }
    setListCounters(state, list);
}
BENCHMARK(BM_TypeAheadKeyAfterRefill)->Unit(benchmark::kMillisecond);

void BM_RefillAndPaint(benchmark::State& state)
{
    QListView* list = buyerList();
    for (auto _ : state) {
        state.PauseTiming();
        shop().panel->refillList();
        state.ResumeTiming();
        QCoreApplication::processEvents();
        list->viewport()->repaint();
    }
    setListCounters(state, list);
}
BENCHMARK(BM_RefillAndPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

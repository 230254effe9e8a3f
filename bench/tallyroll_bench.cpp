// tallyroll-bench generate DIR N   writes N card files into DIR/Baza
// tallyroll-bench rebuild DIR      rebuilds the buyer index and its view from the first lines
//                                  of each card in DIR/Baza, as the tests' oracle reads them
// tallyroll-bench search DIR QUERY...  builds both indexes in one pass, then times each query
//                                      (median of 21 runs), alone and with what the search
//                                      window adds: each shown row's texts and warranty status
// tallyroll-bench memory DIR       resident size after the first build and after rebuilds
// tallyroll-bench reload DIR       following the folder as the program does, its index cache
//                                  and all: resident size after the first build and once
//                                  started, then the peak and the size after the clerk's
//                                  rebuild (F5), and after a whole build
// tallyroll-bench ready DIR        starts as the program does, index cache and all, and
//                                  prints the time from the process's start to search-ready
// tallyroll-bench found DIR [N [OTHER]]  starts as the program does, following the folder;
//                                  then N times (5) another process appends a purchase to a
//                                  card as a till does (through OTHER, another mount of the
//                                  same folder, if given), and the time from its append to
//                                  this process's search finding it is printed, and the median
// tallyroll-bench append DIR SERIAL  appends a purchase of that serial to the first card, and
//                                  prints when it was written (ns since the epoch)
#include "buyer_index.h"
#include "buyer_index_oracle.h"
#include "card_generator.h"
#include "card_scan.h"
#include "card_store.h"
#include "change_notes.h"
#include "folder_watch.h"
#include "index_loader.h"
#include "item_status.h"
#include "search_index.h"
#include "serial_history.h"
#include "shop.h"
#include "warranty_terms.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: tallyroll-bench generate DIR N\n       tallyroll-bench rebuild DIR\n"
                 "       tallyroll-bench search DIR QUERY...\n       tallyroll-bench memory DIR\n"
                 "       tallyroll-bench reload DIR\n"
                 "       tallyroll-bench ready DIR\n       tallyroll-bench found DIR [N [OTHER]]\n"
                 "       tallyroll-bench append DIR SERIAL\n");
    return 2;
}

double ms(std::chrono::nanoseconds d)
{
    return static_cast<double>(d.count()) / 1e6;
}

double peakRssMb()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

// What the process holds now, from /proc/self/statm.
double rssMb()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    long pages = 0;
    long resident = 0;
    const int got = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return got == 2 ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0 : 0;
}

// The highest resident size since the last call (or the start), in MiB; each call starts
// the count again.
double peakSinceLastMb()
{
    double kib = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, "VmHWM:", 6) == 0)
                kib = std::strtod(line + 6, nullptr);
        }
        std::fclose(f);
    }
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    return kib / 1024.0;
}

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

int search(const QString& baza, int argc, char** argv)
{
    const auto start = Clock::now();
    CardScan::Result built = CardScan::build(baza);
    const double buildMs = msSince(start);
    long long items = 0;
    built.search.forEachPurchase([&](const IndexedPurchase& p) { items += (p.itemLines.size() + 1) / 2; });
    for (int i = 3; i < argc; ++i) {
        const QString query = QString::fromLocal8Bit(argv[i]);
        std::vector<double> times;
        qsizetype found = 0;
        for (int run = 0; run < 21; ++run) {
            const auto t = Clock::now();
            found = built.search.find(query, 500).total;
            times.push_back(msSince(t));
        }
        std::nth_element(times.begin(), times.begin() + 10, times.end());
        const double queryMs = times[10];
        // The window's share: the texts of every row shown, then the warranty of each item row.
        WarrantyTerms terms;
        terms.set({QStringLiteral("Телевизор"), 24, true});
        const QDate today(2026, 12, 24);
        qsizetype statuses = 0;
        const auto shown = [&](bool withStatus) {
            std::vector<double> runs;
            for (int run = 0; run < 21; ++run) {
                const auto t = Clock::now();
                const SearchIndex::Found f = built.search.find(query, 500);
                for (const SearchIndex::Hit& h : f.hits) {
                    const SearchIndex::Line line = built.search.line(h);
                    // As the window reckons it: with the item's returns, exchanges and repairs.
                    if (withStatus)
                        statuses += AfterSale::itemStatus(built.search, h, line, terms, today).text.size();
                }
                runs.push_back(msSince(t));
            }
            std::nth_element(runs.begin(), runs.begin() + 10, runs.end());
            return runs[10];
        };
        const double linesMs = shown(false);
        const double statusMs = shown(true);
        std::printf("cards %d items %lld build_ms %.1f query_ms %.2f lines_ms %.2f with_status_ms %.2f "
                    "peak_rss_mb %.1f rss_mb %.1f found %lld query %s\n",
                    built.search.cardCount(), items, buildMs, queryMs, linesMs, statusMs, peakRssMb(), rssMb(),
                    static_cast<long long>(found), argv[i]);
        if (statuses == 0 && found > 0)
            std::printf("no status reckoned\n");
    }
    return 0;
}

// The program's own way: a loader builds both indexes, puts them in place and lets the
// old ones go; each line is the resident size once a build is in place.
int memory(const QString& programDir)
{
    Shop d;
    d.appDir = appDirFrom(programDir);
    IndexLoader loader(d);
    std::printf("rss_start_mb %.1f\n", rssMb());
    for (int build = 0; build < 4; ++build) {
        const auto t = Clock::now();
        loader.start();
        loader.wait();
        std::printf("build %d cards %d ms %.1f rss_mb %.1f peak_rss_mb %.1f\n", build, d.buyerCount(), msSince(t),
                    rssMb(), peakRssMb());
    }
    return 0;
}

int reload(const QString& programDir)
{
    Shop d;
    d.appDir = appDirFrom(programDir);
    d.indexCacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    d.followFolder = true;
    IndexLoader loader(d);
    auto t = Clock::now();
    loader.start();
    loader.wait();
    std::printf("build cards %d ms %.1f read %d rss_mb %.1f peak_rss_mb %.1f\n", d.buyerCount(), msSince(t),
                loader.readCards(), rssMb(), peakSinceLastMb());
    // The cache written and what was seen of each card made, both on workers, as the
    // program holds them once started.
    loader.waitForCache();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::printf("started rss_mb %.1f peak_rss_mb %.1f\n", rssMb(), peakSinceLastMb());
    t = Clock::now();
    loader.reload();
    loader.wait();
    std::printf("reload cards %d ms %.1f read %d rss_mb %.1f peak_rss_mb %.1f\n", d.buyerCount(), msSince(t),
                loader.refreshReads(), rssMb(), peakSinceLastMb());
    // What the old table of the cards seen took is let go on a worker.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::printf("settled rss_mb %.1f\n", rssMb());
    (void)peakSinceLastMb();
    t = Clock::now();
    loader.start();
    loader.wait();
    std::printf("rebuild cards %d ms %.1f rss_mb %.1f peak_rss_mb %.1f\n", d.buyerCount(), msSince(t), rssMb(),
                peakSinceLastMb());
    return 0;
}

// Milliseconds since the kernel started this process: its start time in /proc/self/stat
// (clock ticks since boot) against the boot-time clock now.
double msSinceProcessStart()
{
    FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f)
        return -1;
    char buf[4096];
    const size_t got = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[got] = '\0';
    // The name in parentheses may hold spaces: the fields are counted after its end.
    const char* p = std::strrchr(buf, ')');
    if (!p)
        return -1;
    unsigned long long start = 0;
    int field = 2;
    for (const char* tok = p + 1; *tok && field < 22; ++tok) {
        if (*tok == ' ') {
            ++field;
            if (field == 22)
                start = std::strtoull(tok + 1, nullptr, 10);
        }
    }
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    return nowMs - static_cast<double>(start) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// As the program starts: its name (which places the cache), the cards read with the
// till's index cache, the cache written, and out without tearing the indexes down.
int ready(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tallyroll"));
    auto* shop = new Shop;
    shop->appDir = appDirFrom(QString::fromLocal8Bit(argv[2]));
    shop->indexCacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // As the program: what each card was seen as is kept for the looks at the folder after.
    shop->followFolder = true;
    auto* loader = new IndexLoader(*shop);
    loader->start();
    loader->wait();
    const double readyMs = msSinceProcessStart();
    std::printf("ready_ms %.1f read_cards %d cards %d rss_mb %.1f peak_rss_mb %.1f\n", readyMs, loader->readCards(),
                shop->buyerCount(), rssMb(), peakRssMb());
    std::fflush(stdout);
    loader->waitForCache();
    std::_Exit(0);
}

qint64 epochNs()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<qint64>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Another till: one purchase appended through the card store, under the card's lock.
int append(const QString& programDir, const QString& serial)
{
    Shop shop;
    shop.appDir = appDirFrom(programDir);
    const QStringList names = QDir(shop.bazaDir()).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        return 1;
    const Purchase sold {QStringLiteral("25"),   11,
                         QStringLiteral("2026"), QStringLiteral("Bench"),
                         QStringLiteral("100"),  {QStringLiteral("Bench"), serial}};
    const StoreOutcome out = shop.cardStore().append(names.first(), sold);
    if (out.status != StoreStatus::Written)
        return 1;
    std::printf("written_ns %lld\n", static_cast<long long>(epochNs()));
    // The journal's note lands behind the card, and this run has no application to wait for it.
    (void)ChangeNotes::finish();
    return 0;
}

// This till, as the program runs: the folder followed by its own watch, nothing pressed.
int found(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tallyroll"));
    const QString programDir = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const QString otherDir = argc > 4 ? QString::fromLocal8Bit(argv[4]) : programDir;
    Shop shop;
    shop.appDir = appDirFrom(programDir);
    shop.indexCacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    shop.followFolder = true;
    IndexLoader loader(shop);
    loader.start();
    loader.wait();
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        const QString serial = QStringLiteral("BENCH-%1-%2").arg(QCoreApplication::applicationPid()).arg(r);
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("append"), otherDir, serial});
        if (!other.waitForFinished(60000) || other.exitCode() != 0)
            return 1;
        const qint64 written = QByteArray(other.readAllStandardOutput()).split(' ').value(1).trimmed().toLongLong();
        // Looked for at every look at the folder, as an open search window asks again.
        QElapsedTimer limit;
        limit.start();
        qint64 foundNs = 0;
        while (foundNs == 0 && limit.elapsed() < 60000) {
            if (shop.search.find(serial, 10).total > 0) {
                foundNs = epochNs();
                break;
            }
            QEventLoop wait;
            QObject::connect(&loader, &IndexLoader::refreshed, &wait, &QEventLoop::quit);
            QObject::connect(&loader, &IndexLoader::loaded, &wait, &QEventLoop::quit);
            QTimer::singleShot(60000, &wait, &QEventLoop::quit);
            wait.exec();
            if (qEnvironmentVariableIsSet("TALLYROLL_BENCH_TRACE"))
                std::fprintf(stderr, "look after %lld ms: %d read\n", static_cast<long long>(limit.elapsed()),
                             loader.refreshReads());
        }
        if (foundNs == 0)
            return 1;
        times.push_back(static_cast<double>(foundNs - written) / 1e6);
        std::printf("found_ms %.1f\n", times.back());
    }
    std::sort(times.begin(), times.end());
    std::printf("cards %d mode %s median_found_ms %.1f\n", shop.buyerCount(),
                loader.folderWatch() && loader.folderWatch()->mode() == FolderWatch::Mode::Notified ? "notified"
                                                                                                    : "polled",
                times[times.size() / 2]);
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "generate") == 0) {
        const QString baza = QDir(QString::fromLocal8Bit(argv[2])).filePath(QStringLiteral("Baza"));
        char* end = nullptr;
        const long n = std::strtol(argv[3], &end, 10);
        if (*end != '\0' || n < 0 || n > 99999999)
            return usage();
        if (!QDir().mkpath(baza) || !writeCards(baza, static_cast<int>(n))) {
            std::fprintf(stderr, "cannot write into %s\n", qPrintable(baza));
            return 1;
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "rebuild") == 0) {
        const QString baza = QDir(QString::fromLocal8Bit(argv[2])).filePath(QStringLiteral("Baza"));
        BuyerIndex table;
        BuyerIndexOracle::Timing timing;
        BuyerIndexOracle::rebuild(table, baza, &timing);
        std::printf("buyers %d rebuild_ms %.1f view_ms %.1f peak_rss_mb %.1f\n", table.buyerCount(), ms(timing.rows),
                    ms(timing.view), peakRssMb());
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "search") == 0) {
        const QString baza = QDir(QString::fromLocal8Bit(argv[2])).filePath(QStringLiteral("Baza")) + QLatin1Char('/');
        return search(baza, argc, argv);
    }
    if (argc == 3 && std::strcmp(argv[1], "ready") == 0)
        return ready(argc, argv);
    if (argc >= 3 && argc <= 5 && std::strcmp(argv[1], "found") == 0)
        return found(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "append") == 0)
        return append(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "memory") == 0) {
        QCoreApplication app(argc, argv);
        return memory(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && std::strcmp(argv[1], "reload") == 0) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("tallyroll"));
        return reload(QString::fromLocal8Bit(argv[2]));
    }
    return usage();
}

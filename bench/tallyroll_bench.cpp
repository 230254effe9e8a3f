// tallyroll-bench generate DIR N   writes N card files into DIR/Baza
// tallyroll-bench rebuild DIR      rebuilds the buyer index and its view from DIR/Baza
#include "buyer_index.h"
#include "card_generator.h"

#include <QDir>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: tallyroll-bench generate DIR N\n       tallyroll-bench rebuild DIR\n");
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
        BuyerIndexTable table;
        BuyerIndexTable::RebuildTiming timing;
        table.rebuild(baza, timing);
        std::printf("buyers %d rebuild_ms %.1f view_ms %.1f peak_rss_mb %.1f\n", table.BuyerCount(), ms(timing.rows),
                    ms(timing.view), peakRssMb());
        return 0;
    }
    return usage();
}

#include "buyer_index_oracle.h"

#include "buyer_index.h"
#include "card_folder.h"
#include "card_format.h"
#include "line_scanner.h"
#include "parallel.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Five lines from single-line boxes never come near this; it only keeps a huge foreign
// file without line ends from being read whole.
constexpr size_t kHeadLimit = 1 << 20;
constexpr size_t kFirstRead = 4096;
constexpr int kIndexLines = 5;

// Below this many files a thread costs more than it saves.
constexpr size_t kFilesPerThread = 512;
constexpr unsigned kMaxThreads = 8;

unsigned threadsFor(size_t items)
{
    const size_t wanted = items / kFilesPerThread;
    if (wanted <= 1)
        return 1;
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<size_t>({wanted, hw, kMaxThreads}));
}

bool holdsIndexLines(const char* p, size_t n)
{
    LineScanner lines(QByteArrayView(p, static_cast<qsizetype>(n)));
    int ends = 0;
    while (lines.next() && lines.end() != LineScanner::End::None) {
        if (++ends == kIndexLines)
            return true;
    }
    return false;
}

// The start of a card file, up to its fifth line end or its end. A file that cannot be
// opened or read gives no bytes: it still becomes a row, with empty fields.
IndexFields readIndexFields(const CardFolder& folder, size_t i, std::string& spill)
{
    Platform::ReadHandle file = folder.open(i);
    if (!file.isOpen())
        return {};
    char first[kFirstRead];
    const qint64 got = file.readSome(first, sizeof first);
    if (got <= 0) {
        file.close();
        return {};
    }
    const size_t firstSize = static_cast<size_t>(got);
    if (holdsIndexLines(first, firstSize)) {
        file.close();
        return CardFile::decodeIndexFields(QByteArrayView(first, static_cast<qsizetype>(firstSize)));
    }
    spill.assign(first, firstSize);
    while (spill.size() < kHeadLimit) {
        const size_t old = spill.size();
        const size_t chunk = std::min(std::max<size_t>(old, kFirstRead), kHeadLimit - old);
        spill.resize(old + chunk);
        const qint64 more = file.readSome(spill.data() + old, chunk);
        spill.resize(old + static_cast<size_t>(std::max<qint64>(more, 0)));
        if (more <= 0 || holdsIndexLines(spill.data(), spill.size()))
            break;
    }
    file.close();
    return CardFile::decodeIndexFields(QByteArrayView(spill.data(), static_cast<qsizetype>(spill.size())));
}

// All names first, in listing order; the rows are then read in any order into their slots.
std::vector<BuyerEntry> readRows(const CardFolder& folder)
{
    std::vector<BuyerEntry> rows(folder.size());
    constexpr size_t kBatch = 64;
    std::atomic<size_t> next {0};
    Parallel::run(threadsFor(rows.size()), [&](unsigned) {
        std::string spill;
        for (;;) {
            const size_t from = next.fetch_add(kBatch, std::memory_order_relaxed);
            if (from >= rows.size())
                break;
            const size_t to = std::min(rows.size(), from + kBatch);
            for (size_t i = from; i < to; ++i)
                rows[i] = BuyerIndex::entryFrom(readIndexFields(folder, i, spill), CardFolder::textOf(folder.name(i)));
        }
    });
    return rows;
}

} // namespace

namespace BuyerIndexOracle {

bool rebuild(BuyerIndex& index, const QString& bazaDir, Timing* timing)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::vector<BuyerEntry> rows;
    bool found = false;
    {
        const CardFolder folder(bazaDir);
        found = folder.size() > 0;
        if (found)
            rows = readRows(folder);
    }
    const auto read = Clock::now();
    index.adopt(std::move(rows));
    const auto done = Clock::now();
    if (timing) {
        timing->rows = std::chrono::duration_cast<std::chrono::nanoseconds>(read - start);
        timing->view = std::chrono::duration_cast<std::chrono::nanoseconds>(done - read);
    }
    return found;
}

QString alfEntry(const BuyerIndex& index, int position)
{
    const int r = index.viewRow(position);
    return r < 0 ? QString() : index.row(r).fullName + QStringLiteral("| ") + QString::number(r);
}

} // namespace BuyerIndexOracle

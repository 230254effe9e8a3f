#include "card_scan.h"

#include "card_file.h"
#include "card_folder.h"
#include "collator.h"

#include <QFile>
#include <algorithm>
#include <numeric>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Rows per search chunk, and so per unit of work handed to a thread.
constexpr size_t kChunkRows = 1024;
constexpr unsigned kMaxThreads = 8;
constexpr size_t kHeadRead = 1 << 20;

// The whole file, or its start when it is too big to be a card. Empty when unreadable.
void readCard(const CardFolder& folder, size_t i, std::string& buf, bool& whole)
{
    buf.clear();
    whole = true;
    const int fd = folder.open(i);
    if (fd < 0)
        return;
    struct stat st;
    size_t want = 4096;
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        want = static_cast<size_t>(st.st_size) + 1;
    if (want > static_cast<size_t>(CardScan::kWholeReadLimit)) {
        whole = false;
        want = kHeadRead;
    }
    // One read for a file of the size fstat gave; more when it grew meanwhile.
    for (;;) {
        const size_t old = buf.size();
        buf.resize(old + want);
        const ssize_t got = CardFolder::readSome(fd, buf.data() + old, want);
        buf.resize(old + static_cast<size_t>(std::max<ssize_t>(got, 0)));
        if (got <= 0 || !whole || buf.size() >= static_cast<size_t>(CardScan::kWholeReadLimit))
            break;
        if (static_cast<size_t>(got) < want)
            break;
        want = std::max<size_t>(buf.size(), 4096);
    }
    ::close(fd);
}

} // namespace

namespace CardScan {

Result build(const QString& bazaDir, Progress* progress, unsigned threads)
{
    Result out;
    Progress local;
    Progress& p = progress ? *progress : local;
    const CardFolder folder(bazaDir);
    if (!folder.opened()) {
        p.total = 0;
        return out;
    }
    const size_t n = folder.size();
    p.total = static_cast<int>(n);
    if (n == 0)
        return out;

    std::vector<BuyerEntry> rows(n);
    const size_t chunks = (n + kChunkRows - 1) / kChunkRows;
    std::vector<SearchIndex::Part> parts(chunks);
    // The collation keys of the buyer view are made here too, while other threads wait
    // for the disk; chunk k holds the keys of its rows.
    std::vector<std::vector<QCollatorSortKey>> keys(chunks);
    // And the rest of the view's work on each chunk: its rows sorted among themselves,
    // their surnames and phones hashed for filing.
    BuyerIndexTable::Prepared prepared;
    prepared.surnames.resize(n);
    prepared.phones.resize(n);
    prepared.order.resize(n);
    prepared.runs.resize(chunks);
    std::atomic<size_t> next {0};
    const auto work = [&] {
        std::string buf;
        CardData empty;
        const QCollator collator = makeCollator();
        for (;;) {
            const size_t k = next.fetch_add(1, std::memory_order_relaxed);
            if (k >= chunks || p.cancel.load(std::memory_order_relaxed))
                break;
            const size_t to = std::min(n, (k + 1) * kChunkRows);
            keys[k].reserve(to - k * kChunkRows);
            for (size_t i = k * kChunkRows; i < to; ++i) {
                bool whole = true;
                readCard(folder, i, buf, whole);
                const QByteArrayView bytes(buf.data(), static_cast<qsizetype>(buf.size()));
                // The buyer's five lines, as the buyer index has always read them.
                rows[i] =
                    BuyerIndexTable::entryFrom(CardFile::decodeIndexFields(bytes), QFile::decodeName(folder.name(i)));
                if (whole)
                    parts[k].addCardBytes(bytes);
                else
                    parts[k].addCard(empty);
                keys[k].push_back(BuyerIndexTable::sortKeyOf(collator, rows[i], static_cast<int>(i)));
                prepared.surnames[i] = BuyerIndexTable::surnameKeyOf(rows[i]);
                prepared.phones[i] = BuyerIndexTable::phonesKeyOf(rows[i]);
            }
            const size_t from = k * kChunkRows;
            const auto run = prepared.order.begin() + static_cast<std::ptrdiff_t>(from);
            std::iota(run, run + static_cast<std::ptrdiff_t>(to - from), static_cast<int>(from));
            const auto& chunkKeys = keys[k];
            std::sort(run, run + static_cast<std::ptrdiff_t>(to - from), [&](int a, int b) {
                const auto ua = static_cast<size_t>(a);
                const auto ub = static_cast<size_t>(b);
                return BuyerIndexTable::viewLess(chunkKeys[ua - from], rows[ua], a, chunkKeys[ub - from], rows[ub], b);
            });
            prepared.runs[k] = from;
            // Packed here, on this thread, so that putting the chunks together costs nothing.
            parts[k].finish();
            p.done.fetch_add(static_cast<int>(to - k * kChunkRows), std::memory_order_relaxed);
        }
    };

    unsigned count = threads;
    if (count == 0)
        count = std::min(kMaxThreads, std::max(1u, std::thread::hardware_concurrency()));
    count = static_cast<unsigned>(std::min<size_t>(count, chunks));
    std::vector<std::thread> pool;
    for (unsigned w = 1; w < count; ++w) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break; // the others take its share
        }
    }
    work();
    for (auto& t : pool)
        t.join();
    if (p.cancel.load()) {
        out.cancelled = true;
        return out;
    }
    for (auto& part : parts)
        out.search.append(std::move(part));
    parts.clear();
    prepared.keys.reserve(n);
    for (auto& chunk : keys) {
        for (auto& key : chunk)
            prepared.keys.push_back(std::move(key));
    }
    keys.clear();
    out.buyers->adopt(std::move(rows), std::move(prepared));
    out.found = true;
    return out;
}

} // namespace CardScan

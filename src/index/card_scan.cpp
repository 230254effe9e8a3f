#include "card_scan.h"

#include "card_folder.h"
#include "card_format.h"
#include "memory_trim.h"
#include "native_path.h"
#include "parallel.h"
#include "processors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_set>

namespace {

// Rows per search chunk, and so per unit of work handed to a thread; the last chunks of the
// listing are cut into pieces, so that the threads run out of work at about the same time.
constexpr size_t kChunkRows = 1024;
constexpr size_t kPieceRows = 128;
static_assert(kChunkRows % kPieceRows == 0);
constexpr size_t kHeadRead = 1 << 20;
// Cards looked at per turn of a thread in a refresh.
constexpr size_t kLookRows = 256;
// What a card's name takes as a rule ("00012345.dat" and its end), for room made ahead.
constexpr size_t kNameBytes = 13;

std::string_view viewOf(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

// Every processor the process may run on: a reading waits on the disk and on the parsing
// by turns, and more threads keep both busy.
unsigned threadCount()
{
    return Platform::usableProcessors();
}

// What to remember of a card looked at when a reading began at startedNs: a card changed
// within the file system's coarsest resolution of that moment may change again under the
// same time, so it is remembered as not known.
IndexCache::Stamp seenStamp(bool stamped, const IndexCache::Stamp& stamp, qint64 startedNs)
{
    const qint64 at = stamp.seconds * 1'000'000'000 + stamp.nanoseconds;
    if (!stamped || at + IndexCache::kRacyNanoseconds > startedNs)
        return {-1, 0, 0};
    return stamp;
}

// The whole card read past the client's caches, as a share's server has it. False when not
// all of it could be taken, with the reason.
bool readFresh(const QByteArray& path, QByteArray& fresh, bool& whole, CardScan::SkippedCard::Reason& why)
{
    const int err = Platform::readFileFresh(path, fresh);
    bool ok = err == 0 || err == ENOENT;
    why = err == EACCES || err == EPERM ? CardScan::SkippedCard::Reason::NoAccess
                                        : CardScan::SkippedCard::Reason::Unreadable;
    if (fresh.size() > CardScan::kWholeReadLimit) {
        whole = ok = false;
        why = CardScan::SkippedCard::Reason::TooLarge;
    }
    return ok;
}

// The whole file, or its start when it is too big to be a card. Empty when unreadable.
// False when not all of it was read, with the reason; a file gone since the listing has
// nothing to miss.
bool readCard(
    const CardFolder& folder, const char* name, std::string& buf, bool& whole, CardScan::SkippedCard::Reason& why)
{
    using Reason = CardScan::SkippedCard::Reason;
    buf.clear();
    whole = true;
    Platform::ReadHandle file = folder.openName(name);
    if (!file.isOpen()) {
        const int err = file.openError();
        why = err == EACCES || err == EPERM ? Reason::NoAccess : Reason::Unreadable;
        return err == ENOENT;
    }
    size_t want = 4096;
    if (const qint64 size = file.size(); size > 0)
        want = static_cast<size_t>(size) + 1;
    if (want > static_cast<size_t>(CardScan::kWholeReadLimit)) {
        whole = false;
        want = kHeadRead;
    }
    // One read for a file of the size fstat gave; more when it grew meanwhile.
    bool failed = false;
    for (;;) {
        const size_t old = buf.size();
        buf.resize(old + want);
        const qint64 got = file.readSome(buf.data() + old, want);
        buf.resize(old + static_cast<size_t>(std::max<qint64>(got, 0)));
        failed = got < 0;
        if (got <= 0 || !whole || buf.size() >= static_cast<size_t>(CardScan::kWholeReadLimit))
            break;
        if (static_cast<size_t>(got) < want)
            break;
        want = std::max<size_t>(buf.size(), 4096);
    }
    file.close();
    if (!whole)
        why = Reason::TooLarge;
    else if (failed)
        why = Reason::Unreadable;
    return whole && !failed;
}

// What was seen of every card, by name: names and their stamps, in pieces.
struct SeenPieces
{
    std::vector<std::pair<CardNames, std::vector<IndexCache::Stamp>>> pieces;
    size_t count = 0;

    std::shared_ptr<const CardScan::Seen> make() const
    {
        auto seen = std::make_shared<CardScan::Seen>();
        seen->reserve(count, count * kNameBytes);
        for (const auto& [names, stamps] : pieces)
            for (size_t j = 0; j < stamps.size() && j < names.size(); ++j)
                seen->set(names.name(j), stamps[j]);
        return seen;
    }
};

void handOver(std::shared_ptr<SeenPieces> pieces, const CardScan::Reuse& reuse, CardScan::Result& out)
{
    if (reuse.seenLater)
        out.makeSeen = [pieces = std::move(pieces)] { return pieces->make(); };
    else
        out.seen = pieces->make();
}

// One chunk of the listing and all that is made of it on the thread that reads it.
struct Batch
{
    CardNames names;
    size_t first = 0; // the row of its first name
    BuyerRows rows;
    std::vector<Collation::Lead> leads;
    std::vector<quint32> surnames;
    std::vector<quint32> phones;
    SearchIndex::Part part;
    std::vector<CardScan::SkippedCard> skipped;
    // With Reuse::keep, by row of the chunk: what the next cache says of each card.
    struct Note
    {
        IndexCache::Stamp stamp;
        quint64 hash = 0;
        bool whole = false;
    };
    std::vector<Note> notes;
    // With Reuse::stamps, by row of the chunk.
    std::vector<IndexCache::Stamp> stamps;
    int reads = 0;
};

// The listing handed out a chunk at a time, as it is read.
class Batches
{
public:
    void put(std::unique_ptr<Batch> batch)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            batch->first = m_listed;
            m_listed += batch->names.size();
            m_all.push_back(std::move(batch));
        }
        m_ready.notify_one();
    }
    void end()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ended = true;
        }
        m_ready.notify_all();
    }
    // The next chunk to read, or nullptr once every one was taken.
    Batch* take()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [&] { return m_taken < m_all.size() || m_ended; });
        return m_taken < m_all.size() ? m_all[m_taken++].get() : nullptr;
    }
    size_t listed() const { return m_listed; }
    std::vector<std::unique_ptr<Batch>>& all() { return m_all; }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<std::unique_ptr<Batch>> m_all;
    size_t m_taken = 0;
    size_t m_listed = 0;
    bool m_ended = false;
};

void readBatch(const CardFolder& folder, Batch& b, std::string& buf, const CardScan::Reuse& reuse)
{
    static const CardData empty;
    const size_t count = b.names.size();
    b.rows.reserve(count, 0);
    b.leads.resize(count);
    b.surnames.resize(count);
    b.phones.resize(count);
    for (size_t j = 0; j < count; ++j) {
        const char* name = b.names.name(j);
        bool whole = true;
        // Size and time before the bytes: a change after this look leaves a time that
        // differs next start, never a stale card under a fresh time.
        IndexCache::Stamp stamp;
        bool stamped = false;
        if (reuse.keep || reuse.stamps) {
            Platform::FileInfo info;
            stamped = folder.statusOf(name, info) == 0;
            stamp = {info.size, info.modifiedSeconds, info.modifiedNanoseconds};
        }
        CardScan::SkippedCard::Reason why {};
        ++b.reads;
        const bool ok = readCard(folder, name, buf, whole, why);
        if (!ok)
            b.skipped.push_back({CardFolder::textOf(name), why});
        const QByteArrayView bytes(buf.data(), static_cast<qsizetype>(buf.size()));
        // A card read whole once its size is what the look gave; else it is read next time.
        if (reuse.keep)
            b.notes.push_back({stamp, indexCacheHash(bytes), stamped && ok && whole && bytes.size() == stamp.size});
        // The buyer's five lines, as the buyer index has always read them.
        BuyerIndex::addEntry(b.rows, CardFile::decodeIndexFields(bytes), CardFolder::textOf(name));
        if (whole)
            b.part.addCardBytes(bytes);
        else
            b.part.addCard(empty);
        b.leads[j] = BuyerIndex::leadOf(b.rows.fullName(j).view(), static_cast<int>(b.first + j));
        b.surnames[j] = BuyerIndex::surnameKeyOf(b.rows.surname(j).view());
        b.phones[j] = BuyerIndex::phonesKeyOf(b.rows, j);
        if (reuse.stamps)
            b.stamps.push_back(seenStamp(stamped, stamp, reuse.startedNs));
    }
    // Packed here, on this thread, so that putting the chunks together costs nothing.
    b.part.finish();
}

// The rows one thread has read, kept in the view's order as they come. Each chunk is
// sorted, then merged with the runs before it that are no longer than it, so a thread
// hands over one run for about the compares of one sort, while its rows are still at hand.
class ThreadRun
{
public:
    void add(Batch& b)
    {
        const size_t from = b.first / kPieceRows;
        const size_t to = from + (b.names.size() + kPieceRows - 1) / kPieceRows;
        if (m_chunks.size() < to)
            m_chunks.resize(to, nullptr);
        std::fill(m_chunks.begin() + static_cast<std::ptrdiff_t>(from),
                  m_chunks.begin() + static_cast<std::ptrdiff_t>(to), &b);
        std::vector<int> run(b.names.size());
        std::iota(run.begin(), run.end(), static_cast<int>(b.first));
        std::sort(run.begin(), run.end(), [this](int x, int y) { return less(x, y); });
        m_runs.push_back(std::move(run));
        while (m_runs.size() >= 2 && m_runs[m_runs.size() - 2].size() <= m_runs.back().size())
            mergeLastTwo();
    }
    std::vector<int> take()
    {
        while (m_runs.size() >= 2)
            mergeLastTwo();
        std::vector<int> out = m_runs.empty() ? std::vector<int>() : std::move(m_runs.front());
        m_runs.clear();
        return out;
    }

private:
    bool less(int x, int y) const
    {
        const Batch& bx = *m_chunks[static_cast<size_t>(x) / kPieceRows];
        const Batch& by = *m_chunks[static_cast<size_t>(y) / kPieceRows];
        const size_t lx = static_cast<size_t>(x) - bx.first;
        const size_t ly = static_cast<size_t>(y) - by.first;
        // The names are widened only when their leads cannot tell.
        if (bx.leads[lx] != by.leads[ly])
            return bx.leads[lx] < by.leads[ly];
        const BuyerRows::Text nameX = bx.rows.fullName(lx);
        const BuyerRows::Text nameY = by.rows.fullName(ly);
        return BuyerIndex::viewLess(bx.leads[lx], nameX.view(), x, by.leads[ly], nameY.view(), y);
    }
    void mergeLastTwo()
    {
        std::vector<int> b = std::move(m_runs.back());
        m_runs.pop_back();
        std::vector<int>& a = m_runs.back();
        std::vector<int> merged(a.size() + b.size());
        std::merge(a.begin(), a.end(), b.begin(), b.end(), merged.begin(), [this](int x, int y) { return less(x, y); });
        a = std::move(merged);
    }

    std::vector<const Batch*> m_chunks; // by piece of the listing, those of this thread
    std::vector<std::vector<int>> m_runs; // each longer than the next
};

} // namespace

namespace CardScan {

Result build(const QString& bazaDir, Progress* progress, unsigned threads, const Reuse& reuse)
{
    Result out;
    Progress local;
    Progress& p = progress ? *progress : local;
    CardFolder folder(bazaDir, CardFolder::Listing::InParts);
    if (!folder.opened()) {
        p.total = 0;
        return out;
    }
    unsigned count = threads;
    if (count == 0)
        count = threadCount();

    Batches batches;
    std::vector<std::vector<int>> runs(count); // each thread's rows in view order
    // Where the keys end up; made ready by the listing thread while the others read.
    BuyerIndex::Prepared prepared;
    const auto work = [&](unsigned w) {
        std::string buf;
        ThreadRun mine;
        while (Batch* b = batches.take()) {
            if (p.cancel.load(std::memory_order_relaxed))
                continue; // the rest is only let go
            readBatch(folder, *b, buf, reuse);
            mine.add(*b);
            p.done.fetch_add(static_cast<int>(b->names.size()), std::memory_order_relaxed);
        }
        runs[w] = mine.take();
    };
    Parallel::run(count, [&](unsigned w) {
        if (w == 0) {
            // The cards are read while the rest of the folder is listed: in a big folder
            // the listing alone is a good part of the whole.
            // Once every thread has a chunk, the last `count` chunks listed are held back,
            // and handed out in pieces when the listing ends.
            std::deque<std::unique_ptr<Batch>> held;
            size_t handed = 0;
            for (bool more = true; more && !p.cancel.load(std::memory_order_relaxed);) {
                auto b = std::make_unique<Batch>();
                more = folder.listMore(b->names, kChunkRows);
                if (b->names.size() > 0)
                    held.push_back(std::move(b));
                while (!held.empty() && (handed < count || held.size() > count)) {
                    batches.put(std::move(held.front()));
                    held.pop_front();
                    ++handed;
                }
            }
            for (const auto& chunk : held) {
                for (size_t from = 0; from < chunk->names.size(); from += kPieceRows) {
                    auto piece = std::make_unique<Batch>();
                    for (size_t j = from; j < std::min(chunk->names.size(), from + kPieceRows); ++j)
                        piece->names.add(chunk->names.name(j), std::strlen(chunk->names.name(j)));
                    batches.put(std::move(piece));
                }
            }
            held.clear();
            batches.end();
            const size_t n = batches.listed();
            p.total = static_cast<int>(n);
            if (n > 0) {
                prepared.leads.resize(n);
                prepared.surnames.resize(n);
                prepared.phones.resize(n);
            }
        }
        work(w);
    });
    if (p.cancel.load()) {
        out.cancelled = true;
        return out;
    }
    const size_t n = batches.listed();
    if (n == 0)
        return out;

    auto& all = batches.all();
    std::vector<const BuyerRows*> parts;
    parts.reserve(all.size());
    for (const auto& b : all)
        parts.push_back(&b->rows);
    // Each chunk's texts are put after those of the chunks before it, by offsets.
    BuyerRows rows = BuyerRows::joined(parts, count);
    parts.clear();
    std::atomic<size_t> next {0};
    Parallel::run(count, [&](unsigned) {
        for (size_t k = next.fetch_add(1); k < all.size(); k = next.fetch_add(1)) {
            Batch& b = *all[k];
            const auto at = static_cast<std::ptrdiff_t>(b.first);
            b.rows.clear();
            std::copy(b.leads.begin(), b.leads.end(), prepared.leads.begin() + at);
            std::copy(b.surnames.begin(), b.surnames.end(), prepared.surnames.begin() + at);
            std::copy(b.phones.begin(), b.phones.end(), prepared.phones.begin() + at);
        }
    });
    std::shared_ptr<SeenPieces> seen;
    if (reuse.stamps) {
        seen = std::make_shared<SeenPieces>();
        seen->count = n;
    }
    for (auto& b : all) {
        out.search.append(std::move(b->part));
        std::move(b->skipped.begin(), b->skipped.end(), std::back_inserter(out.skipped));
        for (size_t j = 0; j < b->notes.size() && j < b->names.size(); ++j) {
            const Batch::Note& note = b->notes[j];
            out.cards.add(b->names.name(j), note.stamp, note.hash, note.whole);
        }
        out.readCards += b->reads;
        if (seen)
            seen->pieces.emplace_back(std::move(b->names), std::move(b->stamps));
        b.reset();
    }
    prepared.order.reserve(n);
    for (auto& run : runs) {
        if (run.empty())
            continue;
        prepared.runs.push_back(prepared.order.size());
        prepared.order.insert(prepared.order.end(), run.begin(), run.end());
    }
    runs.clear();
    out.buyers->adopt(std::move(rows), std::move(prepared));
    // The room the reading threads grew into and let go stays resident, between the
    // records kept, until it is trimmed: a fifth of the process at 100,000 cards.
    Platform::trimFreeMemory();
    out.found = true;
    if (seen)
        handOver(std::move(seen), reuse, out);
    return out;
}

Result resume(const QString& bazaDir, const QString& cachePath, size_t fewest, const Reuse& reuse, Progress* progress)
{
    Progress local;
    Progress& p = progress ? *progress : local;
    Result out;
    // Side by side, none waiting on another: the listing, which on its one thread costs
    // about as much as all the rest, begun first; then, once the cache is read, a look at
    // the size and time of every card it names and the indexes loaded from it.
    CardFolder lister(bazaDir, CardFolder::Listing::InParts);
    const CardFolder looker(bazaDir, CardFolder::Listing::InParts);
    if (!lister.opened() || !looker.opened())
        return {};
    CardNames names;
    // Given up as soon as the cache proves of no use: a whole build lists for itself.
    std::atomic<bool> stop {false};
    const auto list = [&] {
        while (!stop.load(std::memory_order_relaxed) && lister.listMore(names, kChunkRows)) { }
    };
    std::thread listing;
    try {
        listing = std::thread(list);
    } catch (const std::system_error&) {
        list();
    }
    auto loadedCache = std::make_shared<IndexCache>(IndexCache::load(cachePath, bazaDir));
    out.cache = loadedCache;
    const IndexCache& cache = *loadedCache;
    bool loaded = false;
    const auto rows = static_cast<size_t>(cache.count());
    const size_t limit = std::max(fewest, rows / 10);
    std::vector<char> held(rows, 0);
    std::vector<IndexCache::Stamp> rowNow(rows);
    std::atomic<size_t> next {0};
    const unsigned lookers =
        std::max<unsigned>(1, static_cast<unsigned>(std::min<size_t>(threadCount(), rows / kLookRows + 1)));
    if (cache.valid()) {
        Parallel::run(lookers + 1, [&](unsigned job) {
            if (job == 0) {
                loaded = cache.loadIndexes(out.search, *out.buyers);
                return;
            }
            std::string name;
            for (size_t from = next.fetch_add(kLookRows); from < rows; from = next.fetch_add(kLookRows)) {
                for (size_t r = from; r < std::min(rows, from + kLookRows); ++r) {
                    name.assign(cache.name(r));
                    Platform::FileInfo info;
                    if (looker.statusOf(name.c_str(), info) == 0) {
                        rowNow[r] = {info.size, info.modifiedSeconds, info.modifiedNanoseconds};
                        held[r] = cache.holds(static_cast<int>(r), rowNow[r]) ? 1 : 0;
                    }
                }
            }
        });
    }
    if (!loaded)
        stop = true;
    if (listing.joinable())
        listing.join();
    if (!loaded) {
        Result none;
        none.cache = std::move(out.cache);
        return none;
    }
    // Each listed name to its row; the rows no name reaches are cards gone.
    const size_t n = names.size();
    std::vector<int> rowOf(n, -1);
    next = 0;
    Parallel::run(lookers, [&](unsigned) {
        for (size_t from = next.fetch_add(kLookRows * 4); from < n; from = next.fetch_add(kLookRows * 4)) {
            for (size_t i = from; i < std::min(n, from + kLookRows * 4); ++i) {
                // A folder listed as before lists its cards in the rows' order.
                const std::string_view name(names.name(i));
                rowOf[i] = i < rows && cache.name(i) == name ? static_cast<int>(i) : cache.rowOf(name);
            }
        }
    });
    // A card the cache holds that the folder no longer lists would need its rows taken out:
    // a whole build numbers them anew instead.
    std::vector<char> listed(rows, 0);
    size_t matched = 0;
    std::vector<size_t> toRead;
    for (size_t i = 0; i < n; ++i) {
        const int row = rowOf[i];
        if (row >= 0 && !listed[static_cast<size_t>(row)]) {
            listed[static_cast<size_t>(row)] = 1;
            ++matched;
        }
        if (row < 0 || !held[static_cast<size_t>(row)])
            toRead.push_back(i);
    }
    if (matched != rows || toRead.size() > limit) {
        Result none;
        none.cache = std::move(out.cache);
        return none;
    }
    p.total = static_cast<int>(n);

    struct Read
    {
        IndexFields fields;
        CardData data;
        IndexCache::Stamp stamp;
        bool stamped = false;
        bool ok = false;
        bool whole = true;
        SkippedCard::Reason why = SkippedCard::Reason::Unreadable;
        quint64 hash = 0;
        qint64 size = 0;
        bool vanished = false;
    };
    std::vector<Read> read(toRead.size());
    next = 0;
    Parallel::run(std::min<unsigned>(lookers, static_cast<unsigned>(toRead.size()) + 1), [&](unsigned) {
        std::string buf;
        for (size_t k = next.fetch_add(1); k < toRead.size(); k = next.fetch_add(1)) {
            const char* name = names.name(toRead[k]);
            Read& r = read[k];
            // Size and time before the bytes, as a build takes them.
            Platform::FileInfo info;
            r.stamped = looker.statusOf(name, info) == 0;
            r.stamp = {info.size, info.modifiedSeconds, info.modifiedNanoseconds};
            r.ok = readCard(looker, name, buf, r.whole, r.why);
            const QByteArrayView bytes(buf.data(), static_cast<qsizetype>(buf.size()));
            // Nothing where the look saw a card: gone since, or being replaced.
            r.vanished = !r.stamped || (bytes.isEmpty() && r.stamp.size > 0);
            r.fields = CardFile::decodeIndexFields(bytes);
            if (r.whole)
                r.data = CardFile::decode(bytes);
            r.hash = indexCacheHash(bytes);
            r.size = bytes.size();
        }
    });
    if (std::any_of(read.begin(), read.end(), [](const Read& r) { return r.vanished; })) {
        Result none;
        none.cache = std::move(out.cache);
        return none;
    }

    if (reuse.keep && !toRead.empty())
        out.cards = cache.cards();
    BuyerIndex& buyers = *out.buyers;
    for (size_t k = 0; k < toRead.size(); ++k) {
        const size_t i = toRead[k];
        const Read& r = read[k];
        const QString fileName = CardFolder::textOf(names.name(i));
        int row = rowOf[i];
        if (row < 0)
            row = buyers.appendRow(fileName);
        const IndexFields& f = r.fields;
        buyers.rewriteRow(row, f.surname, f.name, f.patronymic, f.homePhone, f.workPhone);
        out.search.setCard(row, r.data);
        if (!r.ok)
            out.skipped.push_back({fileName, r.why});
        if (reuse.keep) {
            const bool whole = r.ok && r.whole && r.size == r.stamp.size;
            if (rowOf[i] < 0)
                out.cards.add(names.name(i), r.stamp, r.hash, whole);
            else
                out.cards.set(static_cast<size_t>(row), r.stamp, r.hash, whole);
        }
    }
    if (reuse.stamps) {
        // What was seen of each card: the cache's stamp where it holds the card, as the look
        // found it so.
        std::vector<IndexCache::Stamp> stamps(n);
        for (size_t i = 0; i < n; ++i) {
            const bool known = rowOf[i] >= 0 && held[static_cast<size_t>(rowOf[i])];
            stamps[i] =
                seenStamp(known, known ? rowNow[static_cast<size_t>(rowOf[i])] : IndexCache::Stamp {}, reuse.startedNs);
        }
        for (size_t k = 0; k < toRead.size(); ++k)
            stamps[toRead[k]] = seenStamp(read[k].stamped, read[k].stamp, reuse.startedNs);
        auto seen = std::make_shared<SeenPieces>();
        seen->count = n;
        seen->pieces.emplace_back(std::move(names), std::move(stamps));
        handOver(std::move(seen), reuse, out);
    }
    out.readCards = static_cast<int>(toRead.size());
    out.found = n > 0;
    out.resumed = true;
    out.changedSinceCache = !toRead.empty();
    p.done = static_cast<int>(n);
    return out;
}

Changes refresh(const QString& bazaDir,
                const Seen& seen,
                qint64 startedNs,
                size_t limit,
                Look look,
                unsigned threads,
                const std::vector<QByteArray>& alsoRead)
{
    Changes out;
    const CardFolder folder(bazaDir);
    if (!folder.opened())
        return out;
    out.listed = true;
    QByteArray baza = Platform::encodePath(bazaDir);
    if (!baza.endsWith('/'))
        baza += '/';
    const size_t n = folder.size();
    const unsigned count = std::max<unsigned>(
        1, static_cast<unsigned>(std::min<size_t>(threads == 0 ? threadCount() : threads, n / kLookRows + 1)));

    // A look at every card's size and time, side by side: on a share each waits for the server.
    std::vector<IndexCache::Stamp> now(n);
    std::vector<char> stamped(n, 0);
    std::atomic<size_t> next {0};
    Parallel::run(count, [&](unsigned) {
        for (size_t from = next.fetch_add(kLookRows); from < n; from = next.fetch_add(kLookRows)) {
            for (size_t i = from; i < std::min(n, from + kLookRows); ++i) {
                Platform::FileInfo info;
                if (look == Look::ByOpening) {
                    const Platform::ReadHandle file = folder.openName(folder.name(i));
                    stamped[i] = file.isOpen() && file.status(info) == 0 ? 1 : 0;
                } else {
                    stamped[i] = folder.statusOf(folder.name(i), info) == 0 ? 1 : 0;
                }
                now[i] = {info.size, info.modifiedSeconds, info.modifiedNanoseconds};
            }
        }
    });

    auto nowSeen = std::make_shared<Seen>();
    nowSeen->reserve(n, n * kNameBytes);
    std::unordered_set<std::string_view> readAnyway;
    for (const QByteArray& a : alsoRead)
        readAnyway.insert(viewOf(a));
    std::vector<size_t> toRead;
    for (size_t i = 0; i < n; ++i) {
        const std::string_view name(folder.name(i));
        const std::optional<IndexCache::Stamp> was = seen.find(name);
        if (!stamped[i] || !was || was->size < 0 || !(*was == now[i]) || readAnyway.count(name) != 0)
            toRead.push_back(i);
        nowSeen->set(name, seenStamp(stamped[i] != 0, now[i], startedNs));
    }
    seen.forEach([&](std::string_view name, const IndexCache::Stamp&) {
        if (!nowSeen->contains(name))
            out.gone.push_back(Platform::decodePath(QByteArray(name.data(), static_cast<qsizetype>(name.size()))));
    });
    if (toRead.size() > limit) {
        out.tooMany = true;
        return out;
    }

    out.changed.resize(toRead.size());
    std::vector<char> vanished(toRead.size(), 0);
    next = 0;
    Parallel::run(std::min<unsigned>(count, static_cast<unsigned>(toRead.size()) + 1), [&](unsigned) {
        std::string buf;
        for (size_t k = next.fetch_add(1); k < toRead.size(); k = next.fetch_add(1)) {
            const size_t i = toRead[k];
            const char* name = folder.name(i);
            bool whole = true;
            SkippedCard::Reason why {};
            bool ok = false;
            QByteArray fresh;
            QByteArrayView bytes;
            if (look != Look::ByName) {
                // Past the client's caches too, or a share may hand back the pages from before
                // the change under the new size.
                ok = readFresh(baza + name, fresh, whole, why);
                bytes = fresh;
            } else {
                ok = readCard(folder, name, buf, whole, why);
                bytes = QByteArrayView(buf.data(), static_cast<qsizetype>(buf.size()));
            }
            // Nothing where the look saw a card: gone since, or being replaced; looked at again.
            if (bytes.isEmpty() && now[i].size > 0) {
                vanished[k] = 1;
                continue;
            }
            Reread& r = out.changed[k];
            r.fileName = Platform::decodePath(name);
            r.fields = CardFile::decodeIndexFields(bytes);
            if (whole)
                r.data = CardFile::decode(bytes);
            r.skipped = !ok;
            r.reason = why;
        }
    });
    out.readCards = static_cast<int>(toRead.size());
    for (size_t k = toRead.size(); k-- > 0;) {
        if (!vanished[k])
            continue;
        nowSeen->set(folder.name(toRead[k]), {-1, 0, 0});
        out.changed.erase(out.changed.begin() + static_cast<std::ptrdiff_t>(k));
    }
    out.seen = std::move(nowSeen);
    return out;
}

Changes reread(const QString& bazaDir, const Seen& seen, const std::vector<QByteArray>& names, qint64 startedNs)
{
    Changes out;
    const CardFolder folder(bazaDir, CardFolder::Listing::InParts);
    if (!folder.opened())
        return out;
    out.listed = true;
    if (names.empty())
        return out;
    QByteArray baza = Platform::encodePath(bazaDir);
    if (!baza.endsWith('/'))
        baza += '/';
    auto nowSeen = std::make_shared<Seen>(seen);
    for (const QByteArray& name : names) {
        Platform::FileInfo info;
        bool stamped = false;
        {
            const Platform::ReadHandle file = folder.openName(name.constData());
            if (!file.isOpen()) {
                if (file.openError() == ENOENT && nowSeen->remove(viewOf(name)))
                    out.gone.push_back(Platform::decodePath(name));
                continue;
            }
            stamped = file.status(info) == 0;
            // A link or anything else that is no plain file is no card of the listing's.
            if (stamped && info.kind != Platform::FileInfo::Kind::Regular)
                continue;
        }
        bool whole = true;
        SkippedCard::Reason why {};
        QByteArray fresh;
        const bool ok = readFresh(baza + name, fresh, whole, why);
        ++out.readCards;
        Reread r;
        r.fileName = Platform::decodePath(name);
        r.fields = CardFile::decodeIndexFields(fresh);
        if (whole)
            r.data = CardFile::decode(fresh);
        r.skipped = !ok;
        r.reason = why;
        out.changed.push_back(std::move(r));
        // The time is the open's, from before the read: a change after it is read again.
        nowSeen->set(viewOf(name),
                     seenStamp(stamped, {info.size, info.modifiedSeconds, info.modifiedNanoseconds}, startedNs));
    }
    out.seen = std::move(nowSeen);
    return out;
}

} // namespace CardScan

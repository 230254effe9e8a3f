#include "card_scan.h"

#include "card_file.h"
#include "collator.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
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

bool hasDatSuffix(const char* name, size_t len)
{
    return len >= 4 && strncasecmp(name + len - 4, ".dat", 4) == 0;
}

ssize_t readSome(int fd, char* buf, size_t size)
{
    ssize_t got;
    do {
        got = ::read(fd, buf, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

// The whole file, or its start when it is too big to be a card. Empty when unreadable.
void readCard(int dirFd, const char* name, std::string& buf, bool& whole)
{
    buf.clear();
    whole = true;
    const int fd = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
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
        const ssize_t got = readSome(fd, buf.data() + old, want);
        buf.resize(old + static_cast<size_t>(std::max<ssize_t>(got, 0)));
        if (got <= 0 || !whole || buf.size() >= static_cast<size_t>(CardScan::kWholeReadLimit))
            break;
        if (static_cast<size_t>(got) < want)
            break;
        want = std::max<size_t>(buf.size(), 4096);
    }
    ::close(fd);
}

class DirHandle
{
public:
    explicit DirHandle(const QString& path)
        : m_dir(::opendir(QFile::encodeName(path).constData()))
    {
    }
    ~DirHandle()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    DIR* get() const { return m_dir; }

private:
    DIR* m_dir;
};

} // namespace

namespace CardScan {

Result build(const QString& bazaDir, Progress* progress, unsigned threads)
{
    Result out;
    Progress local;
    Progress& p = progress ? *progress : local;
    DirHandle dir(bazaDir);
    if (!dir.get()) {
        p.total = 0;
        return out;
    }
    const int dirFd = ::dirfd(dir.get());

    // The same names, in the same order, as the buyer index has always listed.
    std::string names;
    std::vector<size_t> starts;
    while (const dirent* d = ::readdir(dir.get())) {
        const char* name = d->d_name;
        const size_t len = std::strlen(name);
        if (name[0] == '.' || !hasDatSuffix(name, len))
            continue;
        bool plain = d->d_type == DT_REG;
        if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
            struct stat st;
            plain = ::fstatat(dirFd, name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (!plain)
            continue;
        // A name that does not survive the trip into text and back could not be opened
        // or appended to by that text.
        // Plain ASCII, as every name the program gives, always does.
        const bool ascii = std::all_of(name, name + len, [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
        const QByteArray raw = QByteArray::fromRawData(name, static_cast<qsizetype>(len));
        if (!ascii && QFile::encodeName(QFile::decodeName(raw)) != raw)
            continue;
        starts.push_back(names.size());
        names.append(name, len + 1);
    }
    const size_t n = starts.size();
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
                const char* name = names.data() + starts[i];
                bool whole = true;
                readCard(dirFd, name, buf, whole);
                const QByteArrayView bytes(buf.data(), static_cast<qsizetype>(buf.size()));
                BuyerEntry& e = rows[i];
                e.FileName = QFile::decodeName(name);
                // The buyer's five lines, as the buyer index has always read them.
                IndexFields f = CardFile::decodeIndexFields(bytes);
                e.FullName = f.surname + QLatin1Char(' ') + f.name + QLatin1Char(' ') + f.patronymic;
                e.Surname = std::move(f.surname);
                e.HomePhone = std::move(f.homePhone);
                e.WorkPhone = std::move(f.workPhone);
                if (whole)
                    parts[k].addCardBytes(bytes);
                else
                    parts[k].addCard(empty);
                keys[k].push_back(BuyerIndexTable::sortKeyOf(collator, e, static_cast<int>(i)));
                prepared.surnames[i] = BuyerIndexTable::surnameKeyOf(e);
                prepared.phones[i] = BuyerIndexTable::phonesKeyOf(e);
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

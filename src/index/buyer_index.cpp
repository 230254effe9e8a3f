#include "buyer_index.h"

#include "card_format.h"
#include "collation.h"
#include "flat_bytes.h"
#include "parallel.h"
#include "processors.h"

#include <QHash>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Below these sizes a thread costs more than it saves.
constexpr size_t kKeysPerThread = 2048;

unsigned threadsFor(size_t items, size_t perThread)
{
    const size_t wanted = items / perThread;
    if (wanted <= 1)
        return 1;
    return static_cast<unsigned>(std::min<size_t>(wanted, Platform::usableProcessors()));
}

// Lets findBuyer pass over rows of the same surname without touching their texts.
quint32 phonesHash(const QString& homePhone, const QString& workPhone)
{
    return static_cast<quint32>(qHash(workPhone, qHash(homePhone, size_t(0))));
}

// Where a surname is filed: a hash of its upper-cased text, so that filing a whole build
// touches no text. Surnames that happen to share a hash share a list; findBuyer compares
// the surname itself.
size_t surnameKey(const QString& surname)
{
    return qHash(surname.toUpper(), size_t(0));
}

struct SurnameRow
{
    int row;
    quint32 phones;
};
// The rows of each surname key in ascending order, so the first match is the first row.
using SurnameMap = QHash<size_t, std::vector<SurnameRow>>;

bool rowBefore(const SurnameRow& a, int row)
{
    return a.row < row;
}

void fileSurname(SurnameMap& map, size_t key, SurnameRow entry)
{
    auto& rows = map[key];
    if (rows.empty() || rows.back().row < entry.row)
        rows.push_back(entry);
    else
        rows.insert(std::lower_bound(rows.begin(), rows.end(), entry.row, rowBefore), entry);
}

void fileSurname(SurnameMap& map, const BuyerEntry& e, int r)
{
    fileSurname(map, surnameKey(e.surname), {r, phonesHash(e.homePhone, e.workPhone)});
}

void unfileSurname(SurnameMap& map, const BuyerEntry& e, int r)
{
    const auto it = map.find(surnameKey(e.surname));
    if (it == map.end())
        return;
    auto& rows = it.value();
    const auto at = std::lower_bound(rows.begin(), rows.end(), r, rowBefore);
    if (at != rows.end() && at->row == r)
        rows.erase(at);
    if (rows.empty())
        map.erase(it);
}

// Case and Ё/Е set aside, as a clerk typing a name does.
QString foldName(const QString& text)
{
    return text.toUpper().replace(QChar(u'Ё'), QChar(u'Е'));
}

QString joinFullName(const QString& surname, const QString& name, const QString& patronymic)
{
    return surname + QLatin1Char(' ') + name + QLatin1Char(' ') + patronymic;
}

// What follows the full name in a row's entry text, "| 7" for row 7, written out on the
// stack for each comparison rather than kept.
class EntryTail
{
public:
    explicit EntryTail(int row)
    {
        char16_t digits[12];
        int n = 0;
        auto v = static_cast<unsigned>(row);
        do {
            digits[n++] = static_cast<char16_t>(u'0' + v % 10);
            v /= 10;
        } while (v != 0);
        m_text[0] = u'|';
        m_text[1] = u' ';
        m_size = 2;
        while (n > 0)
            m_text[m_size++] = digits[--n];
    }
    QStringView view() const { return QStringView(m_text, m_size); }

private:
    char16_t m_text[16];
    qsizetype m_size = 0;
};

} // namespace

struct BuyerIndex::View
{
    // By row: leadOf the row.
    std::vector<Collation::Lead> leads;
    // The rows in alphabetical order of their entries.
    std::vector<int> order;
    // The rows of each surname, for findBuyer; built and swapped with the view.
    SurnameMap surnames;
};

BuyerIndex::BuyerIndex()
    : m_view(std::make_unique<View>())
{
}

BuyerIndex::~BuyerIndex() = default;

void BuyerIndex::adopt(std::vector<BuyerEntry>&& rows)
{
    m_rows = std::move(rows);
    m_count = static_cast<int>(m_rows.size());
    fileAllNames();
    buildView();
}

void BuyerIndex::adopt(std::vector<BuyerEntry>&& rows, Prepared&& prepared)
{
    m_rows = std::move(rows);
    m_count = static_cast<int>(m_rows.size());
    fileAllNames();
    const size_t n = m_rows.size();
    View& v = *m_view;
    const bool whole = prepared.leads.size() == n && prepared.surnames.size() == n && prepared.phones.size() == n &&
        prepared.order.size() == n && !prepared.runs.empty() && prepared.runs.front() == 0 &&
        std::is_sorted(prepared.runs.begin(), prepared.runs.end()) && prepared.runs.back() <= n;
    if (!whole) {
        buildView();
        return;
    }
    v.leads = std::move(prepared.leads);
    v.order = std::move(prepared.order);
    std::vector<size_t> bounds = std::move(prepared.runs);
    bounds.push_back(n);
    const auto fileSurnames = [&] {
        v.surnames.clear();
        for (size_t r = 0; r < n; ++r)
            fileSurname(v.surnames, prepared.surnames[r], {static_cast<int>(r), prepared.phones[r]});
    };
    const unsigned threads = threadsFor(n, kKeysPerThread);
    if (threads <= 1) {
        mergeRuns(bounds, 1);
        fileSurnames();
        return;
    }
    // The surnames are filed on one of the threads while the others merge the runs.
    Parallel::run(2, [&](unsigned job) {
        if (job == 0)
            mergeRuns(bounds, threads - 1);
        else
            fileSurnames();
    });
}

BuyerEntry BuyerIndex::entryFrom(IndexFields&& fields, QString fileName)
{
    BuyerEntry e;
    e.fullName = joinFullName(fields.surname, fields.name, fields.patronymic);
    e.surname = std::move(fields.surname);
    e.fileName = std::move(fileName);
    e.homePhone = std::move(fields.homePhone);
    e.workPhone = std::move(fields.workPhone);
    return e;
}

size_t BuyerIndex::surnameKeyOf(const BuyerEntry& entry)
{
    return surnameKey(entry.surname);
}

quint32 BuyerIndex::phonesKeyOf(const BuyerEntry& entry)
{
    return phonesHash(entry.homePhone, entry.workPhone);
}

Collation::Lead BuyerIndex::leadOf(const BuyerEntry& entry, int row)
{
    return Collation::leadingWeights(entry.fullName, EntryTail(row).view());
}

bool BuyerIndex::viewLess(const Collation::Lead& leadA,
                          const BuyerEntry& a,
                          int rowA,
                          const Collation::Lead& leadB,
                          const BuyerEntry& b,
                          int rowB)
{
    if (leadA != leadB)
        return leadA < leadB;
    // Compared straight from the rows: a key per row would cost more to make and to keep
    // than the compares of one sort. Most pairs differ within their names.
    if (const int within = Collation::compareWithin(a.fullName, b.fullName))
        return within < 0;
    const int c = Collation::compare(a.fullName, EntryTail(rowA).view(), b.fullName, EntryTail(rowB).view());
    if (c != 0)
        return c < 0;
    return rowA < rowB;
}

void BuyerIndex::swap(BuyerIndex& other) noexcept
{
    m_rows.swap(other.m_rows);
    std::swap(m_count, other.m_count);
    m_view.swap(other.m_view);
    m_fileSlots.swap(other.m_fileSlots);
}

void BuyerIndex::fileAllNames()
{
    size_t size = 16;
    while (size < 2 * static_cast<size_t>(m_count))
        size *= 2;
    m_fileSlots.assign(size, -1);
    for (int r = 0; r < m_count; ++r)
        fileRowName(r);
}

void BuyerIndex::fileRowName(int r)
{
    if (2 * static_cast<size_t>(m_count) > m_fileSlots.size()) {
        // Made anew, twice the size, once the table is half full: r is filed with the rest.
        fileAllNames();
        return;
    }
    const size_t mask = m_fileSlots.size() - 1;
    size_t at = qHash(m_rows[static_cast<size_t>(r)].fileName, size_t(0)) & mask;
    while (m_fileSlots[at] >= 0)
        at = (at + 1) & mask;
    m_fileSlots[at] = r;
}

bool BuyerIndex::entryLess(int a, int b) const
{
    const auto ua = static_cast<size_t>(a);
    const auto ub = static_cast<size_t>(b);
    return viewLess(m_view->leads[ua], m_rows[ua], a, m_view->leads[ub], m_rows[ub], b);
}

void BuyerIndex::buildView()
{
    View& v = *m_view;
    v.leads.clear();
    v.order.clear();
    v.surnames.clear();
    const size_t n = static_cast<size_t>(m_count);
    if (n == 0)
        return;
    // The leads and surname keys are computed in slices, the surnames then filed in row order.
    const unsigned workers = threadsFor(n, kKeysPerThread);
    v.leads.resize(n);
    std::vector<size_t> surnameKeys(n);
    std::vector<quint32> phones(n);
    Parallel::run(workers, [&](unsigned w) {
        const size_t from = n * w / workers;
        const size_t to = n * (w + 1) / workers;
        for (size_t r = from; r < to; ++r) {
            const BuyerEntry& e = m_rows[r];
            v.leads[r] = leadOf(e, static_cast<int>(r));
            surnameKeys[r] = surnameKey(e.surname);
            phones[r] = phonesHash(e.homePhone, e.workPhone);
        }
    });
    for (size_t r = 0; r < n; ++r)
        fileSurname(v.surnames, surnameKeys[r], {static_cast<int>(r), phones[r]});

    v.order.resize(n);
    for (size_t r = 0; r < n; ++r)
        v.order[r] = static_cast<int>(r);
    sortView(workers);
}

// Slices sorted side by side, then merged pairwise: the same order as one std::sort.
void BuyerIndex::sortView(unsigned slices)
{
    auto& order = m_view->order;
    const auto less = [this](int a, int b) { return entryLess(a, b); };
    const size_t n = order.size();
    if (slices <= 1) {
        std::sort(order.begin(), order.end(), less);
        return;
    }
    std::vector<size_t> bounds(slices + 1);
    for (unsigned s = 0; s <= slices; ++s)
        bounds[s] = n * s / slices;
    Parallel::run(slices, [&](unsigned s) {
        std::sort(order.begin() + static_cast<std::ptrdiff_t>(bounds[s]),
                  order.begin() + static_cast<std::ptrdiff_t>(bounds[s + 1]), less);
    });
    mergeRuns(bounds, slices);
}

// Runs merged pairwise, round by round: the same order as one std::sort. Each pair is
// merged in pieces cut where the merged order crosses fixed places, so that the last
// rounds keep every thread busy too.
void BuyerIndex::mergeRuns(const std::vector<size_t>& bounds, unsigned threads)
{
    auto& order = m_view->order;
    const auto less = [this](int a, int b) { return entryLess(a, b); };
    const size_t n = order.size();
    const unsigned runs = static_cast<unsigned>(bounds.size() - 1);
    if (runs <= 1 || n == 0)
        return;
    threads = std::max(1u, threads);
    struct Piece
    {
        size_t a, aEnd, b, bEnd, out;
    };
    std::vector<Piece> pieces;
    std::vector<int> merged(n);
    for (unsigned width = 1; width < runs; width *= 2) {
        pieces.clear();
        for (unsigned lo = 0; lo < runs; lo += 2 * width) {
            const size_t a0 = bounds[lo];
            const size_t b0 = bounds[std::min(lo + width, runs)];
            const size_t b1 = bounds[std::min(lo + 2 * width, runs)];
            const size_t lenA = b0 - a0;
            const size_t lenB = b1 - b0;
            const size_t cuts = std::max<size_t>(1, (lenA + lenB) * threads / n);
            size_t i = 0;
            for (size_t c = 1; c <= cuts; ++c) {
                const size_t d = (lenA + lenB) * c / cuts;
                // How many of the first d merged entries come from the first run; ties
                // go to the first run, as std::merge does.
                size_t from = d > lenB ? d - lenB : 0;
                size_t to = std::min(d, lenA);
                while (from < to) {
                    const size_t mid = from + (to - from) / 2;
                    if (less(order[b0 + d - 1 - mid], order[a0 + mid]))
                        to = mid;
                    else
                        from = mid + 1;
                }
                const size_t prevD = (lenA + lenB) * (c - 1) / cuts;
                pieces.push_back({a0 + i, a0 + from, b0 + (prevD - i), b0 + (d - from), a0 + prevD});
                i = from;
            }
        }
        std::atomic<size_t> next {0};
        Parallel::run(static_cast<unsigned>(std::min<size_t>(threads, pieces.size())), [&](unsigned) {
            for (size_t k = next.fetch_add(1); k < pieces.size(); k = next.fetch_add(1)) {
                const Piece& pc = pieces[k];
                const auto at = [&](size_t x) { return order.begin() + static_cast<std::ptrdiff_t>(x); };
                std::merge(at(pc.a), at(pc.aEnd), at(pc.b), at(pc.bEnd),
                           merged.begin() + static_cast<std::ptrdiff_t>(pc.out), less);
            }
        });
        order.swap(merged);
    }
}

void BuyerIndex::placeInView(int r)
{
    auto& order = m_view->order;
    const auto at = std::lower_bound(order.begin(), order.end(), r, [this](int a, int b) { return entryLess(a, b); });
    order.insert(at, r);
}

void BuyerIndex::takeFromView(int r)
{
    auto& order = m_view->order;
    auto at = std::lower_bound(order.begin(), order.end(), r, [this](int a, int b) { return entryLess(a, b); });
    if (at == order.end() || *at != r)
        at = std::find(order.begin(), order.end(), r);
    if (at != order.end())
        order.erase(at);
}

int BuyerIndex::appendRow(const QString& fileName)
{
    BuyerEntry e;
    e.fullName = joinFullName(QString(), QString(), QString());
    e.fileName = fileName;
    m_rows.push_back(std::move(e));
    const int r = m_count++;
    fileRowName(r);
    m_view->leads.push_back(leadOf(m_rows.back(), r));
    placeInView(r);
    fileSurname(m_view->surnames, m_rows[static_cast<size_t>(r)], r);
    return r;
}

void BuyerIndex::rewriteRow(int r,
                            const QString& surname,
                            const QString& name,
                            const QString& patronymic,
                            const QString& homePhone,
                            const QString& workPhone)
{
    if (r < 0 || r >= m_count)
        return;
    takeFromView(r);
    unfileSurname(m_view->surnames, m_rows[static_cast<size_t>(r)], r);
    BuyerEntry& e = m_rows[static_cast<size_t>(r)];
    e.surname = surname;
    e.fullName = joinFullName(surname, name, patronymic);
    e.homePhone = homePhone;
    e.workPhone = workPhone;
    m_view->leads[static_cast<size_t>(r)] = leadOf(e, r);
    placeInView(r);
    fileSurname(m_view->surnames, m_rows[static_cast<size_t>(r)], r);
}

int BuyerIndex::findBuyer(const QString& surname, const QString& homePhone, const QString& workPhone) const
{
    const SurnameMap& map = m_view->surnames;
    const QString wanted = surname.toUpper();
    const auto it = map.constFind(qHash(wanted, size_t(0)));
    if (it == map.cend())
        return -1;
    const quint32 phones = phonesHash(homePhone, workPhone);
    for (const SurnameRow& candidate : it.value()) {
        if (candidate.phones != phones)
            continue;
        const BuyerEntry& e = m_rows[static_cast<size_t>(candidate.row)];
        if (e.homePhone == homePhone && e.workPhone == workPhone && e.surname.toUpper() == wanted)
            return candidate.row;
    }
    return -1;
}

std::vector<SimilarBuyer> BuyerIndex::similarBuyers(const QString& surname,
                                                    const QString& fullName,
                                                    const QString& homePhone,
                                                    const QString& workPhone) const
{
    std::vector<SimilarBuyer> out;
    const QString wanted = surname.toUpper();
    const auto it = m_view->surnames.constFind(qHash(wanted, size_t(0)));
    if (it == m_view->surnames.cend())
        return out;
    // A blank phone is a phone not typed, never one that matches.
    const auto given = [](const QString& phone) { return !phone.trimmed().isEmpty(); };
    const QString wantedName = fullName.toUpper();
    for (const SurnameRow& candidate : it.value()) {
        const BuyerEntry& e = m_rows[static_cast<size_t>(candidate.row)];
        if (e.surname.toUpper() != wanted)
            continue;
        bool phone = false;
        for (const QString& typed : {homePhone, workPhone}) {
            if (given(typed) && (typed == e.homePhone || typed == e.workPhone))
                phone = true;
        }
        const bool name = !fullName.isEmpty() && e.fullName.toUpper() == wantedName;
        if (phone || name)
            out.push_back({candidate.row, phone});
    }
    return out;
}

QString BuyerIndex::joinName(const QString& surname, const QString& name, const QString& patronymic)
{
    return joinFullName(surname, name, patronymic);
}

int BuyerIndex::findFile(const QString& fileName) const
{
    if (m_fileSlots.empty())
        return -1;
    const size_t mask = m_fileSlots.size() - 1;
    // Rows are filed in ascending order, so of two rows of one name the first comes first.
    for (size_t at = qHash(fileName, size_t(0)) & mask; m_fileSlots[at] >= 0; at = (at + 1) & mask) {
        const int r = m_fileSlots[at];
        if (m_rows[static_cast<size_t>(r)].fileName == fileName)
            return r;
    }
    return -1;
}

int BuyerIndex::viewCount() const
{
    return static_cast<int>(m_view->order.size());
}

QString BuyerIndex::viewLine(int position) const
{
    const int r = viewRow(position);
    if (r < 0)
        return QString();
    // The name part is everything before the entry's last "|", which is FullName itself.
    return QLatin1Char(' ') + QString::number(position + 1) + QLatin1Char(' ') +
        m_rows[static_cast<size_t>(r)].fullName;
}

int BuyerIndex::viewRow(int position) const
{
    const auto& order = m_view->order;
    if (position < 0 || static_cast<size_t>(position) >= order.size())
        return -1;
    return order[static_cast<size_t>(position)];
}

int BuyerIndex::viewPosition(int row) const
{
    if (row < 0 || row >= m_count)
        return -1;
    const auto& order = m_view->order;
    auto at = std::lower_bound(order.begin(), order.end(), row, [this](int a, int b) { return entryLess(a, b); });
    if (at == order.end() || *at != row)
        at = std::find(order.begin(), order.end(), row);
    return at == order.end() ? -1 : static_cast<int>(at - order.begin());
}

int BuyerIndex::firstStartingWith(const QString& text) const
{
    if (text.isEmpty())
        return -1;
    const View& v = *m_view;
    const QString wanted = foldName(text);
    // Case and Ё/Е differ only after the weights of the letters, so every name starting
    // with the text lies in one stretch of the view.
    const auto startOf = [&](int row) {
        const BuyerEntry& e = m_rows[static_cast<size_t>(row)];
        return Collation::compareStart(e.fullName, EntryTail(row).view(), text);
    };
    const auto first = std::partition_point(v.order.begin(), v.order.end(), [&](int row) { return startOf(row) < 0; });
    const auto last = std::partition_point(first, v.order.end(), [&](int row) { return startOf(row) == 0; });
    // Within the stretch only a name holding a character the collation passes over, or a
    // letter it weighs as another (Ѓ as Г), may fail to match.
    for (auto at = first; at != last; ++at) {
        if (foldName(m_rows[static_cast<size_t>(*at)].fullName).startsWith(wanted))
            return static_cast<int>(at - v.order.begin());
    }
    return -1;
}

namespace {

constexpr quint64 kBuyerFlatTag = 0x31584C4652595542ull; // "BUYRFLX1"

// Where a text of a row lies in the blob's area of UTF-16 units.
struct TextPlace
{
    quint32 offset;
    quint32 length;
};

constexpr int kRowTexts = 5;

} // namespace

void BuyerIndex::appendFlat(QByteArray& out) const
{
    const size_t n = static_cast<size_t>(m_count);
    const View& v = *m_view;
    // Where each row's texts begin; then every array is written straight to its place in
    // out, the rows in slices side by side.
    std::vector<size_t> startOf(n + 1, 0);
    for (size_t r = 0; r < n; ++r) {
        const BuyerEntry& e = m_rows[r];
        startOf[r + 1] = startOf[r] +
            static_cast<size_t>(e.surname.size() + e.fullName.size() + e.fileName.size() + e.homePhone.size() +
                                e.workPhone.size());
    }
    FlatBytes::pad(out);
    FlatBytes::put(out, kBuyerFlatTag);
    FlatBytes::put(out, static_cast<quint64>(n));
    const auto padded = [](size_t bytes) { return (bytes + 7) / 8 * 8; };
    const size_t sizes[] = {n * kRowTexts * sizeof(TextPlace),
                            startOf[n] * sizeof(char16_t),
                            n * sizeof(Collation::Lead),
                            n * sizeof(int),
                            n * sizeof(quint64),
                            n * sizeof(quint32),
                            m_fileSlots.size() * sizeof(int)};
    const size_t counts[] = {n * kRowTexts, startOf[n], n, n, n, n, m_fileSlots.size()};
    size_t at = static_cast<size_t>(out.size());
    size_t place[7];
    for (int k = 0; k < 7; ++k) {
        place[k] = at + 8;
        at = place[k] + padded(sizes[k]);
    }
    out.resize(static_cast<qsizetype>(at), '\0');
    char* base = out.data();
    for (int k = 0; k < 7; ++k) {
        const auto count = static_cast<quint64>(counts[k]);
        std::memcpy(base + place[k] - 8, &count, sizeof count);
    }
    std::memcpy(base + place[2], v.leads.data(), sizes[2]);
    std::memcpy(base + place[3], v.order.data(), sizes[3]);
    std::memcpy(base + place[6], m_fileSlots.data(), sizes[6]);
    const unsigned workers = threadsFor(n, kKeysPerThread);
    Parallel::run(workers + 1, [&](unsigned w) {
        if (w == workers) {
            // The surname map's keys as filed, so that loading files them without a text touched.
            for (auto it = v.surnames.cbegin(); it != v.surnames.cend(); ++it) {
                const auto key = static_cast<quint64>(it.key());
                for (const SurnameRow& s : it.value()) {
                    if (s.row < 0 || static_cast<size_t>(s.row) >= n)
                        continue;
                    std::memcpy(base + place[4] + static_cast<size_t>(s.row) * sizeof key, &key, sizeof key);
                    std::memcpy(base + place[5] + static_cast<size_t>(s.row) * sizeof s.phones, &s.phones,
                                sizeof s.phones);
                }
            }
            return;
        }
        for (size_t r = n * w / workers; r < n * (w + 1) / workers; ++r) {
            const BuyerEntry& e = m_rows[r];
            size_t unit = startOf[r];
            size_t k = r * kRowTexts;
            for (const QString* text : {&e.surname, &e.fullName, &e.fileName, &e.homePhone, &e.workPhone}) {
                const auto length = static_cast<size_t>(text->size());
                const TextPlace p {static_cast<quint32>(unit), static_cast<quint32>(length)};
                std::memcpy(base + place[0] + k++ * sizeof p, &p, sizeof p);
                if (length > 0)
                    std::memcpy(base + place[1] + unit * sizeof(char16_t), text->utf16(), length * sizeof(char16_t));
                unit += length;
            }
        }
    });
}

bool BuyerIndex::loadFlat(QByteArrayView in)
{
    {
        BuyerIndex empty;
        swap(empty);
    }
    BuyerIndex loaded;
    FlatBytes::Reader read(in);
    const auto tag = read.get<quint64>();
    const auto count = read.get<quint64>();
    // The texts and keys are taken from where they lie; only what the index keeps is copied.
    size_t placeCount = 0;
    size_t textCount = 0;
    size_t surnameCount = 0;
    size_t phoneCount = 0;
    const char* placesAt = read.array<TextPlace>(placeCount);
    const char* textsAt = read.array<char16_t>(textCount);
    View& v = *loaded.m_view;
    read.getArray(v.leads);
    read.getArray(v.order);
    const char* surnamesAt = read.array<quint64>(surnameCount);
    const char* phonesAt = read.array<quint32>(phoneCount);
    read.getArray(loaded.m_fileSlots);
    const size_t slotCount = loaded.m_fileSlots.size();
    if (!read.ok() || !read.atEnd() || tag != kBuyerFlatTag || count > static_cast<quint64>(INT_MAX / 2))
        return false;
    const auto n = static_cast<size_t>(count);
    if (placeCount != n * kRowTexts || v.leads.size() != n || v.order.size() != n || surnameCount != n ||
        phoneCount != n)
        return false;
    if (n == 0 && slotCount == 0)
        return true;
    if (slotCount < 16 || slotCount < 2 * n || (slotCount & (slotCount - 1)) != 0)
        return false;
    const auto placeOf = [&](size_t k) {
        TextPlace p;
        std::memcpy(&p, placesAt + k * sizeof p, sizeof p);
        return p;
    };
    const auto keyOf = [](const char* at, auto zero, size_t r) {
        decltype(zero) value;
        std::memcpy(&value, at + r * sizeof value, sizeof value);
        return value;
    };
    // The view holds every row once, and the name table every row once.
    std::vector<char> seen(n, 0);
    for (const int r : v.order) {
        if (r < 0 || static_cast<size_t>(r) >= n || seen[static_cast<size_t>(r)])
            return false;
        seen[static_cast<size_t>(r)] = 1;
    }
    std::fill(seen.begin(), seen.end(), 0);
    size_t filed = 0;
    for (const int r : loaded.m_fileSlots) {
        if (r < -1 || (r >= 0 && (static_cast<size_t>(r) >= n || seen[static_cast<size_t>(r)])))
            return false;
        if (r >= 0) {
            seen[static_cast<size_t>(r)] = 1;
            ++filed;
        }
    }
    if (filed != n)
        return false;

    loaded.m_count = static_cast<int>(n);
    loaded.m_rows.resize(n);
    std::atomic<bool> sound {true};
    const unsigned workers = threadsFor(n, kKeysPerThread);
    Parallel::run(workers + 1, [&](unsigned w) {
        if (w == workers) {
            v.surnames.reserve(static_cast<qsizetype>(n));
            for (size_t r = 0; r < n; ++r)
                fileSurname(v.surnames, static_cast<size_t>(keyOf(surnamesAt, quint64(0), r)),
                            {static_cast<int>(r), keyOf(phonesAt, quint32(0), r)});
            return;
        }
        const size_t from = n * w / workers;
        const size_t to = n * (w + 1) / workers;
        const auto text = [&](size_t r, int k) {
            const TextPlace p = placeOf(r * kRowTexts + static_cast<size_t>(k));
            if (p.offset > textCount || p.length > textCount - p.offset) {
                sound = false;
                return QString();
            }
            QString s(static_cast<qsizetype>(p.length), Qt::Uninitialized);
            std::memcpy(s.data(), textsAt + size_t(p.offset) * sizeof(char16_t), size_t(p.length) * sizeof(char16_t));
            return s;
        };
        for (size_t r = from; r < to; ++r) {
            BuyerEntry& e = loaded.m_rows[r];
            e.surname = text(r, 0);
            e.fullName = text(r, 1);
            e.fileName = text(r, 2);
            e.homePhone = text(r, 3);
            e.workPhone = text(r, 4);
        }
        // Each row found where its name's hash says: a table that is not so would miss it.
        const size_t mask = slotCount - 1;
        for (size_t r = from; r < to && sound; ++r) {
            size_t at = qHash(loaded.m_rows[r].fileName, size_t(0)) & mask;
            size_t steps = 0;
            while (loaded.m_fileSlots[at] != static_cast<int>(r) && loaded.m_fileSlots[at] >= 0 && ++steps < slotCount)
                at = (at + 1) & mask;
            if (loaded.m_fileSlots[at] != static_cast<int>(r))
                sound = false;
        }
        // The view in the order of its leads; where those are equal the texts decide, which
        // is not checked here: a view out of that order would only answer wrongly.
        for (size_t p = std::max<size_t>(from, 1); p < to && sound; ++p) {
            if (v.leads[static_cast<size_t>(v.order[p])] < v.leads[static_cast<size_t>(v.order[p - 1])])
                sound = false;
        }
    });
    if (!sound)
        return false;
    swap(loaded);
    return true;
}

#include "buyer_index.h"

#include "card_format.h"
#include "collation.h"
#include "parallel.h"
#include "processors.h"

#include <QHash>
#include <QStringView>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <type_traits>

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
quint32 phonesHash(QStringView homePhone, QStringView workPhone)
{
    return static_cast<quint32>(qHash(workPhone, qHash(homePhone, size_t(0))));
}

// Where a surname is filed: a hash of its upper-cased text, so that filing a whole build
// touches no text. Surnames that happen to share a hash share a stretch; findBuyer
// compares the surname itself.
quint32 keyOfUpper(QStringView upper)
{
    const size_t h = qHash(upper, size_t(0));
    return static_cast<quint32>(h ^ (quint64(h) >> 32));
}

quint32 surnameKey(QStringView surname)
{
    return keyOfUpper(surname.toString().toUpper());
}

// The rows of each surname key in ascending order, so the first match is the first row.
struct SurnameRow
{
    quint32 key;
    qint32 row;
    quint32 phones;
};
using SurnameRows = std::vector<SurnameRow>;

bool surnameRowLess(const SurnameRow& a, const SurnameRow& b)
{
    return a.key != b.key ? a.key < b.key : a.row < b.row;
}

void fileSurname(SurnameRows& rows, SurnameRow entry)
{
    rows.insert(std::lower_bound(rows.begin(), rows.end(), entry, surnameRowLess), entry);
}

void unfileSurname(SurnameRows& rows, quint32 key, int r)
{
    const SurnameRow probe {key, r, 0};
    const auto at = std::lower_bound(rows.begin(), rows.end(), probe, surnameRowLess);
    if (at != rows.end() && at->key == key && at->row == r)
        rows.erase(at);
}

std::pair<SurnameRows::const_iterator, SurnameRows::const_iterator> rowsOfKey(const SurnameRows& rows, quint32 key)
{
    const auto first =
        std::partition_point(rows.begin(), rows.end(), [key](const SurnameRow& s) { return s.key < key; });
    const auto last = std::partition_point(first, rows.end(), [key](const SurnameRow& s) { return s.key == key; });
    return {first, last};
}

// Case and Ё/Е set aside, as a clerk typing a name does.
QString foldName(QStringView text)
{
    return text.toString().toUpper().replace(QChar(u'Ё'), QChar(u'Е'));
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
    // By row: leadOf the row, while the view is sorted; later single moves make the two
    // they compare, which costs less than keeping them for every row.
    std::vector<Collation::Lead> leads;
    // The rows in alphabetical order of their entries.
    std::vector<int> order;
    // By surname key, for findBuyer; built and swapped with the view.
    SurnameRows surnames;
};

BuyerIndex::BuyerIndex()
    : m_view(std::make_unique<View>())
{
}

BuyerIndex::~BuyerIndex() = default;

void BuyerIndex::clear()
{
    m_rows.clear();
    m_count = 0;
    *m_view = View();
    std::vector<int>().swap(m_fileSlots);
}

void BuyerIndex::adopt(std::vector<BuyerEntry>&& rows)
{
    BuyerRows flat;
    size_t units = 0;
    for (const BuyerEntry& e : rows)
        units += static_cast<size_t>(e.fullName.size() + e.fileName.size() + e.homePhone.size() + e.workPhone.size());
    flat.reserve(rows.size(), units);
    for (const BuyerEntry& e : rows)
        flat.add(e);
    std::vector<BuyerEntry>().swap(rows);
    adopt(std::move(flat));
}

void BuyerIndex::adopt(BuyerRows&& rows)
{
    m_rows = std::move(rows);
    m_count = static_cast<int>(m_rows.size());
    fileAllNames();
    buildView();
}

void BuyerIndex::adopt(BuyerRows&& rows, Prepared&& prepared)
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
        SurnameRows filed(n);
        for (size_t r = 0; r < n; ++r)
            filed[r] = {prepared.surnames[r], static_cast<qint32>(r), prepared.phones[r]};
        std::sort(filed.begin(), filed.end(), surnameRowLess);
        v.surnames = std::move(filed);
        std::vector<quint32>().swap(prepared.surnames);
        std::vector<quint32>().swap(prepared.phones);
    };
    const unsigned threads = threadsFor(n, kKeysPerThread);
    if (threads <= 1) {
        mergeRuns(bounds, 1);
        fileSurnames();
    } else {
        // The surnames are filed on one of the threads while the others merge the runs.
        Parallel::run(2, [&](unsigned job) {
            if (job == 0)
                mergeRuns(bounds, threads - 1);
            else
                fileSurnames();
        });
    }
    std::vector<Collation::Lead>().swap(v.leads);
}

void BuyerIndex::addEntry(BuyerRows& rows, const IndexFields& fields, QStringView fileName)
{
    rows.add(fields.surname, fields.name, fields.patronymic, fields.homePhone, fields.workPhone, fileName);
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

quint32 BuyerIndex::surnameKeyOf(QStringView surname)
{
    return surnameKey(surname);
}

quint32 BuyerIndex::phonesKeyOf(QStringView homePhone, QStringView workPhone)
{
    return phonesHash(homePhone, workPhone);
}

quint32 BuyerIndex::phonesKeyOf(const BuyerRows& rows, size_t r)
{
    return rows.with(r, BuyerRows::Field::HomePhone, [&](QStringView home) {
        return rows.with(r, BuyerRows::Field::WorkPhone, [&](QStringView work) { return phonesHash(home, work); });
    });
}

bool BuyerIndex::fileNameIs(const BuyerRows& rows, int r, QStringView fileName) const
{
    return rows.with(static_cast<size_t>(r), BuyerRows::Field::FileName,
                     [&](QStringView name) { return name == fileName; });
}

bool BuyerIndex::phonesAre(int r, QStringView homePhone, QStringView workPhone) const
{
    const auto row = static_cast<size_t>(r);
    return m_rows.with(row, BuyerRows::Field::HomePhone, [&](QStringView home) { return home == homePhone; }) &&
        m_rows.with(row, BuyerRows::Field::WorkPhone, [&](QStringView work) { return work == workPhone; });
}

bool BuyerIndex::phoneIs(int r, QStringView phone) const
{
    const auto row = static_cast<size_t>(r);
    return m_rows.with(row, BuyerRows::Field::HomePhone, [&](QStringView home) { return home == phone; }) ||
        m_rows.with(row, BuyerRows::Field::WorkPhone, [&](QStringView work) { return work == phone; });
}

Collation::Lead BuyerIndex::leadOf(QStringView fullName, int row)
{
    return Collation::leadingWeights(fullName, EntryTail(row).view());
}

bool BuyerIndex::viewLess(
    const Collation::Lead& leadA, QStringView a, int rowA, const Collation::Lead& leadB, QStringView b, int rowB)
{
    if (leadA != leadB)
        return leadA < leadB;
    // Compared straight from the rows: a key per row would cost more to make and to keep
    // than the compares of one sort. Most pairs differ within their names.
    if (const int within = Collation::compareWithin(a, b))
        return within < 0;
    const int c = Collation::compare(a, EntryTail(rowA).view(), b, EntryTail(rowB).view());
    if (c != 0)
        return c < 0;
    return rowA < rowB;
}

void BuyerIndex::swap(BuyerIndex& other) noexcept
{
    std::swap(m_rows, other.m_rows);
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
    size_t at = m_rows.with(static_cast<size_t>(r), BuyerRows::Field::FileName, [](QStringView name) {
        return qHash(name, size_t(0));
    }) & mask;
    while (m_fileSlots[at] >= 0)
        at = (at + 1) & mask;
    m_fileSlots[at] = r;
}

bool BuyerIndex::entryLess(int a, int b) const
{
    const auto ua = static_cast<size_t>(a);
    const auto ub = static_cast<size_t>(b);
    const std::vector<Collation::Lead>& leads = m_view->leads;
    // The names are widened only when their leads cannot tell.
    if (!leads.empty() && leads[ua] != leads[ub])
        return leads[ua] < leads[ub];
    const BuyerRows::Text nameA = m_rows.fullName(ua);
    const BuyerRows::Text nameB = m_rows.fullName(ub);
    if (leads.empty())
        return viewLess(leadOf(nameA.view(), a), nameA.view(), a, leadOf(nameB.view(), b), nameB.view(), b);
    return viewLess(leads[ua], nameA.view(), a, leads[ub], nameB.view(), b);
}

void BuyerIndex::buildView()
{
    View& v = *m_view;
    v = View();
    const size_t n = static_cast<size_t>(m_count);
    if (n == 0)
        return;
    // The leads and surname keys are computed in slices, the surnames then sorted by key.
    const unsigned workers = threadsFor(n, kKeysPerThread);
    v.leads.resize(n);
    v.surnames.resize(n);
    Parallel::run(workers, [&](unsigned w) {
        const size_t from = n * w / workers;
        const size_t to = n * (w + 1) / workers;
        for (size_t r = from; r < to; ++r) {
            v.leads[r] = leadOf(m_rows.fullName(r).view(), static_cast<int>(r));
            v.surnames[r] = {surnameKey(m_rows.surname(r).view()), static_cast<qint32>(r), phonesKeyOf(m_rows, r)};
        }
    });
    v.order.resize(n);
    for (size_t r = 0; r < n; ++r)
        v.order[r] = static_cast<int>(r);
    const auto sortSurnames = [&v] { std::sort(v.surnames.begin(), v.surnames.end(), surnameRowLess); };
    if (workers <= 1) {
        sortSurnames();
        sortView(1);
    } else {
        // The surnames are sorted on one of the threads while the others sort the view.
        Parallel::run(2, [&](unsigned job) {
            if (job == 0)
                sortView(workers - 1);
            else
                sortSurnames();
        });
    }
    std::vector<Collation::Lead>().swap(v.leads);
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
    m_rows.add(QStringView(), QStringView(), QStringView(), QStringView(), QStringView(), fileName);
    const int r = m_count++;
    fileRowName(r);
    placeInView(r);
    fileSurname(m_view->surnames, {surnameKey(QStringView()), r, phonesHash(QStringView(), QStringView())});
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
    unfileSurname(m_view->surnames, surnameKey(surnameOf(r).view()), r);
    m_rows.set(static_cast<size_t>(r), surname, name, patronymic, homePhone, workPhone);
    placeInView(r);
    fileSurname(m_view->surnames, {surnameKey(surname), r, phonesHash(homePhone, workPhone)});
}

int BuyerIndex::findBuyer(const QString& surname, const QString& homePhone, const QString& workPhone) const
{
    const QString wanted = surname.toUpper();
    const auto [first, last] = rowsOfKey(m_view->surnames, keyOfUpper(wanted));
    const quint32 phones = phonesHash(homePhone, workPhone);
    for (auto it = first; it != last; ++it) {
        if (it->phones != phones)
            continue;
        const int r = it->row;
        if (phonesAre(r, homePhone, workPhone) && surnameOf(r).toString().toUpper() == wanted)
            return r;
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
    const auto [first, last] = rowsOfKey(m_view->surnames, keyOfUpper(wanted));
    // A blank phone is a phone not typed, never one that matches.
    const auto given = [](const QString& phone) { return !phone.trimmed().isEmpty(); };
    const QString wantedName = fullName.toUpper();
    for (auto it = first; it != last; ++it) {
        const int r = it->row;
        if (surnameOf(r).toString().toUpper() != wanted)
            continue;
        bool phone = false;
        for (const QString& typed : {homePhone, workPhone}) {
            if (given(typed) && phoneIs(r, typed))
                phone = true;
        }
        const bool name = !fullName.isEmpty() && fullNameOf(r).toString().toUpper() == wantedName;
        if (phone || name)
            out.push_back({r, phone});
    }
    return out;
}

QString BuyerIndex::joinName(const QString& surname, const QString& name, const QString& patronymic)
{
    return joinFullName(surname, name, patronymic);
}

int BuyerIndex::findFile(QStringView fileName) const
{
    if (m_fileSlots.empty())
        return -1;
    const size_t mask = m_fileSlots.size() - 1;
    // Rows are filed in ascending order, so of two rows of one name the first comes first.
    for (size_t at = qHash(fileName, size_t(0)) & mask; m_fileSlots[at] >= 0; at = (at + 1) & mask) {
        const int r = m_fileSlots[at];
        if (fileNameIs(m_rows, r, fileName))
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
    const BuyerRows::Text held = fullNameOf(r);
    const QStringView name = held.view();
    const QString number = QString::number(position + 1);
    QString line;
    line.reserve(number.size() + name.size() + 2);
    line.append(QLatin1Char(' ')).append(number).append(QLatin1Char(' ')).append(name);
    return line;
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
        return Collation::compareStart(fullNameOf(row).view(), EntryTail(row).view(), text);
    };
    const auto first = std::partition_point(v.order.begin(), v.order.end(), [&](int row) { return startOf(row) < 0; });
    const auto last = std::partition_point(first, v.order.end(), [&](int row) { return startOf(row) == 0; });
    // Within the stretch only a name holding a character the collation passes over, or a
    // letter it weighs as another (Ѓ as Г), may fail to match.
    for (auto at = first; at != last; ++at) {
        if (foldName(fullNameOf(*at).view()).startsWith(wanted))
            return static_cast<int>(at - v.order.begin());
    }
    return -1;
}

namespace {

// The flat form's own mark and version; the hash of a fixed text tells a table filed by
// another hash function (another Qt, another processor's hashing) from one of ours.
constexpr quint32 kFlatMagic = 0x58494254; // "TBIX"
constexpr quint32 kFlatVersion = 2;

quint64 hashProbe()
{
    return qHash(QStringView(u"Иванов 00000001.dat"), size_t(0));
}

struct FlatHeader
{
    quint32 magic;
    quint32 version;
    quint64 probe;
    quint64 rows;
    quint64 units;
    quint64 slotCount;
};

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the flat form is written as the processor holds it");
static_assert(sizeof(FlatHeader) == 40 && std::is_trivially_copyable_v<FlatHeader>);
static_assert(sizeof(BuyerRows::Record) == 32 && std::is_trivially_copyable_v<BuyerRows::Record>);
static_assert(sizeof(Collation::Lead) == 16 && std::is_trivially_copyable_v<Collation::Lead>);
static_assert(sizeof(SurnameRow) == 12 && std::is_trivially_copyable_v<SurnameRow>);

template <typename T>
void appendArray(QByteArray& out, const std::vector<T>& items)
{
    out.append(reinterpret_cast<const char*>(items.data()),
               static_cast<qsizetype>(items.size()) * static_cast<qsizetype>(sizeof(T)));
}

// Reads the blob front to back; every take is checked against what is left.
class FlatReader
{
public:
    explicit FlatReader(QByteArrayView in)
        : m_in(in)
    {
    }
    template <typename T>
    bool take(T& item)
    {
        if (left() < sizeof(T))
            return false;
        std::memcpy(&item, m_in.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }
    template <typename T>
    bool take(std::vector<T>& items, quint64 count)
    {
        if (count > left() / sizeof(T))
            return false;
        items.resize(static_cast<size_t>(count));
        if (count > 0)
            std::memcpy(items.data(), m_in.data() + m_at, static_cast<size_t>(count) * sizeof(T));
        m_at += static_cast<size_t>(count) * sizeof(T);
        return true;
    }
    size_t left() const { return static_cast<size_t>(m_in.size()) - m_at; }

private:
    QByteArrayView m_in;
    size_t m_at = 0;
};

// Whether rows are each of 0 .. count - 1 exactly once; seen is left all false.
template <typename Rows>
bool eachRowOnce(const Rows& rows, std::vector<char>& seen)
{
    bool ok = true;
    for (const qint32 r : rows) {
        if (r < 0 || static_cast<size_t>(r) >= seen.size() || seen[static_cast<size_t>(r)]) {
            ok = false;
            break;
        }
        seen[static_cast<size_t>(r)] = 1;
    }
    size_t marked = 0;
    for (char& s : seen) {
        marked += s != 0 ? 1 : 0;
        s = 0;
    }
    return ok && marked == seen.size();
}

} // namespace

void BuyerIndex::appendFlat(QByteArray& out) const
{
    const View& v = *m_view;
    const FlatHeader header {kFlatMagic,    kFlatVersion,          hashProbe(),
                             m_rows.size(), m_rows.arena().size(), m_fileSlots.size()};
    out.reserve(out.size() +
                static_cast<qsizetype>(sizeof header + m_rows.size() * (32 + 4 + 12) + header.units * 2 +
                                       header.slotCount * 4));
    out.append(reinterpret_cast<const char*>(&header), sizeof header);
    appendArray(out, m_rows.records());
    appendArray(out, m_rows.arena());
    appendArray(out, v.order);
    appendArray(out, v.surnames);
    appendArray(out, m_fileSlots);
}

bool BuyerIndex::loadFlat(QByteArrayView in)
{
    clear();
    FlatReader reader(in);
    FlatHeader header {};
    if (!reader.take(header) || header.magic != kFlatMagic || header.version != kFlatVersion ||
        header.probe != hashProbe() || header.rows > quint64(std::numeric_limits<int>::max() / 2))
        return false;
    std::vector<BuyerRows::Record> records;
    std::vector<char16_t> arena;
    View v;
    std::vector<int> fileSlots;
    const quint64 n = header.rows;
    if (!reader.take(records, n) || !reader.take(arena, header.units) || !reader.take(v.order, n) ||
        !reader.take(v.surnames, n) || !reader.take(fileSlots, header.slotCount) || reader.left() != 0)
        return false;
    // A table of file names at most half full, of a size that is a power of two.
    const quint64 size = header.slotCount;
    if ((n > 0 || size > 0) && (size < 16 || (size & (size - 1)) != 0 || size < 2 * n))
        return false;
    BuyerRows rows;
    if (!rows.assign(std::move(records), std::move(arena)))
        return false;
    std::vector<char> seen(static_cast<size_t>(n), 0);
    if (!eachRowOnce(v.order, seen))
        return false;
    std::vector<qint32> surnameRows(static_cast<size_t>(n));
    for (size_t k = 0; k < surnameRows.size(); ++k) {
        surnameRows[k] = v.surnames[k].row;
        if (k > 0 && !surnameRowLess(v.surnames[k - 1], v.surnames[k]))
            return false;
    }
    if (!eachRowOnce(surnameRows, seen))
        return false;
    std::vector<qint32> filed;
    filed.reserve(static_cast<size_t>(n));
    for (const int r : fileSlots) {
        if (r >= 0)
            filed.push_back(r);
        else if (r != -1)
            return false;
    }
    if (!eachRowOnce(filed, seen))
        return false;
    // Each row where its name's hash leads without a gap, and rows of one name in
    // ascending order, as filing them one by one leaves them. Taken row by row, as the
    // rows lie, rather than slot by slot, which would fetch rows from all over.
    const size_t mask = static_cast<size_t>(size) - 1;
    for (size_t r = 0; r < static_cast<size_t>(n); ++r) {
        const bool placed = rows.with(r, BuyerRows::Field::FileName, [&](QStringView name) {
            for (size_t k = qHash(name, size_t(0)) & mask;; k = (k + 1) & mask) {
                const int other = fileSlots[k];
                if (other == static_cast<int>(r))
                    return true;
                if (other < 0 || (other > static_cast<int>(r) && fileNameIs(rows, other, name)))
                    return false;
            }
        });
        if (!placed)
            return false;
    }
    m_rows = std::move(rows);
    m_count = static_cast<int>(n);
    *m_view = std::move(v);
    m_fileSlots = std::move(fileSlots);
    return true;
}

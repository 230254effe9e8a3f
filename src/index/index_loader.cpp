#include "index_loader.h"

#include "card_format.h"
#include "file_system.h"
#include "folder_watch.h"
#include "memory_trim.h"
#include "native_path.h"
#include "shop.h"

#include <QFile>
#include <QSet>
#include <QTimer>
#include <chrono>
#include <iterator>
#include <mutex>

namespace {
constexpr int kTickMs = 100;
// Past this many changed cards a look gives way to a whole build, which reads them in
// parallel with the cache: one per ten buyers, and never fewer than this.
constexpr size_t kFewestRereads = 256;

qint64 nowNanoseconds()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}
} // namespace

IndexLoader::IndexLoader(Shop& shop, QObject* parent)
    : QObject(parent)
    , m_d(shop)
    , m_tick(new QTimer(this))
{
    static std::once_flag heaps;
    std::call_once(heaps, [] {
        Platform::growHeapsInLargeSteps();
        Platform::fewerHeaps();
    });
    m_tick->setInterval(kTickMs);
    connect(m_tick, &QTimer::timeout, this, [this] { Q_EMIT progressChanged(done(), total()); });
    m_d.cardStore().setObserver([this](const QString& fileName, const CardData& now) { cardWritten(fileName, now); });
}

IndexLoader::~IndexLoader()
{
    m_d.cardStore().setObserver({});
    if (m_progress)
        m_progress->cancel = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_refreshThread.joinable())
        m_refreshThread.join();
    waitForCache();
    if (m_freer.joinable())
        m_freer.join();
    if (m_cardFreer.joinable())
        m_cardFreer.join();
    if (m_seenMaker.joinable())
        m_seenMaker.join();
    // A query still running behind the window is over before the guard goes.
    const std::unique_lock<std::shared_mutex> hold(m_searchGuard);
}

void IndexLoader::freeOffThread(std::function<void()> drop)
{
    if (m_freer.joinable())
        m_freer.join();
    m_freer = std::thread([drop = std::move(drop)]() mutable {
        drop = nullptr;
        Platform::trimFreeMemory();
    });
}

void IndexLoader::makeSeenOffThread(std::function<std::shared_ptr<const CardScan::Seen>()> make, quint64 build)
{
    if (m_seenMaker.joinable())
        m_seenMaker.join();
    m_seenMade.reset();
    m_seenMaker = std::thread([this, make = std::move(make), build] {
        m_seenMade = make();
        QMetaObject::invokeMethod(
            this, [this, build] { seenMade(build); }, Qt::QueuedConnection);
    });
}

void IndexLoader::seenMade(quint64 build)
{
    // A later build brings its own, and its own call.
    if (build != m_build || !m_seenMaker.joinable())
        return;
    m_seenMaker.join();
    std::shared_ptr<const CardScan::Seen> seen = std::exchange(m_seenMade, {});
    if (m_seen)
        return;
    m_seen = std::move(seen);
    if (std::exchange(m_lookPending, false))
        refreshNow();
}

void IndexLoader::waitForCache()
{
    if (m_cacheWriter.joinable())
        m_cacheWriter.join();
    searchFree();
}

void IndexLoader::searchFree()
{
    if (!m_searchBusy)
        return;
    m_searchBusy = false;
    std::vector<HeldCard> held = std::exchange(m_heldCards, {});
    std::vector<SearchIndex::PreparedCard> before;
    {
        const std::unique_lock<std::shared_mutex> hold(m_searchGuard);
        for (HeldCard& h : held) {
            if (h.prepared.isEmpty())
                m_d.search.setCard(h.row, h.card);
            else if (SearchIndex::PreparedCard old = m_d.search.setPreparedCard(h.row, std::move(h.prepared));
                     !old.isEmpty())
                before.push_back(std::move(old));
        }
    }
    letGoOf(std::move(before));
}

void IndexLoader::letGoOf(std::vector<SearchIndex::PreparedCard>&& cards)
{
    // What a big card held before is as big as it is.
    if (cards.empty())
        return;
    if (m_cardFreer.joinable())
        m_cardFreer.join();
    m_cardFreer = std::thread([cards = std::move(cards)]() mutable {
        cards.clear();
        Platform::trimFreeMemory();
    });
}

void IndexLoader::setSearchCard(int row, const CardData& card)
{
    if (m_searchBusy) {
        m_heldCards.push_back({row, card, {}});
        return;
    }
    const std::unique_lock<std::shared_mutex> hold(m_searchGuard);
    m_d.search.setCard(row, card);
}

void IndexLoader::start()
{
    if (running()) {
        m_again = true;
        return;
    }
    launch();
}

void IndexLoader::launch()
{
    m_again = false;
    m_written.clear();
    m_progress = std::make_unique<CardScan::Progress>();
    m_result.reset();
    m_startedAt = QDateTime::currentDateTime();
    // To the nanosecond, as the cards' times are: the cache's own time for the racy rule.
    m_startedNs = nowNanoseconds();
    const QString baza = m_d.bazaDir();
    CardScan::Progress* progress = m_progress.get();
    const quint64 build = ++m_build;
    const QString cacheDir = m_d.indexCacheDir;
    const bool stamps = m_d.followFolder;
    const qint64 startedNs = m_startedNs;
    m_buildJournal = {};
    m_thread = std::thread([this, baza, progress, build, cacheDir, stamps, startedNs] {
        // Before the cards are read: what is noted from now on is read again after.
        if (stamps)
            m_buildJournal = ChangeJournal::readSince(baza, 0, {});
        CardScan::Reuse reuse;
        reuse.stamps = stamps;
        reuse.seenLater = true;
        reuse.startedNs = startedNs;
        reuse.keep = !cacheDir.isEmpty();
        std::unique_ptr<CardScan::Result> result;
        if (reuse.keep) {
            auto resumed = std::make_unique<CardScan::Result>(
                CardScan::resume(baza, IndexCache::pathFor(cacheDir, baza), kFewestRereads, reuse, progress));
            // Let go with the old indexes, off this thread.
            m_oldCache = std::move(resumed->cache);
            if (resumed->resumed)
                result = std::move(resumed);
        }
        if (!result)
            result = std::make_unique<CardScan::Result>(CardScan::build(baza, progress, 0, reuse));
        // The buyer index's part of the next start's cache is made here, before the window
        // may write to it; a cache that already says all this is left as it is.
        m_cacheBuyers.clear();
        m_cacheCards = {};
        if (reuse.keep && result->found && !result->cancelled && (!result->resumed || result->changedSinceCache)) {
            result->buyers->appendFlat(m_cacheBuyers);
            m_cacheCards = std::move(result->cards);
        }
        result->cards = {};
        m_result = std::move(result);
        QMetaObject::invokeMethod(
            this, [this, build] { finish(build); }, Qt::QueuedConnection);
    });
    m_tick->start();
    Q_EMIT progressChanged(0, -1);
}

void IndexLoader::reload()
{
    // The look decides: where it cannot be made, the request becomes a build.
    m_reloadAsked = true;
    refreshNow();
}

void IndexLoader::wait()
{
    // A request made during the build starts another one as it ends: wait for that too.
    for (;;) {
        if (running()) {
            finish(m_build);
        } else if ((m_reloadAsked || m_reloadLooking) && refreshing()) {
            finishRefresh();
        } else if (m_reloadAsked && !m_seen && m_seenMaker.joinable()) {
            seenMade(m_build);
        } else {
            break;
        }
    }
}

void IndexLoader::finish(quint64 build)
{
    // Called from the queued call of its build and perhaps earlier from wait(); a call
    // that comes late must not wait for a later build.
    if (build != m_build || !m_thread.joinable())
        return;
    m_thread.join();
    m_tick->stop();
    std::unique_ptr<CardScan::Result> result = std::move(m_result);
    // The last cache may still be made from the search index about to be replaced.
    if (m_searchBusy)
        waitForCache();
    {
        BuyerIndex& now = m_d.buyers;
        // No card file gives an empty table: a count of 0, as a rebuild leaves it.
        now.swap(*result->buyers);
        {
            const std::unique_lock<std::shared_mutex> hold(m_searchGuard);
            std::swap(m_d.search, result->search);
        }
        m_skipped = std::move(result->skipped);
        m_seen = std::move(result->seen);
        if (result->makeSeen)
            makeSeenOffThread(std::move(result->makeSeen), build);
        // What we wrote while the folder was being read may have been read before or after
        // the write; the write is what holds now.
        replay(std::exchange(m_written, {}));
    }
    // The old indexes go now, and their pages back to the system, so that a rebuild does
    // not leave the program twice its size; on a worker, as that takes a good while.
    m_readCards = result->readCards;
    saveCache();
    freeOffThread(
        [old = std::shared_ptr<CardScan::Result>(std::move(result)), cache = std::exchange(m_oldCache, {})]() mutable {
            old.reset();
            cache.reset();
        });
    m_readAt = m_startedAt;
    m_ready = true;
    Q_EMIT progressChanged(total(), total());
    Q_EMIT loaded();
    if (m_again) {
        launch();
    } else if (m_d.followFolder) {
        if (!m_watch) {
            m_watch = new FolderWatch(this);
            connect(m_watch, &FolderWatch::lookNeeded, this, &IndexLoader::refreshNow);
        }
        m_watch->follow(m_d.bazaDir());
        if (Platform::fileSystemKind(Platform::encodePath(m_d.bazaDir())) != Platform::FileSystemKind::Local)
            m_share = true;
        m_journalOffset = m_buildJournal.offset;
        m_journalLine = m_buildJournal.lastLine;
        m_sinceWholeLook.start();
    }
}

void IndexLoader::refreshNow()
{
    // A build reads everything anyway; it takes the look's place.
    // Asked before what was seen of each card is made: looked at as soon as it is.
    if (!running() && m_ready && !m_seen && m_seenMaker.joinable()) {
        m_lookPending = true;
        return;
    }
    if (running() || !m_ready || !m_seen) {
        if (m_watch)
            m_watch->lookDone();
        if (std::exchange(m_reloadAsked, false))
            start();
        return;
    }
    if (refreshing()) {
        m_refreshAgain = true;
        return;
    }
    m_refreshAgain = false;
    m_reloadLooking = std::exchange(m_reloadAsked, false);
    m_writtenInRefresh.clear();
    m_changes.reset();
    m_refreshBuild = m_build;
    m_refreshStartedAt = QDateTime::currentDateTime();
    const qint64 startedNs = nowNanoseconds();
    const size_t limit = std::max<size_t>(kFewestRereads, static_cast<size_t>(m_d.buyerCount()) / 10);
    // The clerk's rebuild also tries again the cards that could not be read, which a fix of
    // their permissions leaves with the size and time they had.
    std::vector<QByteArray> skipped;
    if (m_reloadLooking) {
        for (const CardScan::SkippedCard& card : m_skipped)
            skipped.push_back(Platform::encodePath(card.fileName));
    }
    if (!m_share) {
        m_refreshWhole = true;
        m_refreshThread =
            std::thread([this, baza = m_d.bazaDir(), seen = m_seen, startedNs, limit, skipped = std::move(skipped)] {
                m_changes = std::make_unique<CardScan::Changes>(
                    CardScan::refresh(baza, *seen, startedNs, limit, CardScan::Look::ByName, 0, skipped));
                QMetaObject::invokeMethod(this, &IndexLoader::finishRefresh, Qt::QueuedConnection);
            });
        return;
    }
    // A share's client answers a look at a card's name from a cache for many seconds, and
    // opening every card to pass it keeps the server busy: the change journal names what
    // other tills wrote, and every card is looked at by name only now and then.
    const bool due = m_reloadLooking || !m_sinceWholeLook.isValid() || m_sinceWholeLook.elapsed() >= kWholeLookMs;
    m_refreshThread = std::thread([this, baza = m_d.bazaDir(), seen = m_seen, startedNs, limit, due,
                                   offset = m_journalOffset, line = m_journalLine, skipped = std::move(skipped)] {
        ChangeJournal::Tail tail = ChangeJournal::readSince(baza, offset, line);
        const bool whole = due || tail.lookAtEveryCard;
        std::vector<QByteArray> alsoRead = tail.names;
        alsoRead.insert(alsoRead.end(), skipped.begin(), skipped.end());
        auto changes = std::make_unique<CardScan::Changes>(
            whole ? CardScan::refresh(baza, *seen, startedNs, limit, CardScan::Look::ByNameReadFresh, 0, alsoRead)
                  : CardScan::reread(baza, *seen, tail.names, startedNs));
        if (whole)
            readNotedMeanwhile(baza, startedNs, tail, *changes);
        m_refreshJournal = std::move(tail);
        m_refreshWhole = whole;
        m_changes = std::move(changes);
        QMetaObject::invokeMethod(this, &IndexLoader::finishRefresh, Qt::QueuedConnection);
    });
}

void IndexLoader::finishRefresh()
{
    if (!m_refreshThread.joinable())
        return;
    m_refreshThread.join();
    const std::unique_ptr<CardScan::Changes> changes = std::move(m_changes);
    std::vector<Written> written = std::exchange(m_writtenInRefresh, {});
    const bool reload = std::exchange(m_reloadLooking, false);
    bool changed = false;
    bool inPlace = false;
    // A build put in place or begun since the look began knows better than the look.
    const bool stale = m_refreshBuild != m_build || running();
    m_refreshReads = changes ? changes->readCards : 0;
    m_lastLookWhole = m_refreshWhole;
    if (!stale && changes && changes->listed && m_share) {
        m_journalOffset = m_refreshJournal.offset;
        m_journalLine = std::move(m_refreshJournal.lastLine);
        if (m_refreshWhole)
            m_sinceWholeLook.start();
    }
    m_refreshJournal = {};
    if (!stale && changes && changes->listed) {
        if (changes->tooMany || !changes->gone.empty()) {
            // Rows are only ever added between builds: a card gone takes a build.
            start();
        } else {
            QSet<QString> reread;
            for (const CardScan::Reread& card : changes->changed) {
                applyReread(card);
                reread.insert(card.fileName);
            }
            // What we wrote while the look read may be newer than what it read; a card the
            // look did not read holds our writing already.
            replay(std::move(written), &reread);
            changed = !changes->changed.empty();
            inPlace = true;
            // A look at no card leaves what was seen as it was.
            if (changes->seen)
                freeOffThread([old = std::exchange(m_seen, changes->seen)]() mutable { old.reset(); });
            m_readAt = m_refreshStartedAt;
        }
    }
    if (m_watch)
        m_watch->lookDone();
    if (reload && inPlace) {
        // As after a build: the clerk asked for the list anew.
        Q_EMIT loaded();
    } else {
        Q_EMIT refreshed(changed);
        // A look that could not be one goes the whole way.
        if (reload && !running())
            start();
    }
    if (m_refreshAgain)
        refreshNow();
}

void IndexLoader::readNotedMeanwhile(const QString& baza,
                                     qint64 startedNs,
                                     ChangeJournal::Tail& tail,
                                     CardScan::Changes& changes)
{
    // A look at every card on a share takes seconds; what other tills wrote meanwhile is
    // read now rather than a look later.
    ChangeJournal::Tail after = ChangeJournal::readSince(baza, tail.offset, tail.lastLine);
    if (after.lookAtEveryCard || after.names.empty() || !changes.listed || changes.tooMany || !changes.seen)
        return;
    CardScan::Changes more = CardScan::reread(baza, *changes.seen, after.names, startedNs);
    if (!more.listed)
        return;
    // Applied in order: a card read twice holds what was read last.
    std::move(more.changed.begin(), more.changed.end(), std::back_inserter(changes.changed));
    std::move(more.gone.begin(), more.gone.end(), std::back_inserter(changes.gone));
    changes.readCards += more.readCards;
    if (more.seen)
        changes.seen = std::move(more.seen);
    tail = std::move(after);
}

void IndexLoader::applyReread(const CardScan::Reread& card)
{
    BuyerIndex& buyers = m_d.buyers;
    int row = buyers.findFile(card.fileName);
    if (row < 0)
        row = buyers.appendRow(card.fileName);
    const IndexFields& f = card.fields;
    buyers.rewriteRow(row, f.surname, f.name, f.patronymic, f.homePhone, f.workPhone);
    setSearchCard(row, card.data);
    std::erase_if(m_skipped, [&card](const CardScan::SkippedCard& s) { return s.fileName == card.fileName; });
    if (card.skipped)
        m_skipped.push_back({card.fileName, card.reason});
}

void IndexLoader::saveCache()
{
    if (m_d.indexCacheDir.isEmpty() || m_cacheCards.rows.empty())
        return;
    waitForCache();
    const QString path = IndexCache::pathFor(m_d.indexCacheDir, m_d.bazaDir());
    // The search index is read in place on the worker as the file is written from it, and
    // written to only once it is done.
    m_searchBusy = true;
    m_cacheWriter =
        std::thread([this, path, baza = m_d.bazaDir(), startedNs = m_startedNs, cards = std::exchange(m_cacheCards, {}),
                     buyers = std::exchange(m_cacheBuyers, {})]() mutable {
            // A cache that cannot be written costs the next start its speed, nothing else.
            IndexCache::write(path, baza, startedNs, cards, m_d.search, buyers);
            QMetaObject::invokeMethod(this, &IndexLoader::searchFree, Qt::QueuedConnection);
            cards = {};
            buyers = {};
            // As much again as the buyer index, and what the writing went through: a first
            // start would otherwise keep them, free but resident, until the next start.
            Platform::trimFreeMemory();
        });
}

int IndexLoader::done() const
{
    return m_progress ? m_progress->done.load() : 0;
}

int IndexLoader::total() const
{
    return m_progress ? m_progress->total.load() : -1;
}

void IndexLoader::cardWritten(const QString& fileName, const CardData& now)
{
    cardWritten(fileName, now, SearchIndex::PreparedCard());
}

void IndexLoader::cardWritten(const QString& fileName, const CardData& now, SearchIndex::PreparedCard prepared)
{
    const bool keep = running() || refreshing();
    // Kept for a replay: with records made, the buyer's lines are all it needs besides.
    Written w {fileName, {}, keep ? prepared : SearchIndex::PreparedCard()};
    if (keep && w.prepared.isEmpty())
        w.data = now;
    else if (keep)
        w.data.card = now.card;
    apply(fileName, now, /*replay=*/false, &prepared);
    if (running())
        m_written.push_back(w);
    if (refreshing())
        m_writtenInRefresh.push_back(std::move(w));
}

void IndexLoader::replay(std::vector<Written>&& written, const QSet<QString>* onlyThese)
{
    for (Written& w : written) {
        if (!onlyThese || onlyThese->contains(w.fileName))
            apply(w.fileName, w.data, /*replay=*/true, &w.prepared);
    }
}

void IndexLoader::apply(const QString& fileName, const CardData& now, bool replay, SearchIndex::PreparedCard* prepared)
{
    BuyerIndex& buyers = m_d.buyers;
    int row = buyers.findFile(fileName);
    const CardFields& f = now.card;
    // A buyer row is the window's to rewrite when it saves a changed card; a file without a
    // row gets one at once, and a new build takes what was written while it read.
    if (row < 0) {
        row = buyers.appendRow(fileName);
        buyers.rewriteRow(row, f.surname, f.name, f.patronymic, f.homePhone, f.workPhone);
    } else if (replay) {
        buyers.rewriteRow(row, f.surname, f.name, f.patronymic, f.homePhone, f.workPhone);
    }
    if (prepared && !prepared->isEmpty() && m_searchBusy) {
        m_heldCards.push_back({row, {}, std::move(*prepared)});
    } else if (prepared && !prepared->isEmpty()) {
        std::vector<SearchIndex::PreparedCard> before;
        {
            const std::unique_lock<std::shared_mutex> hold(m_searchGuard);
            before.push_back(m_d.search.setPreparedCard(row, std::move(*prepared)));
        }
        if (before.front().isEmpty())
            before.clear();
        letGoOf(std::move(before));
    } else {
        setSearchCard(row, now);
    }
    // What we wrote is in the index whole now, however it was read before.
    std::erase_if(m_skipped, [&fileName](const CardScan::SkippedCard& s) { return s.fileName == fileName; });
}

#pragma once

#include "card_scan.h"
#include "change_journal.h"
#include "search_index.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <thread>
#include <utility>
#include <vector>

struct CardData;
struct Shop;
class FolderWatch;
class QTimer;

// Builds the buyer index and the search index of the program's state off the user
// interface thread and puts them in place in one step. Until a new build is in place the
// old indexes answer; the program's own writes made meanwhile are applied to both the old
// indexes and, once it is in place, the new one.
class IndexLoader : public QObject
{
    Q_OBJECT
public:
    explicit IndexLoader(Shop& shop, QObject* parent = nullptr);
    ~IndexLoader() override;

    // Starts a build of the cards in shop.bazaDir(). While one runs, another request
    // makes it start again once it is in place, so that nothing it listed too early is missed.
    void start();
    bool running() const { return m_thread.joinable(); }
    // The clerk's rebuild. Once the folder is followed, every card is looked at again in
    // place and only what changed is read, so that the program never holds two indexes at
    // once; otherwise, or when a card is gone or many changed, a build as start() makes.
    // Ends with loaded() either way.
    void reload();
    // True once a first build is in place.
    bool ready() const { return m_ready; }
    // Blocks until the running build, or the look reload() asked for, is in place (returns
    // at once when none runs).
    void wait();
    // Progress of the running build: files read and files listed (-1 until listed).
    int done() const;
    int total() const;
    // When the cards in place were read.
    QDateTime readAt() const { return m_readAt; }
    // Cards opened by the build in place (not taken from the cache).
    int readCards() const { return m_readCards; }
    // Blocks until the cache of the last build is written.
    void waitForCache();
    // The cards in place whose purchases could not be read, less those written since.
    const std::vector<CardScan::SkippedCard>& skipped() const { return m_skipped; }

    // A card of ours was written (the card store's observer): the search index follows at
    // once, the buyer index gets a row for a new file, and a build in progress takes the
    // write when it is put in place.
    void cardWritten(const QString& fileName, const CardData& now);
    // The same for a write whose search records were made on the writer's thread.
    void cardWritten(const QString& fileName, const CardData& now, SearchIndex::PreparedCard prepared);

    // Looks at the folder again off this thread and reads the cards that other programs
    // changed or added into both indexes; a card gone, or more changed than is worth reading
    // one by one, makes a whole build. Done by itself after a build with Shop::followFolder;
    // a look asked for while one runs is made once it is over.
    void refreshNow();
    bool refreshing() const { return m_refreshThread.joinable(); }
    // Cards opened by the last look.
    int refreshReads() const { return m_refreshReads; }
    // The watch that asks for the looks: null until a first build with Shop::followFolder.
    const FolderWatch* folderWatch() const { return m_watch; }
    // Whether the last look went over every card; on a share most looks read just the
    // cards the folder's change journal names.
    bool lastLookWasWhole() const { return m_lastLookWhole; }
    // Looks at the folder as at a share, wherever it is: for tests on a local folder.
    void lookAsOnShare() { m_share = true; }

    // Held shared by a query of the search index made off the window's thread; this loader
    // holds it alone while it changes or replaces the search index, which it does only on
    // the window's thread, so queries made there need not take it.
    std::shared_mutex& searchGuard() { return m_searchGuard; }

    // On a share, how often every card is looked at besides the journal: for cards changed
    // by anything that keeps no journal (a hand edit, an earlier program).
    static constexpr int kWholeLookMs = 60000;

Q_SIGNALS:
    void progressChanged(int done, int total);
    // A build is in place; the buyer view is new and row numbers may have moved.
    void loaded();
    // A look at the folder is over; `changed`: rows were rewritten or added (row numbers
    // stay), and the reading time moved on either way.
    void refreshed(bool changed);

private:
    void launch();
    void finish(quint64 build);
    void
    apply(const QString& fileName, const CardData& now, bool replay, SearchIndex::PreparedCard* prepared = nullptr);
    void saveCache();
    void makeSeenOffThread(std::function<std::shared_ptr<const CardScan::Seen>()> make, quint64 build);
    void seenMade(quint64 build);
    // The search index is ours to write again: the cards held meanwhile go in.
    void searchFree();
    void setSearchCard(int row, const CardData& card);
    // Off the window's thread: records a big card no longer needs.
    void letGoOf(std::vector<SearchIndex::PreparedCard>&& cards);
    void finishRefresh();
    // What `drop` holds is let go on a worker, and the heap's free pages given back there.
    void freeOffThread(std::function<void()> drop);
    void applyReread(const CardScan::Reread& card);
    static void
    readNotedMeanwhile(const QString& baza, qint64 startedNs, ChangeJournal::Tail& tail, CardScan::Changes& changes);

    Shop& m_d;
    std::shared_mutex m_searchGuard;
    std::thread m_thread;
    std::thread m_cacheWriter;
    std::thread m_freer;
    // A big card's records let go of, apart from m_freer, which may be freeing a whole index
    // for a second or more.
    std::thread m_cardFreer;
    // Makes what the indexes hold of each card after they are in place, for the looks.
    std::thread m_seenMaker;
    std::shared_ptr<const CardScan::Seen> m_seenMade;
    bool m_lookPending = false;
    std::unique_ptr<CardScan::Progress> m_progress;
    std::unique_ptr<CardScan::Result> m_result;
    // What the running build made for the next start's cache, the rest made from the search
    // index once it is in place; no cards when none is to be written.
    IndexCache::Cards m_cacheCards;
    QByteArray m_cacheBuyers;
    // While the cache is made from the search index on its worker, the cards written to it
    // wait here, and go in once it is done.
    bool m_searchBusy = false;
    struct HeldCard
    {
        int row = 0;
        CardData card; // when nothing was prepared
        SearchIndex::PreparedCard prepared;
    };
    std::vector<HeldCard> m_heldCards;
    // The cache the running build started from, let go off the window's thread.
    std::shared_ptr<const IndexCache> m_oldCache;
    // A card written while the folder was read, to be taken in again over what was read.
    struct Written
    {
        QString fileName;
        CardData data; // the buyer's lines alone when records were prepared
        SearchIndex::PreparedCard prepared;
    };
    void replay(std::vector<Written>&& written, const QSet<QString>* onlyThese = nullptr);
    std::vector<Written> m_written;
    std::vector<CardScan::SkippedCard> m_skipped;
    // What the indexes hold of each card, for the next look; with Shop::followFolder.
    std::shared_ptr<const CardScan::Seen> m_seen;
    std::thread m_refreshThread;
    std::unique_ptr<CardScan::Changes> m_changes;
    std::vector<Written> m_writtenInRefresh;
    QDateTime m_refreshStartedAt;
    quint64 m_refreshBuild = 0;
    bool m_refreshAgain = false;
    // A reload() waiting for its look, and the look that is one.
    bool m_reloadAsked = false;
    bool m_reloadLooking = false;
    bool m_share = false;
    // Where the change journal was read to, and the line that ends there.
    qint64 m_journalOffset = 0;
    QByteArray m_journalLine;
    // The journal as it stood when the running build began.
    ChangeJournal::Tail m_buildJournal;
    ChangeJournal::Tail m_refreshJournal;
    bool m_refreshWhole = false;
    bool m_lastLookWhole = false;
    QElapsedTimer m_sinceWholeLook;
    int m_refreshReads = 0;
    FolderWatch* m_watch = nullptr;
    QTimer* m_tick = nullptr;
    QDateTime m_readAt;
    QDateTime m_startedAt;
    qint64 m_startedNs = 0;
    int m_readCards = 0;
    bool m_ready = false;
    bool m_again = false;
    quint64 m_build = 0;
};

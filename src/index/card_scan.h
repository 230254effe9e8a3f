#pragma once

#include "buyer_index.h"
#include "card_data.h"
#include "index_cache.h"
#include "search_index.h"
#include "seen_cards.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The one pass over the card folder that both indexes come from: the folder is listed,
// every card is read whole on worker threads, and rows come out in listing order.
namespace CardScan {

struct Progress
{
    std::atomic<int> total {-1}; // -1 until the folder is listed
    std::atomic<int> done {0};
    std::atomic<bool> cancel {false};
};

// A card whose purchases the build could not read; its buyer row stays, with what could
// be read of it.
struct SkippedCard
{
    enum class Reason {
        NoAccess, // the system refused to open it
        TooLarge, // beyond kWholeReadLimit
        Unreadable, // opening or reading failed otherwise
    };
    QString fileName;
    Reason reason = Reason::Unreadable;
};

// What was seen of each card when it was last read, by its name as the folder lists it.
// A size of -1 stands for a card read too close to a change of it to tell the two apart:
// it is read again by the next look.
using Seen = SeenCards;

struct Result
{
    std::unique_ptr<BuyerIndex> buyers = std::make_unique<BuyerIndex>();
    SearchIndex search;
    // False when no card file was found (the buyer index is then left empty).
    bool found = false;
    bool cancelled = false;
    // In listing order.
    std::vector<SkippedCard> skipped;
    // Cards opened and read, not taken from a cache.
    int readCards = 0;
    // With Reuse::keep: what the next cache says of each row's card.
    IndexCache::Cards cards;
    // Loaded from the cache rather than built; with changedSinceCache, cards were read or
    // added since it was written.
    bool resumed = false;
    bool changedSinceCache = false;
    // The cache read by resume, to be let go off the window's thread.
    std::shared_ptr<const IndexCache> cache;
    // With Reuse::stamps: every card listed; with Reuse::seenLater, made by makeSeen instead.
    std::shared_ptr<const Seen> seen;
    std::function<std::shared_ptr<const Seen>()> makeSeen;
};

// Whether a reading keeps what the next cache needs of each card.
struct Reuse
{
    bool keep = false;
    // Whether to keep what was seen of each card, for a later refresh; the reading began
    // at startedNs (nanoseconds since the epoch), to tell cards changed just before it.
    bool stamps = false;
    qint64 startedNs = 0;
    // The table of what was seen left to Result::makeSeen, to be made off the reading's
    // critical path: a table of a million names takes most of a second to fill.
    bool seenLater = false;
};

// threads 0: one per processor the process may run on.
Result build(const QString& bazaDir, Progress* progress = nullptr, unsigned threads = 0, const Reuse& reuse = {});

// Both indexes as the cache at cachePath holds them, with the cards changed or added since
// read into them: one listing, every card's size and time looked at side by side, no card
// opened that the cache holds as it is. Not resumed (and no card read) when the cache is of
// no use, a card it holds is gone, or more cards changed than a tenth of them and never
// fewer than `fewest`: a whole build is then the way.
Result resume(const QString& bazaDir, const QString& cachePath, size_t fewest, const Reuse& reuse, Progress* progress);

// A card that a refresh found new or changed, as it reads now.
struct Reread
{
    QString fileName;
    // The buyer's five lines, as a build reads them.
    IndexFields fields;
    // Empty when the card could not be read whole.
    CardData data;
    bool skipped = false;
    SkippedCard::Reason reason = SkippedCard::Reason::Unreadable;
};

// What a refresh found changed since the last look.
struct Changes
{
    // False when the folder could not be listed: nothing is known to have changed.
    bool listed = false;
    // More cards changed than a refresh reads: a whole build is the faster way.
    bool tooMany = false;
    std::vector<Reread> changed;
    // Names seen before that the folder no longer lists.
    std::vector<QString> gone;
    // What was seen of every card listed now, for the next refresh.
    std::shared_ptr<const Seen> seen;
    int readCards = 0;
};

// How a refresh looks at each card's size and time.
enum class Look {
    ByName, // from the name: what a local disk says is so
    ByOpening, // opened: a share's client answers a look at the name from its cache for
               // many seconds, but asks the server at each open
    ByNameReadFresh, // from the name, and the cards that differ read past the client's
                     // caches: a share's slow look, beside its change journal
};

// Lists the folder again, looks at every card's size and time on worker threads, and reads
// those that differ from `seen`, up to `limit` of them, and those named in alsoRead
// whatever they look like. The look began at startedNs.
Changes refresh(const QString& bazaDir,
                const Seen& seen,
                qint64 startedNs,
                size_t limit,
                Look look = Look::ByName,
                unsigned threads = 0,
                const std::vector<QByteArray>& alsoRead = {});

// Reads again just the cards of these names, without listing the folder, each opened so
// that its size and time are the server's; a name of no card is passed over, or gone if
// it was seen before.
Changes reread(const QString& bazaDir, const Seen& seen, const std::vector<QByteArray>& names, qint64 startedNs);

// A card file beyond this size is taken for the buyer list only, not read whole.
constexpr qint64 kWholeReadLimit = 16 << 20;

} // namespace CardScan

#pragma once

#include "buyer_index.h"
#include "index_cache.h"
#include "search_index.h"

#include <QString>
#include <atomic>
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
    // With Reuse::keep: every card read whole, for the next cache; the bytes of those taken
    // from the previous cache point into it, which is kept here for as long.
    std::vector<IndexCache::Entry> kept;
    std::shared_ptr<const IndexCache> previous;
};

// What a reading may take from the last one, and whether it keeps what it read for the next.
struct Reuse
{
    std::shared_ptr<const IndexCache> previous;
    bool keep = false;
};

// threads 0: as many as the machine has, at most eight.
Result build(const QString& bazaDir, Progress* progress = nullptr, unsigned threads = 0, const Reuse& reuse = {});

// A card file beyond this size is taken for the buyer list only, not read whole.
constexpr qint64 kWholeReadLimit = 16 << 20;

} // namespace CardScan

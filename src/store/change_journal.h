#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// A file beside the cards that every write of a card adds a line to, naming the card: a
// till on a share, whose client answers a look at a card's name from a cache for many
// seconds, finds what other tills wrote by reading this one file afresh, not every card.
// The cards stay the truth: a note that could not be made, or a journal that is cut,
// rewritten or garbled, only sends the readers to look at every card.
class ChangeJournal
{
public:
    // Neither a card's name (*.dat) nor hidden, so neither the listing nor the leftover
    // sweep takes it for anything of theirs.
    static constexpr char kFileName[] = "changes.journal";
    // Past this size the next note starts the journal anew with itself alone. Small: each
    // note reads the journal through to append to it, and a shop's day of writes (about
    // 60 bytes each) fits many times over; a restart only costs every till one whole look.
    static constexpr qint64 kLongestBytes = qint64 {64} << 10;

    static QString pathIn(const QString& bazaDir);

    // Adds the line for a card just written, under the journal's own lock. False when it
    // could not; the card's write stands all the same.
    static bool note(const QString& bazaDir, const QString& fileName);

    // What is new in the journal since a reader's last look.
    struct Tail
    {
        // Cards named by the lines new since then, as the folder lists them, in order.
        std::vector<QByteArray> names;
        // Where the next look starts, and the line that ends there: a journal that no
        // longer holds that line there was started anew.
        qint64 offset = 0;
        QByteArray lastLine;
        // Started anew, cut, gone, unreadable or holding lines of no card: what changed
        // meanwhile may be missing, so every card must be looked at.
        bool lookAtEveryCard = false;
    };
    // Read past the client's caches. With offset 0 and no line, the whole journal.
    static Tail readSince(const QString& bazaDir, qint64 offset, const QByteArray& lastLine);
};

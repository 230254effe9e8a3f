/*
 * Removes temporary and lock files whose owner is gone. Both entry points come down to sweep,
 * which lists the folder once: a name with a leading dot is parsed, judged by its owner or its age
 * and removed on the spot, while the cards of ".lock" files are collected and handed to CardLock
 * after the listing is closed. An empty `only` means the files of every card.
 */
#include "leftover_files.h"

#include "atomic_write.h"
#include "card_lock.h"
#include "file_owner.h"
#include "file_status.h"
#include "folder_listing.h"
#include "native_path.h"

#include <QByteArrayList>
#include <cstring>
#include <ctime>

namespace {

bool isHex(QByteArrayView s)
{
    // Without this an empty part would pass the loop, and a name with two dashes in a row could
    // count as one of ours.
    if (s.isEmpty())
        return false;
    for (const char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

bool isDigits(QByteArrayView s)
{
    if (s.isEmpty())
        return false;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool isPlainFile(const QByteArray& path, Platform::FileInfo& info)
{
    return Platform::statusOf(path, info, Platform::Links::Keep) == 0 && info.kind == Platform::FileInfo::Kind::Regular;
}

bool oldEnough(const QByteArray& path)
{
    Platform::FileInfo info;
    if (!isPlainFile(path, info))
        return false;
    // Exactly 300 seconds is still too young. A file dated ahead of this clock gives a negative
    // age and stays.
    return std::time(nullptr) - info.modifiedSeconds > FileOwner::kLongestHoldSeconds;
}

enum class Kind { None, Owned, Legacy };

// ".BASE.tmp-TAG-N", ".BASE.lk-TAG-N", ".BASE.lkx-TAG-N" with TAG "HHHHHHHHBBBBBBBB-PID-START";
// ".BASE.tmpPID-N" from older versions, which named no host. `tag` gets TAG.
Kind parse(QByteArrayView name, QByteArrayView& base, QByteArrayView& tag)
{
    if (!name.startsWith('.'))
        return Kind::None;
    // Counter, start, pid, host and boot: four dashes from the end.
    qsizetype cut = name.size();
    qsizetype dashes[4] = {};
    // Cut from the end because the card's own name may hold dashes.
    // ".5.dat.tmp-3f0a9c11d2e4b700-1a2f-4c3b1-7" gives the counter 7, the base "5.dat" and the tag
    // "3f0a9c11d2e4b700-1a2f-4c3b1". With fewer than four dashes cut ends at -1 and the block
    // below is skipped.
    for (int i = 0; i < 4; ++i) {
        cut = name.first(cut).lastIndexOf('-');
        if (cut < 0)
            break;
        dashes[i] = cut;
    }
    if (cut > 0 && isDigits(name.sliced(dashes[0] + 1))) {
        const QByteArrayView start = name.sliced(dashes[1] + 1, dashes[0] - dashes[1] - 1);
        const QByteArrayView pid = name.sliced(dashes[2] + 1, dashes[1] - dashes[2] - 1);
        const QByteArrayView host = name.sliced(dashes[3] + 1, dashes[2] - dashes[3] - 1);
        const QByteArrayView head = name.first(dashes[3]);
        if (host.size() == 16 && isHex(host) && isHex(pid) && isHex(start)) {
            for (const char* kind : {".tmp", ".lk", ".lkx"}) {
                // The extra 1 is the leading dot: at least one character must be left for the
                // base.
                if (head.endsWith(kind) && head.size() > qsizetype(std::strlen(kind)) + 1) {
                    base = head.sliced(1, head.size() - 1 - qsizetype(std::strlen(kind)));
                    tag = name.sliced(dashes[3] + 1, dashes[0] - dashes[3] - 1);
                    return Kind::Owned;
                }
            }
        }
    }
    const qsizetype tmp = name.lastIndexOf(".tmp");
    if (tmp > 1) {
        const QByteArrayView rest = name.sliced(tmp + 4);
        const qsizetype dash = rest.indexOf('-');
        // ".5.dat.tmp1234-2" gives the base "5.dat" and leaves the tag unset. A dash right after
        // ".tmp" belongs to the newer form, so such a name never passes here.
        if (dash > 0 && isDigits(rest.first(dash)) && isDigits(rest.sliced(dash + 1))) {
            base = name.sliced(1, tmp - 1);
            return Kind::Legacy;
        }
    }
    return Kind::None;
}

bool leftOver(const QByteArray& folder, QByteArrayView name, QByteArrayView only)
{
    QByteArrayView base;
    QByteArrayView tag;
    const Kind kind = parse(name, base, tag);
    if (kind == Kind::None || (!only.isEmpty() && base != only))
        return false;
    const QByteArray path = folder + '/' + QByteArray(name.data(), name.size());
    if (kind == Kind::Owned) {
        switch (FileOwner::stateOfTag(tag)) {
        case FileOwner::State::Alive:
            return false;
        case FileOwner::State::Dead:
            break;
        case FileOwner::State::Unknown:
            // The owner cannot be looked at from here, so age decides; a living owner above keeps
            // its file however old it is.
            if (!oldEnough(path))
                return false;
            break;
        }
    } else if (!oldEnough(path)) {
        return false;
    }
    // Only plain files: a link may well be a live card under a temporary name, which
    // unlinking leaves in place, but nothing else with such a name is ours.
    Platform::FileInfo info;
    // Asked here for every kind, since a dead owner's file comes this far without a look at the
    // file itself.
    return isPlainFile(path, info) && Platform::removeFile(path) == 0;
}

int sweep(const QByteArray& folder, QByteArrayView only)
{
    int removed = 0;
    QList<QByteArray> locks;
    {
        // Closed again before the locks are looked at.
        Platform::FolderReader dir(folder);
        if (!dir.isOpen())
            return 0;
        Platform::FolderReader::Entry e;
        while (dir.next(e)) {
            const QByteArrayView name(e.name, static_cast<qsizetype>(e.length));
            if (name.startsWith('.')) {
                removed += leftOver(folder, name, only) ? 1 : 0;
            } else if (name.endsWith(".lock") &&
                       (only.isEmpty() || name == QByteArray(QByteArray(only.data(), only.size()) + ".lock"))) {
                // "5.dat.lock" is kept as "5.dat": the removal below takes the card's path, not
                // the lock's.
                locks.append(QByteArray(name.data(), name.size() - 5));
            }
        }
    }
    for (const QByteArray& card : locks)
        removed += CardLock::removeIfOwnerGone(Platform::decodePath(folder + '/' + card)) ? 1 : 0;
    return removed;
}

} // namespace

namespace LeftoverFiles {

int sweepFolder(const QString& folder)
{
    QByteArray native = Platform::encodePath(folder);
    // Paths are built as folder + '/' + name, so "/srv/Baza/" becomes "/srv/Baza"; the root "/"
    // stays.
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    return sweep(native, {});
}

int sweepFor(const QString& path)
{
    const QByteArray native = Platform::encodePath(path);
    const QByteArray base = Platform::baseOf(native);
    // An empty base passed on as `only` would sweep the whole folder instead of one file's
    // leftovers.
    if (base.isEmpty())
        return 0;
    return sweep(Platform::folderOf(native), base);
}

} // namespace LeftoverFiles

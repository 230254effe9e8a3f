#include "change_journal.h"

#include "card_lock.h"
#include "file_owner.h"
#include "file_read.h"
#include "file_status.h"
#include "native_path.h"
#include "safe_file.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <cerrno>

namespace {

// A note waits this long for another till's note; past it, the slow look finds the card.
constexpr int kLockWaitMs = 1000;

bool isCardName(QByteArrayView name)
{
    if (name.size() < 5 || name.startsWith('.') || name.contains('/') || name.contains('\0'))
        return false;
    const QByteArrayView suffix = name.last(4);
    return suffix.compare(".dat", Qt::CaseInsensitive) == 0;
}

// "<ms since the epoch> <installation> <card>": the card last, as its name may hold spaces.
bool cardOfLine(QByteArrayView line, QByteArray& name)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    const qsizetype time = line.indexOf(' ');
    if (time <= 0)
        return false;
    const qsizetype who = line.indexOf(' ', time + 1);
    if (who <= time + 1)
        return false;
    const QByteArrayView digits = line.first(time);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const QByteArrayView card = line.sliced(who + 1);
    if (!isCardName(card))
        return false;
    name = card.toByteArray();
    return true;
}

} // namespace

QString ChangeJournal::pathIn(const QString& bazaDir)
{
    QString path = bazaDir;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + QLatin1String(kFileName);
}

bool ChangeJournal::note(const QString& bazaDir, const QString& fileName)
{
    const QByteArray card = Platform::encodePath(fileName);
    if (!isCardName(card) || card.contains('\n') || card.contains('\r'))
        return false;
    QByteArray who = FileOwner::self().installation;
    if (who.isEmpty() || who.contains(' ') || who.contains('\n'))
        who = "-";
    const QByteArray line = QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + ' ' + who + ' ' + card + '\n';
    const QString path = pathIn(bazaDir);
    CardLock lock(path);
    if (lock.acquire(kLockWaitMs) != CardLock::Result::Locked)
        return false;
    Platform::FileInfo info;
    const bool full =
        Platform::statusOf(Platform::encodePath(path), info, Platform::Links::Keep) == 0 && info.size >= kLongestBytes;
    // Started anew in one step: a reader finds either the old journal or the new one.
    const FileError error = full ? SafeFile::replace(path, line, /*followLink=*/false)
                                 : SafeFile::append(path, line, /*startOnNewLine=*/true);
    lock.release();
    return error == FileError::None;
}

ChangeJournal::Tail ChangeJournal::readSince(const QString& bazaDir, qint64 offset, const QByteArray& lastLine)
{
    Tail tail;
    tail.offset = offset;
    tail.lastLine = lastLine;
    const QByteArray path = Platform::encodePath(pathIn(bazaDir));
    qint64 from = offset - lastLine.size();
    if (from < 0)
        from = 0;
    QByteArray data;
    int err = Platform::readFileFresh(path, data, from);
    if (err == ENOENT) {
        // None yet is no news; one gone since it was read may have taken notes with it.
        tail.lookAtEveryCard = offset > 0;
        tail.offset = 0;
        tail.lastLine.clear();
        return tail;
    }
    if (err != 0) {
        tail.lookAtEveryCard = true;
        return tail;
    }
    qsizetype at = lastLine.size();
    qint64 base = from;
    if (!data.startsWith(lastLine) || (offset > 0 && lastLine.isEmpty())) {
        // Another journal than the one read before: read from its start.
        tail.lookAtEveryCard = true;
        tail.lastLine.clear();
        at = 0;
        base = 0;
        if (from > 0) {
            err = Platform::readFileFresh(path, data, 0);
            if (err != 0) {
                tail.offset = 0;
                return tail;
            }
        }
    }
    for (qsizetype end = data.indexOf('\n', at); end >= 0; end = data.indexOf('\n', at)) {
        const QByteArrayView line = QByteArrayView(data).sliced(at, end + 1 - at);
        QByteArray name;
        if (cardOfLine(line, name)) {
            if (std::find(tail.names.begin(), tail.names.end(), name) == tail.names.end())
                tail.names.push_back(std::move(name));
        } else {
            tail.lookAtEveryCard = true;
        }
        tail.lastLine = line.toByteArray();
        at = end + 1;
    }
    // A line still being written is read once it is whole.
    tail.offset = base + (tail.lastLine.isEmpty() ? 0 : at);
    return tail;
}

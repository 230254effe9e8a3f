/*
 * Picks the folder for the program's data, fills a new one, and works out and tests the folder of
 * the cards. What choose returns can be handed to prepare and cardFolder as dataDir. Nothing is
 * remembered between calls: each asks the disk afresh or only builds a path.
 */
#include "data_folder.h"

#include "file_status.h"
#include "folder_listing.h"
#include "native_path.h"
#include "safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DataFolder {

QString choose(const QString& programDir, const QString& homeDir)
{
    if (!Platform::folderRefusesWrites(Platform::encodePath(programDir)))
        return programDir;
    return QDir(homeDir).filePath(QStringLiteral("Tallyroll"));
}

bool prepare(const QString& dataDir, const QString& programDir)
{
    if (!QDir().mkpath(QDir(dataDir).filePath(QStringLiteral("Baza"))))
        return false;
    // A newer program brings a newer page; the copy follows it.
    const QString help = QStringLiteral("Help.htm");
    QFile source(QDir(programDir).filePath(help));
    // A program folder without a help page is no failure: the Baza made above is enough for true.
    if (!source.open(QIODevice::ReadOnly))
        return true;
    const QByteArray page = source.readAll();
    QFile copy(QDir(dataDir).filePath(help));
    if (copy.open(QIODevice::ReadOnly) && copy.readAll() == page)
        return true;
    // Closed first, so that the replacement does not meet a handle still open on the same file.
    copy.close();
    SafeFile::replace(copy.fileName(), page);
    return true;
}

QString cardFolder(const QString& setting, const QString& dataDir)
{
    const QString set = QDir::fromNativeSeparators(setting.trimmed());
    if (set.isEmpty())
        return QDir::cleanPath(QDir(dataDir).filePath(QStringLiteral("Baza")));
    // An absolute setting stays as it is; with the data folder /home/a/Tallyroll, "../shop" gives
    // /home/a/shop.
    return QDir::cleanPath(QDir(dataDir).absoluteFilePath(set));
}

FolderState check(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return FolderState::Missing;
    // Permission bits say little on a share: the listing is what the till will do.
    const Platform::FolderReader listing(Platform::encodePath(folder));
    return listing.isOpen() ? FolderState::Usable : FolderState::Unreadable;
}

} // namespace DataFolder

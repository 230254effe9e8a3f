#include "data_folder.h"

#include "file_status.h"
#include "native_path.h"
#include "safe_file.h"

#include <QDir>
#include <QFile>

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
    if (!source.open(QIODevice::ReadOnly))
        return true;
    const QByteArray page = source.readAll();
    QFile copy(QDir(dataDir).filePath(help));
    if (copy.open(QIODevice::ReadOnly) && copy.readAll() == page)
        return true;
    copy.close();
    SafeFile::replace(copy.fileName(), page);
    return true;
}

} // namespace DataFolder

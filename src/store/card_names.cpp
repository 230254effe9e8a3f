#include "card_names.h"

#include "card_format.h"
#include "safe_file.h"

#include <algorithm>

namespace CardNames {

namespace {

// Files copied from a desktop that ignores case may end in ".DAT"; the index lists them,
// so their number is taken too, or both files would be one on the way back.
bool nameTakenInAnyCase(const QString& dir, const QString& name)
{
    const QString stem = name.chopped(3);
    for (int variant = 0; variant < 8; ++variant) {
        QString ext = QStringLiteral("dat");
        for (int i = 0; i < 3; ++i) {
            if (variant & (1 << i))
                ext[i] = ext[i].toUpper();
        }
        if (SafeFile::exists(dir + stem + ext))
            return true;
    }
    return false;
}

} // namespace

QString chooseNewFileName(int buyerCount, const QString& bazaDir)
{
    QString dir = bazaDir;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // There are only 10^8 names; past that every one is taken and the first is returned,
    // whose creation then fails as taken.
    constexpr qint64 kNames = 100000000;
    for (qint64 c = 1; c <= kNames; ++c) {
        QString name = CardFile::fileNameFor(static_cast<qint64>(buyerCount) + c);
        if (!nameTakenInAnyCase(dir, name))
            return name;
    }
    return CardFile::fileNameFor(static_cast<qint64>(buyerCount) + 1);
}

NewCard createNewCard(int buyerCount, const QString& bazaDir, QByteArrayView bytes)
{
    QString dir = bazaDir;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // Bounded: a folder where every probe races another till is not worth waiting on.
    constexpr int kAttempts = 1000;
    NewCard result;
    qint64 floor = buyerCount;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        result.name = chooseNewFileName(static_cast<int>(floor), dir);
        result.error = SafeFile::createNew(dir + result.name, bytes);
        if (result.error != FileError::Exists)
            return result;
        floor = std::max(floor + 1, result.name.left(8).toLongLong());
    }
    result.error = FileError::Other;
    return result;
}

} // namespace CardNames

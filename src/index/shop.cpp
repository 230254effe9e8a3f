/*
 * Strips trailing slashes, then adds one if missing: "a//" gives "a/", empty gives "/".
 */
#include "shop.h"

QString appDirFrom(const QString& programDir)
{
    QString dir = programDir;
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

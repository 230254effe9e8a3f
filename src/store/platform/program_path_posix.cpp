/*
 * Reads the link Linux keeps to the running process's program.
 */
#include "program_path.h"

#include <QFile>

namespace Platform {

QString executablePath()
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

} // namespace Platform

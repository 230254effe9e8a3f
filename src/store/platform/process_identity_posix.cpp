#include "process_identity.h"

#include <QFile>
#include <QList>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace Platform {

namespace {

QByteArray readSmall(const char* path)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(4096);
}

} // namespace

qint64 currentProcessId()
{
    return static_cast<qint64>(::getpid());
}

bool processGone(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Field 22 of /proc/PID/stat.
qint64 processStartTicks(qint64 pid)
{
    const QByteArray path = "/proc/" + QByteArray::number(pid) + "/stat";
    const QByteArray stat = readSmall(path.constData());
    // The command name may hold blanks and parentheses; fields follow the last ')'.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // State is field 3, so start (field 22) is the 20th after the name.
    if (fields.size() < 20)
        return 0;
    return fields.at(19).toLongLong();
}

QByteArray bootId()
{
    return readSmall("/proc/sys/kernel/random/boot_id").trimmed();
}

QByteArray machineId()
{
    QByteArray id = readSmall("/etc/machine-id").trimmed();
    if (id.isEmpty())
        id = readSmall("/var/lib/dbus/machine-id").trimmed();
    return id;
}

QByteArray hostName()
{
    char buf[256] = {};
    return ::gethostname(buf, sizeof buf - 1) == 0 ? QByteArray(buf) : QByteArray();
}

} // namespace Platform

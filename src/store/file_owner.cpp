#include "file_owner.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <unistd.h>

namespace {

QByteArray readSmall(const char* path)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(4096);
}

QByteArray bootId()
{
    QByteArray id = readSmall("/proc/sys/kernel/random/boot_id").trimmed();
    return id.isEmpty() ? QByteArrayLiteral("unknown") : id;
}

// The host name with the machine's id: two tills may well share a name ("kassa",
// "localhost"), and one's lock must never look like the other's of a previous boot.
QByteArray hostName()
{
    char buf[256] = {};
    QByteArray name = ::gethostname(buf, sizeof buf - 1) == 0 && buf[0] != '\0' ? QByteArray(buf) : "localhost";
    QByteArray id = readSmall("/etc/machine-id").trimmed();
    if (id.isEmpty())
        id = readSmall("/var/lib/dbus/machine-id").trimmed();
    name.replace(' ', '_').replace('\n', '_');
    return id.isEmpty() ? name : name + '/' + id;
}

// Field 22 of /proc/PID/stat; 0 when the process is gone or the file cannot be read.
qint64 startTicks(qint64 pid)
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

quint32 hash32(QByteArrayView bytes)
{
    // FNV-1a: the same on every till, whatever its Qt's seed.
    quint32 h = 2166136261u;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

QByteArray hex8(quint32 value)
{
    return QByteArray::number(value, 16).rightJustified(8, '0');
}

FileOwner::State stateOfLocal(qint64 pid, qint64 start)
{
    if (pid <= 0)
        return FileOwner::State::Dead;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return FileOwner::State::Dead;
    const qint64 now = startTicks(pid);
    // A process we cannot look at is taken to be the owner.
    if (now != 0 && start != 0 && now != start)
        return FileOwner::State::Dead;
    return FileOwner::State::Alive;
}

} // namespace

namespace FileOwner {

Owner self()
{
    static std::mutex guard;
    static Owner me;
    const std::lock_guard<std::mutex> hold(guard);
    // Recomputed after a fork: the child's files must not look like its parent's.
    if (me.pid != ::getpid()) {
        me.host = hostName();
        me.boot = bootId();
        me.pid = ::getpid();
        me.start = startTicks(me.pid);
    }
    return me;
}

State stateOf(const Owner& owner)
{
    const Owner me = self();
    if (owner.host != me.host)
        return State::Unknown;
    if (owner.boot != me.boot)
        return State::Dead;
    return stateOfLocal(owner.pid, owner.start);
}

QByteArray nameTag(const Owner& owner)
{
    return hex8(hash32(owner.host)) + hex8(hash32(owner.boot)) + '-' + QByteArray::number(owner.pid, 16) + '-' +
        QByteArray::number(owner.start, 16);
}

State stateOfTag(QByteArrayView tag)
{
    const QList<QByteArray> parts = QByteArray(tag.data(), tag.size()).split('-');
    if (parts.size() != 3 || parts.at(0).size() != 16)
        return State::Unknown;
    const Owner me = self();
    if (parts.at(0).left(8) != hex8(hash32(me.host)))
        return State::Unknown;
    if (parts.at(0).mid(8) != hex8(hash32(me.boot)))
        return State::Dead;
    bool pidOk = false;
    bool startOk = false;
    const qint64 pid = parts.at(1).toLongLong(&pidOk, 16);
    const qint64 start = parts.at(2).toLongLong(&startOk, 16);
    if (!pidOk || !startOk)
        return State::Unknown;
    return stateOfLocal(pid, start);
}

} // namespace FileOwner

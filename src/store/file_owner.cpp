#include "file_owner.h"

#include "process_identity.h"

#include <QList>
#include <mutex>

namespace {

QByteArray bootId()
{
    QByteArray id = Platform::bootId();
    return id.isEmpty() ? QByteArrayLiteral("unknown") : id;
}

// The host name with the machine's id: two tills may well share a name ("kassa",
// "localhost"), and one's lock must never look like the other's of a previous boot.
QByteArray hostName()
{
    QByteArray name = Platform::hostName();
    if (name.isEmpty())
        name = "localhost";
    const QByteArray id = Platform::machineId();
    name.replace(' ', '_').replace('\n', '_');
    return id.isEmpty() ? name : name + '/' + id;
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
    if (Platform::processGone(pid))
        return FileOwner::State::Dead;
    const qint64 now = Platform::processStartTicks(pid);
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
    if (me.pid != Platform::currentProcessId()) {
        me.host = hostName();
        me.boot = bootId();
        me.pid = Platform::currentProcessId();
        me.start = Platform::processStartTicks(me.pid);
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

#include "file_owner.h"

#include "atomic_write.h"
#include "file_read.h"
#include "native_path.h"
#include "process_identity.h"

#include <QByteArrayList>
#include <QDir>
#include <QList>
#include <QRandomGenerator>
#include <QStandardPaths>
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

// The installation id and every boot of this machine it has run in, most recent last.
struct Installation
{
    QByteArray id;
    QByteArrayList boots;
};

std::mutex g_installationGuard;
QString g_installationFolder;
bool g_installationRead = false;
Installation g_installation;

constexpr qsizetype kBootsKept = 1000;

std::mutex g_selfGuard;
FileOwner::Owner g_self;

QByteArray randomHex(int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; i += 4)
        out += QByteArray::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, '0');
    return out;
}

// Read once; this boot is added when it is new. The file is this machine's own, so
// written without the card lock; a start racing another start loses nothing that matters.
Installation readInstallation(const QString& folderSetting)
{
    QString folder = folderSetting;
    // The program's own settings folder, named for the program rather than for whichever
    // of its executables runs, so the tools beside it are the same installation.
    if (folder.isEmpty()) {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        if (!config.isEmpty())
            folder = config + QStringLiteral("/tallyroll");
    }
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    const QByteArray path = Platform::encodePath(folder + QStringLiteral("/installation"));
    QByteArray bytes;
    Installation in;
    if (Platform::readFile(path, 1 << 20, bytes) == 0) {
        QByteArrayList lines = bytes.split('\n');
        if (!lines.isEmpty() && lines.first().startsWith("id ") && lines.first().size() == 3 + 32)
            in.id = lines.takeFirst().mid(3);
        for (const QByteArray& line : lines) {
            if (line.startsWith("boot "))
                in.boots << line.mid(5);
        }
    }
    const QByteArray boot = Platform::bootId();
    if (!in.id.isEmpty() && (boot.isEmpty() || in.boots.contains(boot)))
        return in;
    if (in.id.isEmpty()) {
        in.id = randomHex(16);
        in.boots.clear();
    }
    if (!boot.isEmpty())
        in.boots << boot;
    if (in.boots.size() > kBootsKept)
        in.boots = in.boots.mid(in.boots.size() - kBootsKept);
    QByteArray out = "id " + in.id + '\n';
    for (const QByteArray& b : in.boots)
        out += "boot " + b + '\n';
    QByteArray temp;
    const auto names = [&] { return QByteArray(path + ".tmp-" + randomHex(8)); };
    if (Platform::writeTempFile(path, out, names, /*keepPermissions=*/true, temp) != 0)
        return {};
    if (Platform::renameFile(temp, path) != 0) {
        Platform::removeFile(temp);
        return {};
    }
    return in;
}

Installation installation()
{
    const std::lock_guard<std::mutex> hold(g_installationGuard);
    if (!g_installationRead) {
        g_installation = readInstallation(g_installationFolder);
        g_installationRead = true;
    }
    return g_installation;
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
    Owner& me = g_self;
    const std::lock_guard<std::mutex> hold(g_selfGuard);
    // Recomputed after a fork: the child's files must not look like its parent's.
    if (me.pid != Platform::currentProcessId()) {
        me.host = hostName();
        me.boot = bootId();
        me.pid = Platform::currentProcessId();
        me.start = Platform::processStartTicks(me.pid);
        me.installation = installation().id;
    }
    return me;
}

bool isThisProcess(const Owner& owner)
{
    const Owner me = self();
    return owner.host == me.host && owner.boot == me.boot && owner.pid == me.pid && owner.start == me.start;
}

void setInstallationFolder(const QString& folder)
{
    {
        const std::lock_guard<std::mutex> hold(g_installationGuard);
        g_installationFolder = folder;
        g_installationRead = false;
    }
    // The next self() picks the new id up.
    const std::lock_guard<std::mutex> hold(g_selfGuard);
    g_self.pid = 0;
}

State stateOf(const Owner& owner)
{
    const Owner me = self();
    if (!owner.installation.isEmpty() && !me.installation.isEmpty()) {
        // Another installation may live on any machine: only the lock's age can tell.
        if (owner.installation != me.installation)
            return State::Unknown;
        // The same installation in another boot: this machine restarted since, or a
        // machine cloned from its disk image, which has boots this one never saw.
        if (owner.boot != me.boot)
            return installation().boots.contains(owner.boot) ? State::Dead : State::Unknown;
        return stateOfLocal(owner.pid, owner.start);
    }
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

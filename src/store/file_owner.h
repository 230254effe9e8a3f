#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <ctime>

// Who made a lock or temporary file, so that one left by a process that died can be told
// from one whose owner is still writing: the host, its boot, and the process with the
// moment it started (a pid alone is reused).
namespace FileOwner {

struct Owner
{
    QByteArray host;
    QByteArray boot;
    qint64 pid = 0;
    qint64 start = 0; // when the process started, as the system counts it (ticks after boot)
    // A random id of this program on this machine, kept in the user's settings folder
    // (never on the share): tills cloned from one disk image, or running one program
    // folder from a share, still differ once each has started. Empty in the locks of
    // earlier versions, or when it cannot be kept.
    QByteArray installation;

    bool operator==(const Owner&) const = default;
};

Owner self();
// Whether the owner is this very process, whichever version wrote its lock.
bool isThisProcess(const Owner& owner);

// Where this machine keeps its installation id and the boots it has seen; by default the
// user's settings folder of the program (~/.config/tallyroll). Tests point it at a folder of their own.
void setInstallationFolder(const QString& folder);

enum class State {
    Alive,
    Dead, // this host, and the process is gone (or the host was restarted since: a boot
          // this installation has seen before)
    Unknown, // another host: only the file's age can tell
};

State stateOf(const Owner& owner);

// The owner as a short token for file names: 8 hex digits of the host, 8 of the boot,
// then pid and start in hex: "3f0a9c11d2e4b700-1a2f-4c3b1".
QByteArray nameTag(const Owner& owner);
// The state of the owner named by a tag; Unknown when the tag cannot be read.
State stateOfTag(QByteArrayView tag);

// How long a file's owner may hold a lock or write a temporary file, as far as any save
// can take: older than this, a file of another host's process is left over.
constexpr std::time_t kLongestHoldSeconds = std::time_t {5} * 60;

} // namespace FileOwner

#pragma once

#include <QByteArray>
#include <QtGlobal>

// Who we are and whether another process of this machine still runs: what the owner of a
// lock or temporary file is told by.
namespace Platform {

qint64 currentProcessId();
// True only when the system says there is no such process.
bool processGone(qint64 pid);
// When the process started, in the system's own count (clock ticks after boot); 0 when it
// cannot be told: the process is gone, or not ours to look at.
qint64 processStartTicks(qint64 pid);

// Each empty when the system does not tell.
QByteArray bootId(); // new on every start of the machine
QByteArray machineId(); // the same for the machine's whole life
QByteArray hostName();

} // namespace Platform

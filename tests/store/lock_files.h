#pragma once

#include "file_owner.h"

#include <QByteArray>
#include <QStringBuilder>
#ifdef Q_OS_WIN
#include <QProcess>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

// A process of this host that has certainly ended.
inline qint64 deadPid()
{
#ifdef Q_OS_WIN
    QProcess child;
    child.start(QStringLiteral("cmd.exe"), {QStringLiteral("/c"), QStringLiteral("exit")});
    if (!child.waitForStarted())
        return 0;
    const qint64 pid = child.processId();
    child.waitForFinished();
    return pid;
#else
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
#endif
}

// A card lock as the lock writes it, naming that owner.
inline QByteArray lockContent(const FileOwner::Owner& o)
{
    return "tallyroll-lock 1\nhost " + o.host + "\nboot " + o.boot + "\npid " + QByteArray::number(o.pid) + "\nstart " +
        QByteArray::number(o.start) + "\nnonce 1f\n";
}

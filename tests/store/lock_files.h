#pragma once

#include "file_owner.h"

#include <QByteArray>
#include <QStringBuilder>
#include <sys/wait.h>
#include <unistd.h>

// A process of this host that has certainly ended.
inline qint64 deadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A card lock as the lock writes it, naming that owner.
inline QByteArray lockContent(const FileOwner::Owner& o)
{
    return "tallyroll-lock 1\nhost " + o.host + "\nboot " + o.boot + "\npid " + QByteArray::number(o.pid) + "\nstart " +
        QByteArray::number(o.start) + "\nnonce 1f\n";
}

#include "shell_service.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

bool QtShellService::open(const QString& target)
{
    // A path is opened as a file URL so that no part of it is read as a scheme or query.
    const QUrl url = QFileInfo(target).isAbsolute() ? QUrl::fromLocalFile(target) : QUrl(target);
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool QtShellService::openIn(const QString& target, const QString& workingDir)
{
    const QString previous = QDir::currentPath();
    const bool moved = !workingDir.isEmpty() && QDir::setCurrent(workingDir);
    struct Back
    {
        bool moved;
        const QString& to;
        ~Back()
        {
            if (moved)
                QDir::setCurrent(to);
        }
    } back {moved, previous};
    return open(target);
}

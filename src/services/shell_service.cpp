#include "shell_service.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

void QtShellService::open(const QString& target)
{
    // A path is opened as a file URL so that no part of it is read as a scheme or query.
    const QUrl url = QFileInfo(target).isAbsolute() ? QUrl::fromLocalFile(target) : QUrl(target);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

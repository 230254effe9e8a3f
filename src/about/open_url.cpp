#include "open_url.h"

#include "shell_service.h"

#include <QCursor>
#include <QPointer>
#include <QWidget>

bool OpenURL(ShellService& shell, QWidget* window, const QString& target, const QString& workingDir)
{
    // A window that had a pointer of its own gets it back; the others go back to the default.
    const QPointer<QWidget> owner(window);
    const bool hadOwnCursor = window && window->testAttribute(Qt::WA_SetCursor);
    const QCursor previous = hadOwnCursor ? window->cursor() : QCursor();
    if (window)
        window->setCursor(Qt::WaitCursor);

    // Nothing the shell does is the user's business: a missing page or handler is
    // the desktop's to report, if it wants to.
    bool opened = false;
    try {
        opened = shell.openIn(target, workingDir);
    } catch (...) {
    }

    if (owner) {
        if (hadOwnCursor)
            owner->setCursor(previous);
        else
            owner->unsetCursor();
    }
    return opened;
}

#pragma once

#include <QString>

class QWidget;
class ShellService;

// Hands a path or web address to the desktop shell, with the hourglass on `window`
// for the duration of the call; the handler starts in workingDir when one is given.
// Reports nothing to the user; false when the shell failed or said nothing could open it.
bool OpenURL(ShellService& shell, QWidget* window, const QString& target, const QString& workingDir = QString());

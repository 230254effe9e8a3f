#pragma once

#include <QString>

class QWidget;
class ShellService;

// Hands a path or web address to the desktop shell, with the hourglass on `window`
// for the duration of the call; the handler starts in workingDir when one is given.
// Reports nothing.
void OpenURL(ShellService& shell, QWidget* window, const QString& target, const QString& workingDir = QString());

#pragma once

#include "file_chooser.h"
#include "file_error.h"
#include "services.h"
#include "settings_values.h"

class WindowHost;

// Adds Файл -> "Настройки…" (FileSettings), between separators just above "Выход". The
// settings live for the whole run in `settings`; the dialog changes them and writes
// Settings.ini into the program folder of `services`. The card folder is chosen with
// chooseFolder; a new one is used from the next start.
void installSettingsMenu(WindowHost& host,
                         AppSettings& settings,
                         const Services& services,
                         const FileChooser& chooseFolder = FileChoosers::nativeFolder);

// What the clerk is told at start when the card folder the shop set cannot be listed;
// empty when it can, or when none is set.
QString cardFolderUnreachableMessage(const AppSettings& settings, const QString& dataDir);
// Tells the clerk, once the window is shown, that Settings.ini held texts too long to keep.
void tellSettingsCut(WindowHost& host, const Services& services);

// The message for a Settings.ini that could not be written.
QString settingsNotSavedMessage(FileError error);

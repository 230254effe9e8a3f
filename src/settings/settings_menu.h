#pragma once

#include "safe_file.h"
#include "services.h"
#include "settings_values.h"

class QMainWindow;

// Adds Файл -> "Настройки…" between separators in front of the item "FileExit". The
// settings live for the whole run in `settings`; the dialog changes them and writes
// Settings.ini into the program folder of `services`.
void installSettingsMenu(QMainWindow& window, AppSettings& settings, const Services& services);

// The message for a Settings.ini that could not be written.
QString settingsNotSavedMessage(FileError error);

#pragma once

#include "file_error.h"
#include "settings_values.h"

#include <QString>

// Settings.ini beside the program: QSettings' INI format in UTF-8. Qt Core only, so it
// can be read before the application object exists (the window scale must be).
namespace SettingsFile {

inline constexpr char16_t kFileName[] = u"Settings.ini";

QString path(const QString& programDir);

// A missing or unreadable file gives the defaults; so does each value that is missing or
// makes no sense, while the others are kept. A text longer than its limit is cut to it,
// and `cut` (when given) tells of it.
AppSettings load(const QString& programDir, bool* cut = nullptr);

// Cuts every text to its limit; true when one was longer.
bool bound(AppSettings& settings);

// Writes the whole file anew. FileError::WriteProtected when the folder or the file may
// not be written; the old file is then untouched.
FileError save(const QString& programDir, const AppSettings& settings);

// The card folder a start works on, ending in one "/", for Shop::cardFolder; empty while
// the shop set none, so the cards stay in Baza beside the data.
QString cardFolder(const AppSettings& settings, const QString& dataDir);

// The scale factor for QT_SCALE_FACTOR ("1.25"); empty for 100 %.
QByteArray scaleFactor(int percent);

// Sets QT_SCALE_FACTOR for the window scale; called before the application object is
// made, which is when Qt reads it. A scale set from outside wins.
void applyWindowScale(int percent);

} // namespace SettingsFile

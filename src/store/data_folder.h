#pragma once

#include <QString>

// Where Baza/, Tovary.ini, Settings.ini and Garantiya.ini live: beside the program, as
// always, unless the program's folder is not ours to write (an installed package's folder
// belongs to root); then a folder of the user's own.
namespace DataFolder {

// The program's folder when it may be written, else Tallyroll in the home folder.
QString choose(const QString& programDir, const QString& homeDir);

// Makes a data folder apart from the program's ready for its first start: the folder with an
// empty Baza/, and the help page, which the program opens from its data folder. False when
// the folder cannot be made.
bool prepare(const QString& dataDir, const QString& programDir);

// The card folder a till works on: Baza in the data folder, or the folder the shop set
// (a share, a mapped drive, a mount) so that every till reads and writes the same cards.
// A relative setting is taken from the data folder. Always with "/" separators.
QString cardFolder(const QString& setting, const QString& dataDir);

enum class FolderState {
    Usable,
    Missing, // nothing there, or a file
    Unreadable, // there, but its listing is refused
};

// Whether a folder can be the card folder; asked before the setting is kept.
FolderState check(const QString& folder);

} // namespace DataFolder

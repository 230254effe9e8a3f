#pragma once

#include <QString>

// Temporary and lock files that a process of this program left behind when it died in
// the middle of a save or an append. Only names this program makes are touched, and only
// when their owner is known to be gone (or, for another host's files, when they are older
// than any save can take).
namespace LeftoverFiles {

// Everything left over in the folder; run at start-up. Returns how many were removed.
int sweepFolder(const QString& folder);
// Only what belongs to one file (a card, the catalogue), before it is replaced.
int sweepFor(const QString& path);

} // namespace LeftoverFiles

#pragma once

#include <QString>

// Writes the change journal's notes on a thread of their own, one for the program, in the
// order the cards were written: a note takes the journal's lock and reads it through to
// append, which on a share can cost a tenth of a second the clerk should not wait for after
// each purchase. A note that fails only leaves other tills their slow look, as before.
class ChangeNotes
{
public:
    // How long the program's end waits for notes still to be written, each of which waits
    // at most a second for another till's note.
    static constexpr int kEndWaitMs = 3000;

    // After every note added before it.
    static void add(const QString& bazaDir, const QString& fileName);
    // Waits until every note added so far is written or given up; false when waitMs ran
    // out first. The end of the application object waits here too, then gives up the
    // notes not begun and lets the one being written end; a run without one waits here
    // itself before it returns from main, and the program's quick way out, which stops
    // every thread, after it.
    static bool finish(int waitMs = kEndWaitMs);
};

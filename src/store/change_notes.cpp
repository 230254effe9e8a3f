#include "change_notes.h"

#include "change_journal.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

struct Notes
{
    std::mutex guard;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<std::pair<QString, QString>> pending;
    // A note taken from pending and not yet written.
    bool writing = false;
    bool started = false;
    // The application object whose end waits for the notes.
    const QCoreApplication* waitedFor = nullptr;
};

// Never freed: the writer may still wait on it while the program's statics go.
Notes& notes()
{
    static Notes* const n = new Notes;
    return *n;
}

void writeNotes()
{
    Notes& n = notes();
    std::unique_lock<std::mutex> hold(n.guard);
    for (;;) {
        n.wake.wait(hold, [&] { return !n.pending.empty(); });
        const std::pair<QString, QString> next = std::move(n.pending.front());
        n.pending.pop_front();
        n.writing = true;
        hold.unlock();
        (void)ChangeJournal::note(next.first, next.second);
        hold.lock();
        n.writing = false;
        if (n.pending.empty())
            n.done.notify_all();
    }
}

// A run that ends by returning from main lets the last notes land while the application
// object goes, before the statics the writer uses are gone. Past the wait, the notes not
// begun are left to other tills' slow look; the one being written is let end, or the
// writer would still be in it when those statics go.
void finishAtEnd()
{
    if (ChangeNotes::finish())
        return;
    Notes& n = notes();
    std::unique_lock<std::mutex> hold(n.guard);
    n.pending.clear();
    n.done.wait(hold, [&] { return !n.writing; });
}

} // namespace

void ChangeNotes::add(const QString& bazaDir, const QString& fileName)
{
    Notes& n = notes();
    {
        const std::lock_guard<std::mutex> hold(n.guard);
        // A note still to be written tells of this write too: on a slow share the list
        // would otherwise grow with every save of the same card.
        const std::pair<QString, QString> note(bazaDir, fileName);
        if (std::find(n.pending.begin(), n.pending.end(), note) == n.pending.end())
            n.pending.push_back(note);
        // Started with the first note: most runs of the tests never write a card.
        if (!n.started) {
            std::thread(writeNotes).detach();
            n.started = true;
        }
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && app != n.waitedFor) {
            qAddPostRoutine(finishAtEnd);
            n.waitedFor = app;
        }
    }
    n.wake.notify_one();
}

bool ChangeNotes::finish(int waitMs)
{
    Notes& n = notes();
    std::unique_lock<std::mutex> hold(n.guard);
    return n.done.wait_for(hold, std::chrono::milliseconds(waitMs), [&] { return n.pending.empty() && !n.writing; });
}

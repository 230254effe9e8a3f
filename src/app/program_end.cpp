#include "program_end.h"

#include "change_notes.h"
#include "process_exit.h"

#include <QApplication>
#include <QWidget>

void endRun(std::unique_ptr<QWidget> window, std::unique_ptr<QApplication> app, int code)
{
    window.reset();
    app.reset();
    // The quick way out stops every thread; past the wait, a note left out costs other
    // tills only their slow look.
    (void)ChangeNotes::finish();
    Platform::leaveNow(code);
}

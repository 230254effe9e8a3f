#include "program_end.h"

#include "process_exit.h"

#include <QApplication>
#include <QWidget>

void endRun(std::unique_ptr<QWidget> window, std::unique_ptr<QApplication> app, int code)
{
    window.reset();
    app.reset();
    Platform::leaveNow(code);
}

#pragma once

#include "clock_service.h"
#include "message_service.h"
#include "shell_service.h"

#include <QString>

// What the windows need from the outside world, chosen in main.cpp or by a test.
struct Services
{
    MessageService& messages;
    ShellService& shell;
    ClockService& clock;
    QString programDir; // the folder the program runs from
};

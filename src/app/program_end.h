#pragma once

#include <memory>

class QApplication;
class QWidget;

// Ends the program once its event loop is over and never returns. By then every file is
// written: the catalogue as the window closed, Settings.ini as its dialog was confirmed,
// and a card's lock lives only inside a write. Ending the window stops a reading of the
// cards and waits for the index cache being written; ending the application hands the
// clipboard to the desktop. The change journal's last notes are written, for a bounded
// time. The program's data is then left to the system to take back at once, rather than
// freed index entry by index entry while the clerk waits.
[[noreturn]] void endRun(std::unique_ptr<QWidget> window, std::unique_ptr<QApplication> app, int code);

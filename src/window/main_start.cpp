#include "frm_forma.h"
#include "leftover_files.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

std::unique_ptr<frmForma> Main(Declare& declare, const Services& services)
{
    // What a till that died in the middle of a save left behind; before the index reads
    // the folder.
    const QString appDir = appDirFrom(services.programDir);
    LeftoverFiles::sweepFolder(appDir + QStringLiteral("Baza"));
    LeftoverFiles::sweepFolder(appDir);

    // Creating the window builds the buyer index and starts a new purchase.
    auto window = std::make_unique<frmForma>(declare, services);
    window->LoadTovary();

    // First placed 150, 705 twips from the screen's top-left corner.
    const double scale = window->logicalDpiX() / 96.0;
    QPoint origin;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        origin = screen->geometry().topLeft();
    window->move(origin + QPoint(qRound(10 * scale), qRound(47 * scale)));

    window->show();
    // Let the window paint once before the event loop takes over.
    QCoreApplication::processEvents();
    return window;
}

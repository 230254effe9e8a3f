#include "after_sale_menu.h"
#include "leftover_files.h"
#include "main_window.h"
#include "search_install.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QThreadPool>

std::unique_ptr<MainWindow> Main(Shop& shop, const Services& services)
{
    // Creating the window builds the buyer index and starts a new purchase.
    auto window = std::make_unique<MainWindow>(shop, services);
    window->LoadTovary();
    MainWindow* w = window.get();
    // The panel reads the cards; search shows what it read.
    SearchWindow* search = installSearch(*window, shop, services.clock, [w](int row, int purchase, int item) {
        w->showFoundPurchase(row, purchase, item);
    });
    // Returns, exchanges and repairs of an item found or selected on the card.
    installAfterSale(*window, shop, services, search);

    // First placed 150, 705 twips from the screen's top-left corner.
    const double scale = window->logicalDpiX() / 96.0;
    QPoint origin;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        origin = screen->geometry().topLeft();
    window->move(origin + QPoint(qRound(10 * scale), qRound(47 * scale)));

    window->show();
    // What a till that died in the middle of a save left behind; on a worker, as it lists
    // the whole folder. It touches only files of processes that are gone, never ours.
    QThreadPool::globalInstance()->start([appDir = appDirFrom(services.programDir), baza = shop.bazaDir()] {
        LeftoverFiles::sweepFolder(QDir::cleanPath(baza));
        LeftoverFiles::sweepFolder(appDir);
    });
    // Let the window paint once before the event loop takes over.
    QCoreApplication::processEvents();
    return window;
}

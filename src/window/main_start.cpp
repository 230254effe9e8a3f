#include "after_sale_menu.h"
#include "leftover_files.h"
#include "main_window.h"
#include "search_install.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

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
    // What a till that died in the middle of a save left behind; once the window is up, as
    // it lists the whole folder.
    QTimer::singleShot(0, window.get(), [appDir = appDirFrom(services.programDir)] {
        LeftoverFiles::sweepFolder(appDir + QStringLiteral("Baza"));
        LeftoverFiles::sweepFolder(appDir);
    });
    // Let the window paint once before the event loop takes over.
    QCoreApplication::processEvents();
    return window;
}

/*
 * Puts search into the main window: a status label fed by the loader's signals, the search window,
 * and the menu action that opens it. Each is created with the host's widget as parent, so nothing
 * here deletes them.
 */
#include "search_install.h"

#include "index_loader.h"
#include "load_texts.h"
#include "search_texts.h"
#include "user_texts.h"
#include "window_host.h"

#include <QAction>
#include <QLabel>

SearchWindow* installSearch(WindowHost& host, Shop& shop, const ClockService& clock, SearchWindow::OpenPurchase open)
{
    IndexLoader& loader = host.indexLoader();
    auto* progress = new QLabel(host.widget());
    progress->setObjectName(QStringLiteral("LoadProgress"));
    host.addStatusWidget(progress);
    const auto show = [progress, &loader](int done, int total) {
        progress->setText(loader.running() ? LoadTexts::progress(done, total) : QString());
        progress->setVisible(loader.running());
    };
    QObject::connect(&loader, &IndexLoader::progressChanged, progress, show);
    // The label is the receiver of both connections, so Qt drops them, and the lambda's pointer to
    // it, when the label goes.
    QObject::connect(&loader, &IndexLoader::loaded, progress,
                     [show, &loader] { show(loader.total(), loader.total()); });
    // Called once by hand, so the label is right before the loader's first signal arrives.
    show(loader.done(), loader.total());

    auto* search = new SearchWindow(shop, host, clock, std::move(open), host.widget());
    search->hide();

    auto* found = new QAction(UserTexts::text(SearchTexts::kMenuItem), host.widget());
    found->setObjectName(QStringLiteral("EditFound"));
    found->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    host.addMenuAction(MenuGroup::Edit, found);
    QObject::connect(found, &QAction::triggered, search, &SearchWindow::showSearch);
    return search;
}

#include "search_install.h"

#include "index_loader.h"
#include "load_texts.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>

void installSearch(QMainWindow& window, Shop& shop, IndexLoader& loader, SearchWindow::OpenPurchase open)
{
    auto* progress = new QLabel(&window);
    progress->setObjectName(QStringLiteral("LoadProgress"));
    window.statusBar()->addPermanentWidget(progress);
    const auto show = [progress, &loader](int done, int total) {
        progress->setText(loader.running() ? LoadTexts::progress(done, total) : QString());
        progress->setVisible(loader.running());
    };
    QObject::connect(&loader, &IndexLoader::progressChanged, progress, show);
    QObject::connect(&loader, &IndexLoader::loaded, progress,
                     [show, &loader] { show(loader.total(), loader.total()); });
    show(loader.done(), loader.total());

    auto* search = new SearchWindow(shop, loader, std::move(open), &window);
    search->hide();

    QAction* found = window.findChild<QAction*>(QStringLiteral("EditFound"));
    if (!found)
        return;
    found->setVisible(true);
    found->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // The shortcut belongs to the window, whichever box has the focus.
    window.addAction(found);
    QObject::connect(found, &QAction::triggered, search, &SearchWindow::showSearch);
}

/*
 * Lends parts of the main window to code that knows it as a host: menus, status bar, goods names,
 * the purchase on view and the buyer panel's index. The methods are thin and pass the work on to
 * members of the window. Callers add actions and labels, then register callbacks for a changed
 * purchase or item.
 */
#include "buyer_list_panel.h"
#include "main_window.h"

#include <QListWidget>
#include <QStatusBar>

QWidget* MainWindow::widget()
{
    return this;
}

// The groups are built on the first call, so the menus and the exit action must exist by then.
void MainWindow::addMenuAction(MenuGroup group, QAction* action)
{
    if (!m_menuGroups)
        m_menuGroups.emplace(this, m_fileMenu, m_exitAction, m_editMenu, m_helpMenu);
    m_menuGroups->add(group, action);
}

void MainWindow::addStatusWidget(QWidget* label)
{
    statusBar()->addPermanentWidget(label);
}

QMetaObject::Connection MainWindow::onPrintablePurchaseChanged(QObject* context, std::function<void()> changed)
{
    return connect(this, &MainWindow::printablePurchaseChanged, context, std::move(changed));
}

QStringList MainWindow::goodsNames() const
{
    return m_catalogue.names();
}

IndexLoader& MainWindow::indexLoader()
{
    return m_buyerPanel->indexLoader();
}

void MainWindow::waitForFirstReading()
{
    m_buyerPanel->waitForIndex();
}

void MainWindow::runBehindWindow(const std::function<void()>& work)
{
    beginCardWork();
    runCardWork(work);
    endCardWork();
}

std::optional<WindowHost::CardItem> MainWindow::selectedItem() const
{
    const std::optional<PrintablePurchase> shown = printablePurchase();
    if (!shown || shown->number < 0 || m_draft.showingNewPurchase())
        return std::nullopt;
    const int item = m_itemList->currentRow();
    // An item takes two lines, so 6 lines make 3 items and rows 0 to 2 are valid.
    if (item < 0 || item >= shown->purchase.itemLineCount() / 2)
        return std::nullopt;
    return CardItem {shown->fileName, shown->number, item};
}

QMetaObject::Connection MainWindow::onSelectedItemChanged(QObject* context, const std::function<void()>& changed)
{
    connect(this, &MainWindow::printablePurchaseChanged, context, changed);
    return connect(m_itemList, &QListWidget::currentRowChanged, context, changed);
}

void MainWindow::cardAppended(const QString& fileName)
{
    // Without the empty check, an empty name would match an empty m_currentFile.
    if (!fileName.isEmpty() && fileName == m_currentFile)
        takeInRecordedPurchase();
}

void MainWindow::addRecordCheck(const std::function<bool(const Purchase&)>& check)
{
    m_recordChecks.push_back(check);
}

#include "buyer_list_panel.h"
#include "main_window.h"

#include <QStatusBar>

QWidget* MainWindow::widget()
{
    return this;
}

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

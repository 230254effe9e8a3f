/*
 * Runs slow card work on a worker thread while the window stays disabled but keeps painting;
 * callers put runCardWork between beginCardWork and endCardWork, so that m_cardBusy holds off
 * other card work.
 */
#include "main_window.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>

bool MainWindow::isBigCard(qint64 bytes)
{
    // The limit is 1,048,576 bytes, and a card of exactly that size is big.
    return bytes >= qint64(1) << 20;
}

void MainWindow::beginCardWork()
{
    m_cardBusy = true;
    m_focusBeforeWork = focusWidget();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    setEnabled(false);
}

void MainWindow::endCardWork()
{
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    m_cardBusy = false;
    // Disabling the window took the focus from the box the clerk was in.
    if (m_focusBeforeWork && m_focusBeforeWork->isVisible())
        m_focusBeforeWork->setFocus();
    m_focusBeforeWork.clear();
}

void MainWindow::runCardWork(const std::function<void()>& work)
{
    QEventLoop wait;
    QThread* worker = QThread::create(work);
    worker->setObjectName(QStringLiteral("card"));
    // The signal is queued to this thread, so a worker that ends before exec() starts still stops
    // the loop.
    connect(worker, &QThread::finished, &wait, &QEventLoop::quit);
    worker->start();
    wait.exec();
    worker->wait();
    delete worker;
}

void MainWindow::letWindowAnswer()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

#include "folder_watch.h"

#include "file_system.h"
#include "native_path.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QThread>
#include <QTimer>

FolderWatch::FolderWatch(QObject* parent)
    : QObject(parent)
    , m_poll(new QTimer(this))
    , m_settle(new QTimer(this))
{
    m_poll->setSingleShot(true);
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    connect(m_poll, &QTimer::timeout, this, &FolderWatch::lookNeeded);
    connect(m_settle, &QTimer::timeout, this, &FolderWatch::lookNeeded);
}

FolderWatch::~FolderWatch()
{
    if (!m_thread)
        return;
    // Let go on its own thread, as the thread ends.
    m_onThread->deleteLater();
    m_thread->quit();
    m_thread->wait();
}

void FolderWatch::follow(const QString& folder)
{
    const quint64 following = ++m_following;
    m_mode = Mode::Polled;
    const bool local = Platform::fileSystemKind(Platform::encodePath(folder)) == Platform::FileSystemKind::Local;
    if (local && !m_thread) {
        m_thread = new QThread(this);
        m_onThread = new QObject;
        m_onThread->moveToThread(m_thread);
        m_thread->start();
    }
    if (m_onThread) {
        QMetaObject::invokeMethod(
            m_onThread,
            [this, onThread = m_onThread, folder, local, following] {
                delete onThread->findChild<QFileSystemWatcher*>();
                if (!local)
                    return;
                auto* watcher = new QFileSystemWatcher(onThread);
                // Without a notice (the system's limit of watches reached, say) the folder
                // stays polled.
                if (!watcher->addPath(folder)) {
                    delete watcher;
                    return;
                }
                connect(watcher, &QFileSystemWatcher::directoryChanged, this,
                        [this, following] { noticed(following); });
                QMetaObject::invokeMethod(
                    this, [this, following] { watchSet(following); }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }
    lookDone();
}

void FolderWatch::noticed(quint64 following)
{
    if (following == m_following && !m_settle->isActive())
        m_settle->start();
}

void FolderWatch::watchSet(quint64 following)
{
    if (following != m_following)
        return;
    m_mode = Mode::Notified;
    lookDone();
}

void FolderWatch::lookDone()
{
    m_poll->start(m_mode == Mode::Notified ? kLocalPollMs : kSharePollMs);
}

#include "folder_watch.h"

#include "file_system.h"
#include "native_path.h"

#include <QFile>
#include <QFileSystemWatcher>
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

void FolderWatch::follow(const QString& folder)
{
    delete m_watcher;
    m_watcher = nullptr;
    m_mode = Mode::Polled;
    if (Platform::fileSystemKind(Platform::encodePath(folder)) == Platform::FileSystemKind::Local) {
        m_watcher = new QFileSystemWatcher(this);
        // Without a notice (the system's limit of watches reached, say) the folder is polled.
        if (m_watcher->addPath(folder)) {
            m_mode = Mode::Notified;
            connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
                if (!m_settle->isActive())
                    m_settle->start();
            });
        } else {
            delete m_watcher;
            m_watcher = nullptr;
        }
    }
    lookDone();
}

void FolderWatch::lookDone()
{
    m_poll->start(m_mode == Mode::Notified ? kLocalPollMs : kSharePollMs);
}

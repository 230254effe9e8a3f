#include "folder_watch.h"

#include "file_system.h"
#include "native_path.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QThread>
#include <QTimer>
#include <functional>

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

namespace {

// Sets up the system's watch of one folder and delivers its notices, on a thread of its
// own; what it watches is given before the thread starts, so nothing is handed to it later.
class WatchThread : public QThread
{
public:
    WatchThread(QString folder, std::function<void()> noticed, std::function<void()> set, QObject* parent)
        : QThread(parent)
        , m_folder(std::move(folder))
        , m_noticed(std::move(noticed))
        , m_set(std::move(set))
    {
    }

protected:
    void run() override
    {
        QFileSystemWatcher watcher;
        // Without a notice (the system's limit of watches reached, say) the folder stays
        // polled.
        if (!watcher.addPath(m_folder))
            return;
        connect(&watcher, &QFileSystemWatcher::directoryChanged, &watcher, [this] { m_noticed(); });
        m_set();
        exec();
    }

private:
    const QString m_folder;
    const std::function<void()> m_noticed;
    const std::function<void()> m_set;
};

} // namespace

FolderWatch::~FolderWatch()
{
    stopThread();
}

void FolderWatch::stopThread()
{
    if (!m_thread)
        return;
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void FolderWatch::follow(const QString& folder)
{
    const quint64 following = ++m_following;
    m_mode = Mode::Polled;
    stopThread();
    if (Platform::fileSystemKind(Platform::encodePath(folder)) == Platform::FileSystemKind::Local) {
        // The notices come on the watch's thread and are taken on this one.
        m_thread = new WatchThread(
            folder,
            [this, following] {
                QMetaObject::invokeMethod(
                    this, [this, following] { noticed(following); }, Qt::QueuedConnection);
            },
            [this, following] {
                QMetaObject::invokeMethod(
                    this, [this, following] { watchSet(following); }, Qt::QueuedConnection);
            },
            this);
        m_thread->start();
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

#pragma once

#include <QObject>
#include <QString>

class QThread;
class QTimer;

// Says when the card folder should be looked at again for other tills' changes. A local
// folder tells us itself: every write of a till takes a lock file beside the card, so the
// folder's own listing changes with it; a slow look as well catches whatever writes without
// the lock. A share tells nothing of what other machines do there, so it is looked at often.
class FolderWatch : public QObject
{
    Q_OBJECT
public:
    enum class Mode {
        Notified, // the system's notice of changes, and a slow look besides
        Polled, // a look every kSharePollMs
    };
    static constexpr int kSharePollMs = 3000;
    static constexpr int kLocalPollMs = 30000;
    // A burst of notices (a save is several names) makes one look.
    static constexpr int kSettleMs = 150;

    explicit FolderWatch(QObject* parent = nullptr);
    ~FolderWatch() override;

    // Starts following the folder; again with another folder, follows that one instead.
    // Polled until the system's notice is set up, on a thread of its own: for a folder of
    // a million cards that alone takes the system a quarter of a second.
    void follow(const QString& folder);
    Mode mode() const { return m_mode; }
    // The look asked for is over: the next one is counted from now.
    void lookDone();

Q_SIGNALS:
    void lookNeeded();

private:
    void noticed(quint64 following);
    void watchSet(quint64 following);
    void stopThread();

    // The system's watch of the folder followed, when it is local.
    QThread* m_thread = nullptr;
    // Which follow() a notice or a watch set up belongs to.
    quint64 m_following = 0;
    QTimer* m_poll = nullptr;
    QTimer* m_settle = nullptr;
    Mode m_mode = Mode::Polled;
};

#pragma once

#include <QDateTime>
#include <QString>

class CardStore;
class MessageService;
class QWidget;
struct StoreOutcome;

namespace LockQuestion {

enum class Answer {
    NotAsked, // the card was busy for another reason: the usual message applies
    Declined, // the clerk left the other till's lock alone
    Broken, // its lock is gone: the write may be tried again
};

// The question for a card another till has held since `since`.
QString text(const QString& till, const QDateTime& since, const QDateTime& now);

// After a Busy outcome naming another till whose life this one cannot check: asks the
// clerk, and on Yes breaks exactly that lock.
Answer ask(QWidget* parent, MessageService& messages, const CardStore& store, const StoreOutcome& out);

} // namespace LockQuestion

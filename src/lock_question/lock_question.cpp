#include "lock_question.h"

#include "card_store.h"
#include "lock_question_texts.h"
#include "message_service.h"

namespace LockQuestion {

QString text(const QString& till, const QDateTime& since, const QDateTime& now)
{
    // A lock from an earlier day says which day, or "с 14:05" would read as today.
    const QString when = since.date() == now.date() ? since.toString(QStringLiteral("HH:mm"))
                                                    : since.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    return QString::fromUtf16(LockTexts::kAskBreak).arg(till, when);
}

Answer ask(QWidget* parent, MessageService& messages, const CardStore& store, const StoreOutcome& out)
{
    if (out.busyLock.isEmpty())
        return Answer::NotAsked;
    const QDateTime now = QDateTime::currentDateTime();
    if (!messages.ask(parent, text(out.busyTill, now.addSecs(-qMax<qint64>(0, out.busySeconds)), now)))
        return Answer::Declined;
    if (store.breakLock(out.fileName, out.busyLock))
        return Answer::Broken;
    // Still there: its till let go and took it again, or the folder refused.
    return Answer::NotAsked;
}

} // namespace LockQuestion

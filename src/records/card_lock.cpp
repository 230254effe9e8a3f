#include "card_lock.h"

#include <QLockFile>

namespace {
// A save holds the lock for milliseconds; a lock this old was left by a program that died.
constexpr int kStaleMs = 10000;
constexpr int kWaitMs = 2000;
} // namespace

CardLock::CardLock(const QString& cardPath)
    : m_lock(std::make_unique<QLockFile>(lockPath(cardPath)))
{
    m_lock->setStaleLockTime(kStaleMs);
}

CardLock::~CardLock() = default;

CardLock::Result CardLock::acquire()
{
    if (m_lock->tryLock(kWaitMs))
        return Result::Locked;
    switch (m_lock->error()) {
    case QLockFile::LockFailedError:
        return Result::Busy;
    case QLockFile::PermissionError:
        return Result::Denied;
    default:
        return Result::Failed;
    }
}

QString CardLock::lockPath(const QString& cardPath)
{
    return cardPath + QStringLiteral(".lock");
}

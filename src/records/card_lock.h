#pragma once

#include <QString>
#include <memory>

class QLockFile;

// Keeps two programs on one shared folder from writing the same card file at once: held
// from reading the file to compare it until the new one is in place, and around appends.
class CardLock
{
public:
    enum class Result {
        Locked,
        Busy, // another program holds it and did not let go in time
        Denied, // the folder does not let us create the lock file
        Failed,
    };

    explicit CardLock(const QString& cardPath);
    ~CardLock();
    CardLock(const CardLock&) = delete;
    CardLock& operator=(const CardLock&) = delete;

    Result acquire();

    // Beside the card, and not ending in ".dat", or the index would take it for a buyer.
    static QString lockPath(const QString& cardPath);

private:
    std::unique_ptr<QLockFile> m_lock;
};

#pragma once

#include <QFile>
#include <QString>

// Keeps an existing file from being written anew, for as long as it lives. On Linux its
// folder loses its write permission, so nothing can be made or renamed beside it; on
// Windows a folder's read-only flag stops nothing, and the file itself is made read-only,
// which no replace passes either.
class WriteBarrier
{
public:
    WriteBarrier(const QString& folder, const QString& fileName)
#ifdef Q_OS_WIN
        : m_path(folder + u'/' + fileName)
    {
        m_up = QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    ~WriteBarrier()
    {
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
#else
        : m_path(folder)
    {
        Q_UNUSED(fileName);
        m_up = QFile::setPermissions(m_path, kOpen & ~QFileDevice::WriteOwner);
    }
    ~WriteBarrier()
    {
        QFile::setPermissions(m_path, kOpen);
    }
#endif
    WriteBarrier(const WriteBarrier&) = delete;
    WriteBarrier& operator=(const WriteBarrier&) = delete;

    bool isUp() const
    {
        return m_up;
    }

private:
#ifndef Q_OS_WIN
    static constexpr QFileDevice::Permissions kOpen {
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther};
#endif
    QString m_path;
    bool m_up = false;
};

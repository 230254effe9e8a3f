#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif
#include <unistd.h>

// A folder of `kib` KiB on its own tmpfs, unmounted when done, for what a full disk does.
// Only Linux mounts one for a test; elsewhere it is never mounted and says why.
class SmallDisk
{
public:
    explicit SmallDisk(int kib)
    {
#ifndef Q_OS_LINUX
        Q_UNUSED(kib);
        m_why = QStringLiteral("no small disk of its own on this system");
#else
        if (::geteuid() != 0) {
            m_why = QStringLiteral("needs root to mount a small tmpfs");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kib) + 'k';
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0) {
            m_why = QStringLiteral("mounting a tmpfs was refused: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
#endif
    }
    ~SmallDisk()
    {
#ifdef Q_OS_LINUX
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
#endif
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const
    {
        return m_mounted;
    }
    QString why() const
    {
        return m_why;
    }
    QString path() const
    {
        return m_dir.path();
    }

    // Writes a filler file until the disk refuses more, then gives back `spareBytes`, so
    // that small files (a lock) still fit where a whole card does not.
    bool fill(qint64 spareBytes = 0) const
    {
        const QByteArray p = QFile::encodeName(path() + QStringLiteral("/filler"));
        const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        bool full = false;
        off_t written = 0;
        for (int i = 0; i < 100000 && !full; ++i) {
            const ssize_t n = ::write(fd, block.constData(), static_cast<size_t>(block.size()));
            if (n > 0)
                written += n;
            full = n < block.size();
        }
        if (full && spareBytes > 0)
            full = ::ftruncate(fd, written > spareBytes ? written - spareBytes : 0) == 0;
        ::close(fd);
        return full;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

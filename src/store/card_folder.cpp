#include "card_folder.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool hasDatSuffix(const char* name, size_t len)
{
    return len >= 4 && strncasecmp(name + len - 4, ".dat", 4) == 0;
}

} // namespace

void CardNames::add(const char* name, size_t len)
{
    m_starts.push_back(m_names.size());
    m_names.append(name, len + 1);
}

CardFolder::CardFolder(const QString& bazaDir, Listing listing)
    : m_dir(::opendir(QFile::encodeName(bazaDir).constData()))
{
    if (!m_dir)
        return;
    m_fd = ::dirfd(m_dir);
    if (listing == Listing::Whole)
        listMore(m_listed, static_cast<size_t>(-1));
}

bool CardFolder::listMore(CardNames& out, size_t count)
{
    if (!m_dir || m_ended)
        return false;
    for (size_t added = 0; added < count;) {
        const dirent* d = ::readdir(m_dir);
        if (!d) {
            m_ended = true;
            return false;
        }
        const char* name = d->d_name;
        const size_t len = std::strlen(name);
        if (name[0] == '.' || !hasDatSuffix(name, len))
            continue;
        bool plain = d->d_type == DT_REG;
        if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
            struct stat st;
            plain = ::fstatat(m_fd, name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (!plain)
            continue;
        // A name that does not survive the trip into text and back (bytes that are not
        // UTF-8, from another system) could not be opened or appended to by that text:
        // an append would make a new file without a card beside it. Plain ASCII, as every
        // name the program gives, always does.
        const bool ascii = std::all_of(name, name + len, [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
        const QByteArray raw = QByteArray::fromRawData(name, static_cast<qsizetype>(len));
        if (!ascii && QFile::encodeName(QFile::decodeName(raw)) != raw)
            continue;
        out.add(name, len);
        ++added;
    }
    return true;
}

CardFolder::~CardFolder()
{
    if (m_dir)
        ::closedir(m_dir);
}

int CardFolder::openName(const char* name) const
{
    return ::openat(m_fd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

ssize_t CardFolder::readSome(int fd, char* buf, size_t size)
{
    ssize_t got;
    do {
        got = ::read(fd, buf, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

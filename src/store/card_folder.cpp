/*
 * Lists a folder's card files by reading its entries one by one and keeping plain files with the
 * right suffix. The constructor either reads to the end into the object's own list or leaves that
 * to listMore, where each call goes on from the entry the last one stopped at.
 */
#include "card_folder.h"

#include "native_path.h"

#include <QByteArray>
#include <algorithm>

namespace {

// ".dat" in any case: ASCII letters alone, whatever the locale.
bool hasDatSuffix(const char* name, size_t len)
{
    if (len < 4)
        return false;
    const char* s = name + len - 4;
    return s[0] == '.' && (s[1] | 0x20) == 'd' && (s[2] | 0x20) == 'a' && (s[3] | 0x20) == 't';
}

} // namespace

QString CardFolder::textOf(const char* name)
{
    return Platform::decodePath(name);
}

QString CardFolder::shownName(const QString& name)
{
    return Platform::shownPath(name);
}

void CardNames::add(const char* name, size_t len)
{
    m_starts.push_back(m_names.size());
    // The extra byte is the terminating NUL, so name() can hand out a pointer into the buffer; a
    // later add may move the buffer and invalidate it.
    m_names.append(name, len + 1);
}

CardFolder::CardFolder(const QString& bazaDir, Listing listing)
    : m_folder(Platform::encodePath(bazaDir))
{
    if (m_folder.isOpen() && listing == Listing::Whole)
        listMore(m_listed, static_cast<size_t>(-1));
}

bool CardFolder::listMore(CardNames& out, size_t count)
{
    if (!m_folder.isOpen() || m_ended)
        return false;
    using Kind = Platform::FolderReader::Entry::Kind;
    for (size_t added = 0; added < count;) {
        Platform::FolderReader::Entry e;
        if (!m_folder.next(e)) {
            // Names added earlier in this call are still in `out`, so the caller must use them
            // despite the false.
            m_ended = true;
            return false;
        }
        const char* name = e.name;
        const size_t len = e.length;
        if (name[0] == '.' || !hasDatSuffix(name, len))
            continue;
        // A link is no card of its own: the store never writes through one.
        bool plain = e.kind == Kind::Regular;
        if (e.kind == Kind::Unknown) {
            Platform::FileInfo info;
            plain = m_folder.statEntry(name, info, Platform::Links::Keep) == 0 &&
                info.kind == Platform::FileInfo::Kind::Regular;
        }
        if (!plain)
            continue;
        out.add(name, len);
        ++added;
    }
    return true;
}

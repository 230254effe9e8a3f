#pragma once

#include "file_read.h"
#include "file_status.h"

#include <QByteArray>
#include <cstddef>
#include <memory>

namespace Platform {

// The names of one folder in the folder's own order, read a few at a time. The folder
// stays open, so its files are looked at and opened relative to it while the listing is
// read: one thread lists, any number may call the const functions meanwhile.
class FolderReader
{
public:
    struct Entry
    {
        enum class Kind {
            Regular,
            Link,
            Unknown, // the listing does not say: ask statEntry
            Other,
        };
        const char* name = nullptr; // valid until the next call of next()
        size_t length = 0;
        Kind kind = Kind::Unknown;
    };

    explicit FolderReader(const QByteArray& folder);
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // False when the folder could not be opened; it then lists nothing.
    bool isOpen() const { return m_state != nullptr; }
    // The next name, "." and ".." and hidden names too; false once the listing is over.
    bool next(Entry& out);
    // What a name of this folder is, a link followed to what it names unless told to keep
    // it. 0, or the errno number.
    int statEntry(const char* name, FileInfo& out, Links links = Links::Follow) const;
    // A name of this folder opened for reading; not open when that fails. It never waits
    // on a pipe or device.
    ReadHandle openEntry(const char* name) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace Platform

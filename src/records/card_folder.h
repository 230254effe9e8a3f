#pragma once

#include <QString>
#include <dirent.h>
#include <string>
#include <sys/types.h>
#include <vector>

// The card files of a folder, listed once in the folder's own order: plain files (or links
// to them) named *.dat, whose names survive the trip into text and back. The folder stays
// open, so the cards are opened relative to it while the listing is read.
class CardFolder
{
public:
    explicit CardFolder(const QString& bazaDir);
    ~CardFolder();
    CardFolder(const CardFolder&) = delete;
    CardFolder& operator=(const CardFolder&) = delete;

    // False when the folder could not be opened; the listing is then empty.
    bool opened() const { return m_dir != nullptr; }
    size_t size() const { return m_starts.size(); }
    const char* name(size_t i) const { return m_names.data() + m_starts[i]; }
    // A descriptor for reading card i, or -1.
    int open(size_t i) const;

    // read(2), tried again when a signal breaks in.
    static ssize_t readSome(int fd, char* buf, size_t size);

private:
    DIR* m_dir;
    int m_fd = -1;
    std::string m_names; // every name with its NUL, back to back
    std::vector<size_t> m_starts;
};

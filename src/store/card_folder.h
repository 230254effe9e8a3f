#pragma once

#include "file_read.h"
#include "folder_listing.h"

#include <QString>
#include <string>
#include <vector>

// Names of card files back to back, in the order they were listed.
class CardNames
{
public:
    size_t size() const { return m_starts.size(); }
    const char* name(size_t i) const { return m_names.data() + m_starts[i]; }
    void add(const char* name, size_t len);

private:
    std::string m_names; // every name with its NUL
    std::vector<size_t> m_starts;
};

// The card files of a folder, in the folder's own order: plain files (never links) named
// *.dat, whatever bytes their names hold. The folder stays open, so the cards are opened
// relative to it while the listing is read.
class CardFolder
{
public:
    enum class Listing {
        Whole, // listed in the constructor
        InParts // listed by listMore, so that cards can be read while the rest is listed
    };
    explicit CardFolder(const QString& bazaDir, Listing listing = Listing::Whole);
    CardFolder(const CardFolder&) = delete;
    CardFolder& operator=(const CardFolder&) = delete;

    // False when the folder could not be opened; the listing is then empty.
    bool opened() const { return m_folder.isOpen(); }
    // The whole listing (empty with Listing::InParts).
    size_t size() const { return m_listed.size(); }
    const char* name(size_t i) const { return m_listed.name(i); }
    Platform::ReadHandle open(size_t i) const { return openName(name(i)); }

    // The next card files of the listing, up to `count` of them, added to `out`; false
    // once the listing is over. One thread at a time; others may open cards meanwhile.
    bool listMore(CardNames& out, size_t count);
    // The card of that name opened for reading; not open when that fails.
    Platform::ReadHandle openName(const char* name) const { return m_folder.openEntry(name); }
    // Size and modification time of the card of that name, a link followed, without
    // opening it. 0, or the errno number. Any number of threads at once.
    int statusOf(const char* name, Platform::FileInfo& out) const { return m_folder.statEntry(name, out); }

    // A listed name as the rest of the program spells it; the store takes that text back
    // to the same bytes, so a name that is not UTF-8 still names its card.
    static QString textOf(const char* name);
    // That text as the clerk reads it: each byte that is not UTF-8 as \xHH.
    static QString shownName(const QString& name);

private:
    Platform::FolderReader m_folder;
    bool m_ended = false;
    CardNames m_listed;
};

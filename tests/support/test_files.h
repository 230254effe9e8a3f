#pragma once

#include "change_journal.h"
#include "change_notes.h"
#include "cp1251.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>

// The whole of a file, or "<unreadable>" when it cannot be opened, so that comparing a
// missing file with the bytes a test expects fails and shows why.
inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

// Creates or replaces a file with bytes; false when it cannot be opened or not every byte
// is written. Test functions check it: QVERIFY(writeBytes(path, bytes)).
[[nodiscard]] inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// writeBytes for set-up outside a test function (a fixture's constructor, a helper that
// returns something), where no QVERIFY can report the failure: it stops the run instead.
inline void writeBytesOrDie(const QString& path, const QByteArray& bytes)
{
    if (!writeBytes(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
}

// Everything in a folder by name, hidden names too, so a stray temporary or lock file
// shows up; all but the card folder's change journal, which every write adds to. Once
// the journal's notes are written, as they are behind the writes.
inline QStringList folderEntries(const QString& dir)
{
    (void)ChangeNotes::finish();
    QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    entries.removeOne(QLatin1String(ChangeJournal::kFileName));
    return entries;
}

// Windows-1251 text of lines, each ended by CR LF, as card files and the goods catalogue
// are written.
inline QByteArray cp1251Lines(std::initializer_list<QStringView> lines)
{
    QByteArray out;
    for (const QStringView line : lines)
        out += Cp1251::encode(line) + "\r\n";
    return out;
}

inline QByteArray cp1251Lines(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines)
        out += Cp1251::encode(line) + "\r\n";
    return out;
}

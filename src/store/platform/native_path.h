#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Paths as the file system spells them, which every interface of this folder takes: the
// names of temporary and lock files are built from these bytes.
namespace Platform {

// A path's bytes as text and back, nothing lost: a card named by another system is listed,
// opened and written under its own name.
// - POSIX names are bytes: UTF-8 where they are UTF-8, and each byte that is not stands for
//   itself as one of the 128 lone low surrogates U+DC80..U+DCFF, which UTF-8 text never
//   holds.
// - Windows names are UTF-16, which may hold lone surrogates; a lone surrogate becomes the
//   three bytes UTF-8 would give it if it allowed them (ED A0..BF 80..BF), so the system
//   gets back every unit it gave. Valid names are UTF-8 on both.
QString decodePath(const QByteArray& bytes);
QByteArray encodePath(const QString& path);

// A name as messages and exports show it: what is no character shown by a visible escape,
// "\xHH" for a byte of a POSIX name, "\uDXXX" for a lone surrogate of a Windows name.
QString shownPath(const QString& path);

// The folder of a path; a bare name's folder is ".".
QByteArray folderOf(const QByteArray& path);
QByteArray baseOf(const QByteArray& path);

} // namespace Platform

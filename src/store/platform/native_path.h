#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Paths as the file system spells them, which every interface of this folder takes: the
// names of temporary and lock files are built from these bytes.
namespace Platform {

// A path's bytes as text and back, byte for byte whatever they are: UTF-8 where they are
// UTF-8, and each byte that is not stands for itself as one of the 128 lone low
// surrogates U+DC80..U+DCFF, which UTF-8 text never holds. A card named by another system
// is listed, opened and written under its own name.
QString decodePath(const QByteArray& bytes);
QByteArray encodePath(const QString& path);

// The folder of a path; a bare name's folder is ".".
QByteArray folderOf(const QByteArray& path);
QByteArray baseOf(const QByteArray& path);

} // namespace Platform

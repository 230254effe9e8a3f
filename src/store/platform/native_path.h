#pragma once

#include <QByteArray>

// Paths as the file system spells them (QFile::encodeName), which every interface of this
// folder takes: the names of temporary and lock files are built from these bytes.
namespace Platform {

// The folder of a path; a bare name's folder is ".".
QByteArray folderOf(const QByteArray& path);
QByteArray baseOf(const QByteArray& path);

} // namespace Platform

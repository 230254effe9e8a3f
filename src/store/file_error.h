#pragma once

#include <QByteArray>

// How an open, write or append failed, as the user is told about it.
enum class FileError {
    None,
    NotFound, // no such file; for reads, only in a folder that exists
    WriteProtected, // the OS refused, the name is a folder, or the owner has no write bit
    Exists, // only from SafeFile::createNew: the name was taken meanwhile
    Other,
};

struct ReadResult
{
    FileError error = FileError::None;
    QByteArray data;
};

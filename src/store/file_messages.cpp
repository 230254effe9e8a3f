/*
 * Puts the user's file messages together from fixed pieces around a card's shown name or a line
 * number. storeOpenFailed and storeFailed choose the message from a StoreOutcome: the first test
 * that holds decides, so the order of their tests is the order of precedence.
 */
#include "file_messages.h"

#include "card_folder.h"
#include "card_store.h"

namespace FileMessages {

QString openFailed(const QString& bareName, FileError error)
{
    // The prefix ends with the opening quote and the ending brings the closing one. Any error but
    // NotFound, WriteProtected included, reads as a file that cannot be opened.
    return QString::fromUtf16(kPrefix) + CardFolder::shownName(bareName) +
        QString::fromUtf16(error == FileError::NotFound ? kNotFound : kCannotOpen);
}

QString saveFailed(const QString& bareName, FileError error)
{
    return QString::fromUtf16(kPrefix) + CardFolder::shownName(bareName) +
        QString::fromUtf16(error == FileError::WriteProtected ? kWriteProtected : kCannotSave);
}

QString nameTooLong(const QString& bareName)
{
    return QString::fromUtf16(kPrefix) + CardFolder::shownName(bareName) + QString::fromUtf16(kNameTooLong);
}

QString longLine(qsizetype lineNumber)
{
    return QString::fromUtf16(kLongLinePrefix) + QString::number(lineNumber) + QString::fromUtf16(kLongLineSuffix);
}

QString notPlainFile(const QString& bareName)
{
    return QString::fromUtf16(kPrefix) + CardFolder::shownName(bareName) + QString::fromUtf16(kNotPlainFile);
}

QString outcomeUnknown(const QString& bareName)
{
    return QString::fromUtf16(kUnknownPrefix) + CardFolder::shownName(bareName) + QString::fromUtf16(kUnknownSuffix);
}

QString storeOpenFailed(const StoreOutcome& out)
{
    if (out.notPlainFile)
        return notPlainFile(out.fileName);
    return openFailed(out.fileName, out.fileError());
}

QString storeFailed(const StoreOutcome& out)
{
    if (out.notPlainFile)
        return notPlainFile(out.fileName);
    if (out.status == StoreStatus::Unknown)
        return outcomeUnknown(out.fileName);
    // Worded by openFailed, since saveFailed has no ending for a missing file and would only say
    // that it cannot be saved.
    if (out.status == StoreStatus::NotFound)
        return openFailed(out.fileName, FileError::NotFound);
    if (out.nameTooLong)
        return nameTooLong(out.fileName);
    if (out.longLine > 0)
        return longLine(out.longLine);
    return saveFailed(out.fileName, out.fileError());
}

} // namespace FileMessages

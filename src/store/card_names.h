#pragma once

#include "file_error.h"

#include <QByteArrayView>
#include <QString>

// Choosing and taking the name of a new buyer's card in the card folder.
namespace CardNames {

// The new-name rule: first BuyerCount + 1, then the next numbers while a file of that
// name exists in bazaDir.
QString chooseNewFileName(int buyerCount, const QString& bazaDir);

// Writes a new buyer's card under the first free name of the new-name rule. Another
// program on the same folder may take a probed name before we create it; creation is
// exclusive, so a name taken meanwhile is skipped and the next one tried.
struct NewCard
{
    FileError error = FileError::None;
    QString name; // the name written, or the last one tried
};
NewCard createNewCard(int buyerCount, const QString& bazaDir, QByteArrayView bytes);

} // namespace CardNames

/*
 * Asks for a place to save and settles the suffix of the answer. The native functions run the
 * desktop's dialogs modally and return an empty string on cancel, while the suffix functions only
 * work on the text of a path and touch no file. In nativeTable the suffix follows three things in
 * turn: the suggested name, the file type chosen, and what the clerk typed.
 */
#include "file_chooser.h"

#include "ui_texts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace FileChoosers {

QString nativeCsv(QWidget* parent, const QString& caption, const QString& suggested)
{
    QFileDialog dialog(parent, caption, suggested, QString::fromUtf16(UiTexts::kCsvFilter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString withCsvSuffix(const QString& path)
{
    // An empty path stays empty, so a cancelled dialog does not turn into a file named ".csv".
    // Here "list.CSV" is kept and "list.xlsx" becomes "list.xlsx.csv".
    if (path.isEmpty() || path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        return path;
    return path + QStringLiteral(".csv");
}

QString nativeTable(QWidget* parent, const QString& caption, const QString& suggested)
{
    const QString csv = QString::fromUtf16(UiTexts::kCsvFilter);
    const QString xlsx = QString::fromUtf16(UiTexts::kXlsxFilter);
    QFileDialog dialog(parent, caption, suggested);
    dialog.setObjectName(QStringLiteral("TableFileDialog"));
    dialog.setNameFilters({csv, xlsx});
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const auto suffixOf = [xlsx](const QString& filter) {
        return filter == xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv");
    };
    const bool suggestsBook = suggested.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive);
    dialog.selectNameFilter(suggestsBook ? xlsx : csv);
    dialog.setDefaultSuffix(suggestsBook ? QStringLiteral("xlsx") : QStringLiteral("csv"));
    // Keeps the default suffix in step when the clerk switches the type while the dialog is open.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, suffixOf](const QString& filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString path = dialog.selectedFiles().constFirst();
    const QString suffix = suffixOf(dialog.selectedNameFilter());
    // A dialog of the desktop's may leave the suffix to us, or keep the suggested name's
    // when another type was chosen; a suffix the clerk typed stands.
    const QString suggestedName = QFileInfo(suggested).fileName();
    // With "sales.csv" suggested, the book type chosen and "sales.csv" returned, the path is cut
    // to "sales" and gets ".xlsx" below. A name the clerk changed does not match and is left
    // alone.
    if (QFileInfo(path).fileName() == suggestedName && !suggestedName.endsWith(u'.' + suffix, Qt::CaseInsensitive))
        path = QFileInfo(path).dir().filePath(QFileInfo(suggestedName).completeBaseName());
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) &&
        !path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += u'.' + suffix;
    return path;
}

QString withTableSuffix(const QString& path)
{
    // Checked first, because withCsvSuffix would add ".csv" to a book's name.
    if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return path;
    return withCsvSuffix(path);
}

QString nativeFolder(QWidget* parent, const QString& caption, const QString& start)
{
    return QDir::toNativeSeparators(QFileDialog::getExistingDirectory(parent, caption, start));
}

QString inDocuments(const QString& fileName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(fileName);
}

} // namespace FileChoosers

#include "file_chooser.h"

#include "ui_texts.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace FileChoosers {

QString nativeCsv(QWidget* parent, const QString& caption, const QString& suggested)
{
    QFileDialog dialog(parent, caption, suggested, QString::fromUtf16(UiTexts::kCsvFilter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString withCsvSuffix(const QString& path)
{
    if (path.isEmpty() || path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        return path;
    return path + QStringLiteral(".csv");
}

QString inDocuments(const QString& fileName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(fileName);
}

} // namespace FileChoosers

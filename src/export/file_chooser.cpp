/*
 * Asks where to save an export and returns the chosen path, empty on cancel; a helper completes a
 * path that lacks the CSV ending.
 */
#include "file_chooser.h"

#include "export_texts.h"

#include <QFileDialog>

namespace FileChoosers {

QString nativeCsv(QWidget* parent, const QString& caption, const QString& suggested)
{
    QFileDialog dialog(parent, caption, suggested, QString::fromUtf16(ExportTexts::kFilter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString withCsvSuffix(const QString& path)
{
    // Empty stays empty, so a cancelled choice never becomes ".csv"; "a.CSV" is kept, "a.txt"
    // becomes "a.txt.csv".
    if (path.isEmpty() || path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        return path;
    return path + QStringLiteral(".csv");
}

} // namespace FileChoosers

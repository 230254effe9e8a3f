#pragma once

#include <QString>
#include <functional>

class QWidget;

// Asks where to save; empty when the clerk cancels. The program uses the desktop's own
// save dialog; tests put in one of their own.
using FileChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& suggested)>;

namespace FileChoosers {

// The native save dialog offering CSV files, which adds ".csv" to a bare name itself.
QString nativeCsv(QWidget* parent, const QString& caption, const QString& suggested);

// The name as chosen, with ".csv" added when it does not end so.
QString withCsvSuffix(const QString& path);

// The native save dialog offering CSV files and books for Excel. A name typed without
// either suffix gets the one of the file type chosen in the dialog.
QString nativeTable(QWidget* parent, const QString& caption, const QString& suggested);

// The name as chosen when it ends in ".csv" or ".xlsx", in any case; otherwise with ".csv" added.
QString withTableSuffix(const QString& path);

// The desktop's folder dialog opened at `start`; empty when the clerk cancels.
QString nativeFolder(QWidget* parent, const QString& caption, const QString& start);

// Where a save dialog first offers `fileName`: the user's documents folder, or the home
// folder on a desktop that names none.
QString inDocuments(const QString& fileName);

} // namespace FileChoosers

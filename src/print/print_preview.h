#pragma once

#include "file_chooser.h"
#include "services.h"

#include <QString>
#include <functional>

class QPrinter;
class QWidget;

// The print preview every printed document of the shop goes through: the printer's own
// buttons, one more that saves the document as a PDF file laid out as on paper, and a row
// below with both as buttons, reached by Tab and never folded away on a scaled screen.
// Ctrl+P prints, Ctrl+S saves; the preview opens at the page's width.
namespace PrintPreview {

struct Document
{
    QString objectName; // of the preview dialog
    // Names of the controls: NAMESavePdf (the toolbar action), NAMEPrint (the dialog's own
    // print action), NAMESavePdfButton, NAMEPrintButton, NAMEPdfSaved (the saved path).
    QString namePrefix;
    QString title;
    QString pdfFileName; // offered in the save dialog, in the documents folder
    QString printTip; // "%1" is the key
    QString saveTip; // "%1" is the key
    QString savedText; // "%1" is the saved file's path
    std::function<void(QPrinter&)> print;
    // Asks for the PDF file's name; the save dialog offering PDF files when empty.
    FileChooser chooseFile;
    // Asked once the clerk has chosen the printer or the file, just before the document
    // goes there; false keeps it back. What it changes shows in the preview as well.
    std::function<bool(QWidget* dialog)> beforeOutput;
};

// The save dialog offering PDF files.
QString choosePdf(QWidget* parent, const QString& caption, const QString& suggested);

// Shows the preview of `printer`'s pages until the clerk closes it.
void exec(QPrinter& printer, QWidget* parent, const Document& document, const Services& services);

} // namespace PrintPreview

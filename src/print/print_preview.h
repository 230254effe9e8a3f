#pragma once

#include "services.h"

#include <QString>
#include <functional>

class QPrinter;
class QWidget;

// The print preview every printed document of the shop goes through: the printer's own
// buttons, and one more that saves the document as a PDF file laid out as on paper.
namespace PrintPreview {

struct Document
{
    QString objectName; // of the preview dialog
    QString saveObjectName; // of its "save as PDF" button
    QString title;
    QString pdfFileName; // offered in the save dialog, in the documents folder
    std::function<void(QPrinter&)> print;
};

// Shows the preview of `printer`'s pages until the clerk closes it.
void exec(QPrinter& printer, QWidget* parent, const Document& document, const Services& services);

} // namespace PrintPreview

#pragma once

#include "file_chooser.h"
#include "services.h"
#include "settings_values.h"
#include "shop.h"

class WindowHost;

namespace ReceiptPrinting {

// The save dialog offering PDF files.
QString choosePdf(QWidget* parent, const QString& caption, const QString& suggested);

} // namespace ReceiptPrinting

// Adds Файл -> "Печать чека…" (FilePrint, Ctrl+P) to the File menu's output group. It is
// enabled while the window has a purchase to print, and opens the print preview of its
// receipt with the shop's details and paper from `settings`; its "Save as PDF" asks for the
// file through `chooseFile`.
void installReceiptPrinting(WindowHost& host,
                            Shop& shop,
                            const AppSettings& settings,
                            const Services& services,
                            const FileChooser& chooseFile = ReceiptPrinting::choosePdf);

#pragma once

#include "buyer_index.h"
#include "card_reading.h"
#include "file_chooser.h"
#include "sale_figures.h"
#include "services.h"

class QAction;
class QWidget;
class WindowHost;

// File -> "Выгрузить в CSV…": the period, the file (a CSV table or a book for Excel, as
// its name ends), then every purchase of the period written for the accountant.
namespace ExportMenu {

struct Setup
{
    const BuyerIndex& buyers;
    PurchaseSource purchases;
    FileChooser chooseFile = FileChoosers::nativeTable;
    // Told in the closing message; none when empty.
    CardReadingNote reading = {};
};

// Adds the menu item (objectName "FileExportCsv") to the File menu's output group; the
// window owns it.
QAction* install(WindowHost& host, const Services& services, Setup setup);

// What the menu item does.
void run(QWidget* parent, const Services& services, const Setup& setup);

} // namespace ExportMenu

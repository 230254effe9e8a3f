#pragma once

#include "file_chooser.h"
#include "sale_figures.h"
#include "services.h"

class QAction;
class WindowHost;

// File -> "Отчёт о продажах…".
namespace ReportMenu {

struct Setup
{
    PurchaseSource purchases;
    FileChooser chooseFile = FileChoosers::nativeCsv;
};

// Adds the menu item (objectName "FileSalesReport") to the File menu's output group, after
// the export.
QAction* install(WindowHost& host, const Services& services, Setup setup);

} // namespace ReportMenu

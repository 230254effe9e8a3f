#pragma once

#include "file_chooser.h"
#include "sale_figures.h"
#include "services.h"

class QAction;
class QMainWindow;

// File -> "Отчёт о продажах…".
namespace ReportMenu {

struct Setup
{
    PurchaseSource purchases;
    FileChooser chooseFile = FileChoosers::nativeCsv;
};

// Adds the menu item (objectName "FileSalesReport") above "Выход", after the export.
QAction* install(QMainWindow* window, const Services& services, Setup setup);

} // namespace ReportMenu

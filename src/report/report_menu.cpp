#include "report_menu.h"

#include "file_menu.h"
#include "report_texts.h"
#include "report_window.h"

#include <QAction>
#include <QMainWindow>

namespace ReportMenu {

QAction* install(QMainWindow* window, const Services& services, Setup setup)
{
    auto* action = new QAction(QString::fromUtf16(ReportTexts::kMenuItem), window);
    action->setObjectName(QStringLiteral("FileSalesReport"));
    FileMenu::insertReportAction(window, action);
    QObject::connect(action, &QAction::triggered, window, [window, services, setup = std::move(setup)] {
        ReportWindow report(services, setup.purchases, setup.chooseFile, window);
        report.exec();
    });
    return action;
}

} // namespace ReportMenu

/*
 * Adds the report's item to the host window's menu and opens a modal ReportWindow at each click.
 */
#include "report_menu.h"

#include "report_texts.h"
#include "report_window.h"
#include "window_host.h"

#include <QAction>

namespace ReportMenu {

QAction* install(WindowHost& host, const Services& services, Setup setup)
{
    QWidget* window = host.widget();
    auto* action = new QAction(QString::fromUtf16(ReportTexts::kMenuItem), window);
    action->setObjectName(QStringLiteral("FileSalesReport"));
    host.addMenuAction(MenuGroup::FileOutput, action);
    // The lambda owns its setup and passes copies of it to each new window, so later clicks find
    // it intact.
    QObject::connect(action, &QAction::triggered, window, [window, services, setup = std::move(setup)] {
        ReportWindow report(services, setup.purchases, setup.chooseFile, window);
        report.exec();
    });
    return action;
}

} // namespace ReportMenu

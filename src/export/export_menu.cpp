/*
 * Adds the export command to the window's menu and carries it out: period dialog, file choice,
 * writing under a progress dialog that can be cancelled, then a closing message. Giving up in
 * either dialog ends the run before writing starts. A cancelled export ends without a message.
 */
#include "export_menu.h"

#include "export_summary.h"
#include "export_texts.h"
#include "file_messages.h"
#include "period_dialog.h"
#include "purchase_export.h"
#include "window_host.h"

#include <QAction>
#include <QFileInfo>
#include <QProgressDialog>

namespace ExportMenu {

QAction* install(WindowHost& host, const Services& services, Setup setup)
{
    QWidget* window = host.widget();
    auto* action = new QAction(QString::fromUtf16(ExportTexts::kMenuItem), window);
    action->setObjectName(QStringLiteral("FileExportCsv"));
    host.addMenuAction(MenuGroup::FileOutput, action);
    // The action fires after install has returned, so the lambda keeps its own services and setup.
    // Setup refers to the buyer index rather than holding it, so the index must outlive the
    // connection, which ends with the window.
    QObject::connect(action, &QAction::triggered, window,
                     [window, services, setup = std::move(setup)] { run(window, services, setup); });
    return action;
}

void run(QWidget* parent, const Services& services, const Setup& setup)
{
    const QString title = QString::fromUtf16(ExportTexts::kTitle);
    const Sales::Period initial = Sales::Period::yearOf(services.clock.today());
    Sales::Period period;
    {
        // The block destroys this dialog before the file chooser opens.
        PeriodDialog dialog(title, initial, parent);
        dialog.setObjectName(QStringLiteral("ExportPeriod"));
        if (dialog.exec() != QDialog::Accepted)
            return;
        period = dialog.period();
    }

    const QString suggested =
        FileChoosers::inDocuments(QString::fromUtf16(ExportTexts::kDefaultName).arg(period.from.year()));
    const QString path = FileChoosers::withTableSuffix(setup.chooseFile(parent, title, suggested));
    if (path.isEmpty())
        return;

    // A maximum of 0 would turn the bar into a busy indicator, so an empty index still gets 1.
    QProgressDialog progress(QString::fromUtf16(ExportTexts::kProgress), QString::fromUtf16(ExportTexts::kCancel), 0,
                             qMax(1, setup.buyers.buyerCount()), parent);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    // Left on, these two would reset and hide the dialog once the value reached the maximum, even
    // with write still at work.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    // A short export comes and goes without a flash of the bar.
    progress.setMinimumDuration(500);
    // Small steps would spend the time on drawing the bar.
    const int step = qMax(1, setup.buyers.buyerCount() / 200);
    int shown = 0;
    const PurchaseExport::Result result =
        PurchaseExport::write(path, setup.buyers, setup.purchases, period, [&](int row) {
            // With 1000 buyers the step is 5; below 400 it is 1.
            if (row - shown >= step) {
                shown = row;
                // For a modal dialog setValue also processes events, which lets a click on Cancel
                // reach wasCanceled.
                progress.setValue(row);
            }
            return !progress.wasCanceled();
        });
    // Closing a QProgressDialog can itself count as cancelling, so from here on only
    // result.cancelled is asked.
    progress.close();

    if (result.cancelled)
        return;
    if (result.tooManyRows) {
        services.messages.error(parent, QString::fromUtf16(ExportTexts::kTooManyRows));
        return;
    }
    if (result.error != FileError::None) {
        services.messages.error(parent, FileMessages::saveFailed(QFileInfo(path).fileName(), result.error));
        return;
    }
    // Without a reading note, the default CardReading has an invalid time and no skipped cards,
    // and the summary leaves both parts out.
    services.messages.info(parent,
                           ExportSummary::text(result.counts, setup.reading ? setup.reading() : CardReading {}));
}

} // namespace ExportMenu

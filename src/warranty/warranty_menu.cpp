/*
 * Adds the menu action that edits the warranty terms. Each trigger loads the file afresh, opens
 * the dialog on those terms and the host's goods names, and leaves writing to the dialog's save
 * callback.
 */
#include "warranty_menu.h"

#include "file_messages.h"
#include "terms_dialog.h"
#include "user_texts.h"
#include "warranty_file.h"
#include "warranty_texts.h"
#include "window_host.h"

#include <QAction>

void installWarrantyTerms(WindowHost& host, const Services& services)
{
    QWidget* window = host.widget();
    auto* action = new QAction(UserTexts::text(WarrantyTexts::kMenuItem), window);
    action->setObjectName(QStringLiteral("FileWarrantyTerms"));
    host.addMenuAction(MenuGroup::FileSettings, action);

    // The host is captured by reference and must outlive this connection, while services is copied
    // into it.
    QObject::connect(action, &QAction::triggered, window, [window, &host, services] {
        TermsDialog dlg(WarrantyFile::load(services.programDir), host.goodsNames(), window);
        // Kept open when the file cannot take the terms, so the clerk's typing is not lost.
        dlg.setSave([&dlg, services](const WarrantyTerms& terms) {
            const FileError error = WarrantyFile::save(services.programDir, terms);
            // True lets the dialog close.
            if (error == FileError::None)
                return true;
            services.messages.error(&dlg, FileMessages::saveFailed(QString::fromUtf16(WarrantyFile::kFileName), error));
            return false;
        });
        dlg.exec();
    });
}

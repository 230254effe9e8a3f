#include "print_preview.h"

#include "file_chooser.h"
#include "file_messages.h"
#include "receipt_texts.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace {

void addSavePdf(QPrintPreviewDialog& dlg, const PrintPreview::Document& document, const Services& services)
{
    auto* bar = dlg.findChild<QToolBar*>();
    if (!bar)
        return;
    bar->addSeparator();
    QAction* save = bar->addAction(QString::fromUtf16(ReceiptTexts::kSavePdf));
    save->setObjectName(document.saveObjectName);
    QObject::connect(save, &QAction::triggered, &dlg, [&dlg, &document, services] {
        QString path = QFileDialog::getSaveFileName(&dlg, QString::fromUtf16(ReceiptTexts::kSavePdf),
                                                    FileChoosers::inDocuments(document.pdfFileName),
                                                    QString::fromUtf16(ReceiptTexts::kPdfFilter));
        if (path.isEmpty())
            return;
        if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            path += QStringLiteral(".pdf");
        const QString name = QFileInfo(path).fileName();
        // The PDF writer says nothing when it cannot create the file, so ask first.
        if (SafeFile::isWriteProtected(path)) {
            services.messages.error(&dlg, FileMessages::saveFailed(name, FileError::WriteProtected));
            return;
        }
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(path);
        pdf.setPageLayout(dlg.printer()->pageLayout());
        document.print(pdf);
        if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0)
            services.messages.error(&dlg, FileMessages::saveFailed(name, FileError::Other));
    });
}

} // namespace

namespace PrintPreview {

void exec(QPrinter& printer, QWidget* parent, const Document& document, const Services& services)
{
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setObjectName(document.objectName);
    dlg.setWindowTitle(document.title);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [&document](QPrinter* target) { document.print(*target); });
    addSavePdf(dlg, document, services);
    dlg.exec();
}

} // namespace PrintPreview

#include "print_preview.h"

#include "file_messages.h"
#include "receipt_texts.h"
#include "safe_file.h"
#include "user_texts.h"

#include <QAction>
#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>

namespace {

using UserTexts::text;

void giveKey(QAction* action, const QKeySequence& key, const QString& tip)
{
    action->setShortcut(key);
    action->setToolTip(tip.arg(key.toString(QKeySequence::NativeText)));
}

// A button that does what `action` does, for the row below the preview.
QPushButton* buttonFor(QAction* action, const QString& label, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    button->setObjectName(name);
    button->setToolTip(action->toolTip());
    // Enter in the zoom or page box goes on doing what it did, not printing.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}

// The preview opens at the page's width, the document readable without zooming.
void fitToWidth(QPrintPreviewDialog& dlg, QToolBar& bar)
{
    if (auto* widget = dlg.findChild<QPrintPreviewWidget*>())
        widget->setZoomMode(QPrintPreviewWidget::FitToWidth);
    // The toolbar's first button is the dialog's own "fit width"; checked, it tells the truth.
    if (QAction* fit = bar.actions().value(0); fit && fit->isCheckable())
        fit->setChecked(true);
}

// The document as it goes out; the preview then shows what went.
bool readyForOutput(QPrintPreviewDialog& dlg, const PrintPreview::Document& document)
{
    if (!document.beforeOutput)
        return true;
    if (!document.beforeOutput(&dlg))
        return false;
    if (auto* widget = dlg.findChild<QPrintPreviewWidget*>())
        widget->updatePreview();
    return true;
}

void saveAsPdf(QPrintPreviewDialog& dlg,
               const PrintPreview::Document& document,
               const Services& services,
               QLabel* saved)
{
    const FileChooser choose = document.chooseFile ? document.chooseFile : FileChooser(PrintPreview::choosePdf);
    QString path = choose(&dlg, text(ReceiptTexts::kSavePdf), FileChoosers::inDocuments(document.pdfFileName));
    if (path.isEmpty())
        return;
    saved->clear();
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    const QString name = QFileInfo(path).fileName();
    // The PDF writer says nothing when it cannot create the file, so ask first.
    if (SafeFile::isWriteProtected(path)) {
        services.messages.error(&dlg, FileMessages::saveFailed(name, FileError::WriteProtected));
        return;
    }
    if (!readyForOutput(dlg, document))
        return;
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    pdf.setPageLayout(dlg.printer()->pageLayout());
    document.print(pdf);
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
        services.messages.error(&dlg, FileMessages::saveFailed(name, FileError::Other));
        return;
    }
    saved->setText(document.savedText.arg(QDir::toNativeSeparators(path)));
}

// What the dialog's own print button does, with the document made ready between the
// printer's choice and the printing.
void printNow(QPrintPreviewDialog& dlg, const PrintPreview::Document& document, const Services& services, QLabel* saved)
{
    QPrinter* printer = dlg.printer();
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    // Without a printer of the system's the dialog's own button would ask for a PDF file.
    if (printer->outputFormat() != QPrinter::NativeFormat) {
        saveAsPdf(dlg, document, services, saved);
        return;
    }
#else
    Q_UNUSED(services);
    Q_UNUSED(saved);
#endif
    QPrintDialog choose(printer, &dlg);
    if (choose.exec() != QDialog::Accepted || !readyForOutput(dlg, document))
        return;
    document.print(*printer);
    dlg.accept();
}

void addControls(QPrintPreviewDialog& dlg, const PrintPreview::Document& document, const Services& services)
{
    auto* bar = dlg.findChild<QToolBar*>();
    auto* layout = qobject_cast<QBoxLayout*>(dlg.layout());
    if (!bar || !layout)
        return;
    fitToWidth(dlg, *bar);
    // The dialog's own print button is the last on its toolbar.
    QAction* print = bar->actions().isEmpty() ? nullptr : bar->actions().constLast();
    if (print && print->isSeparator())
        print = nullptr;
    bar->addSeparator();
    QAction* save = bar->addAction(text(ReceiptTexts::kSavePdf));
    save->setObjectName(document.namePrefix + QStringLiteral("SavePdf"));
    giveKey(save, QKeySequence(Qt::CTRL | Qt::Key_S), document.saveTip);
    dlg.addAction(save);

    auto* row = new QHBoxLayout;
    const int margin = dlg.style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    row->setContentsMargins(margin, margin, margin, margin);
    auto* saved = new QLabel(&dlg);
    saved->setObjectName(document.namePrefix + QStringLiteral("PdfSaved"));
    saved->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(saved, 1);
    if (print) {
        print->setObjectName(document.namePrefix + QStringLiteral("Print"));
        giveKey(print, QKeySequence(Qt::CTRL | Qt::Key_P), document.printTip);
        dlg.addAction(print);
        row->addWidget(
            buttonFor(print, text(ReceiptTexts::kPrint), document.namePrefix + QStringLiteral("PrintButton"), &dlg));
    }
    row->addWidget(
        buttonFor(save, text(ReceiptTexts::kSavePdf), document.namePrefix + QStringLiteral("SavePdfButton"), &dlg));
    layout->addLayout(row);

    QObject::connect(save, &QAction::triggered, &dlg,
                     [&dlg, &document, services, saved] { saveAsPdf(dlg, document, services, saved); });
    if (print && document.beforeOutput) {
        QObject::disconnect(print, &QAction::triggered, &dlg, nullptr);
        QObject::connect(print, &QAction::triggered, &dlg,
                         [&dlg, &document, services, saved] { printNow(dlg, document, services, saved); });
    }
}

} // namespace

namespace PrintPreview {

QString choosePdf(QWidget* parent, const QString& caption, const QString& suggested)
{
    return QFileDialog::getSaveFileName(parent, caption, suggested, text(ReceiptTexts::kPdfFilter));
}

void exec(QPrinter& printer, QWidget* parent, const Document& document, const Services& services)
{
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setObjectName(document.objectName);
    dlg.setWindowTitle(document.title);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [&document](QPrinter* target) { document.print(*target); });
    addControls(dlg, document, services);
    dlg.exec();
}

} // namespace PrintPreview

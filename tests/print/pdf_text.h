#pragma once

#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>

// pdftotext is a Linux program. Wine starts one for a Windows program, but its parent
// sees it end at once and never reads its output: the Windows build reads no PDF back.
#ifdef Q_OS_WIN
#define SKIP_WITHOUT_PDF_TEXT() QSKIP("pdftotext cannot be run from a Windows program here")
#else
#define SKIP_WITHOUT_PDF_TEXT()                                                                                        \
    do {                                                                                                               \
    } while (false)
#endif

// The text of each page of a PDF, as pdftotext (poppler-utils) reads it, with every run
// of blanks and line ends made one blank, so a line wrapped on narrow paper still reads
// as one text. Empty when pdftotext cannot be run.
inline QStringList pdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    // pdftotext ends the last page with a form feed too.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (QString& page : pages)
        page = page.replace(blanks, QStringLiteral(" ")).trimmed();
    return pages;
}

// Each page's width and height in millimetres, as pdfinfo (poppler-utils) reads them.
// Empty when pdfinfo cannot be run.
inline QList<QSizeF> pdfPageSizesMm(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"),
            {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("100000"), pdf});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    static const QRegularExpression size(QStringLiteral("^Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts"),
                                         QRegularExpression::MultilineOption);
    QList<QSizeF> out;
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (auto m = size.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch one = m.next();
        out.append(QSizeF(one.captured(1).toDouble(), one.captured(2).toDouble()) * 25.4 / 72);
    }
    return out;
}

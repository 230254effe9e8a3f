#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Reads back what a spreadsheet would: ";" between fields, CR LF between rows, quoted
// fields with doubled quotes and line ends inside. `ok` turns false on anything a strict
// reader would refuse (a quote inside an unquoted field, text after a closing quote, an
// open quote at the end, a bare LF or CR between rows).
struct CsvRead
{
    bool ok = true;
    QList<QStringList> rows;
};

inline CsvRead readCsv(const QByteArray& bytes)
{
    CsvRead out;
    QByteArray field;
    QStringList row;
    bool quoted = false;
    bool afterQuote = false;
    bool fieldStarted = false;
    auto endField = [&] {
        row.append(QString::fromUtf8(field));
        field.clear();
        quoted = afterQuote = fieldStarted = false;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                    afterQuote = true;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == ';') {
            endField();
        } else if (c == '\r') {
            if (i + 1 >= bytes.size() || bytes[i + 1] != '\n')
                out.ok = false;
            ++i;
            endField();
            out.rows.append(row);
            row.clear();
        } else if (c == '\n') {
            out.ok = false;
        } else if (c == '"') {
            if (fieldStarted || afterQuote)
                out.ok = false;
            quoted = true;
            fieldStarted = true;
        } else {
            if (afterQuote)
                out.ok = false;
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted)
        out.ok = false;
    if (fieldStarted || afterQuote || !row.isEmpty()) {
        // The last row must end in CR LF like every other.
        out.ok = false;
        endField();
        out.rows.append(row);
    }
    return out;
}

#pragma once

#include <QByteArray>
#include <QStringList>
#include <QStringView>

// Text for spreadsheets: UTF-8 with a byte order mark, ";" between fields, CR LF after
// each row, a field in double quotes (its quotes doubled) when it holds ";", a quote or a
// line end. Russian Excel and LibreOffice open such a file with the right columns.
namespace CsvText {

inline constexpr char kSeparator = ';';
inline QByteArray byteOrderMark()
{
    return QByteArrayLiteral("\xEF\xBB\xBF");
}

void appendField(QByteArray& out, QStringView text);
// Fields joined by ";", ended with CR LF.
void appendRow(QByteArray& out, const QStringList& fields);

} // namespace CsvText

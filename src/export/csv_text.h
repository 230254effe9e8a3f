#pragma once

#include <QByteArray>
#include <QStringList>
#include <QStringView>

// Text for spreadsheets: UTF-8 with a byte order mark, ";" between fields, CR LF after
// each row, a field in double quotes (its quotes doubled) when it holds ";", a quote or a
// line end. Russian Excel and LibreOffice open such a file with the right columns.
// A field that a spreadsheet would take for a formula ("=", "+", "-", "@", a tab or a
// carriage return first) gets an apostrophe in front: a goods name typed at the till must
// never run as a command on the accountant's machine.
namespace CsvText {

inline constexpr char kSeparator = ';';
inline constexpr char kTextMark = '\'';
inline QByteArray byteOrderMark()
{
    return QByteArrayLiteral("\xEF\xBB\xBF");
}

// Whether a field gets the apostrophe; a plain negative number ("-12,50") does not.
bool startsLikeFormula(QStringView text);
void appendField(QByteArray& out, QStringView text);
// Fields joined by ";", ended with CR LF.
void appendRow(QByteArray& out, const QStringList& fields);

} // namespace CsvText

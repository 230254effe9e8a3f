/*
 * Appends texts as CSV rows to a byte buffer. appendRow passes each field to appendField, which
 * first marks text that looks like a formula and then decides whether the field needs quotes.
 */
#include "csv_text.h"

namespace {

// A plain negative number ("-12,50", as the program writes sums) is no formula in any
// spreadsheet; marking it would turn it into text and keep it out of a column's total.
bool isNegativeNumber(QStringView text)
{
    // The caller has already seen the minus at index 0, so the digits start at 1.
    qsizetype i = 1;
    const auto digitsFrom = [&text](qsizetype at) {
        qsizetype end = at;
        while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
            ++end;
        return end;
    };
    qsizetype end = digitsFrom(i);
    if (end == i)
        return false;
    // A separator needs digits on both sides: "-,5" has failed above, and "-12," fails here.
    if (end < text.size() && (text[end] == u',' || text[end] == u'.')) {
        i = end + 1;
        end = digitsFrom(i);
        if (end == i)
            return false;
    }
    // Anything left over, as in "-12+A1", makes the text more than a number, and it gets the mark.
    return end == text.size();
}

} // namespace

namespace CsvText {

bool startsLikeFormula(QStringView text)
{
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case u'=':
    case u'+':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    case u'-':
        return !isNegativeNumber(text);
    default:
        return false;
    }
}

void appendField(QByteArray& out, QStringView text)
{
    QByteArray utf8 = text.toUtf8();
    if (startsLikeFormula(text))
        utf8.prepend(kTextMark);
    bool quote = false;
    // Looking at single bytes is enough: in UTF-8 these ASCII characters never occur inside a
    // longer sequence.
    for (const char c : utf8) {
        if (c == kSeparator || c == '"' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out += utf8;
        return;
    }
    out += '"';
    // Each quote is written twice, so a"b comes out as "a""b".
    for (const char c : utf8) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void appendRow(QByteArray& out, const QStringList& fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += kSeparator;
        appendField(out, fields[i]);
    }
    out += "\r\n";
}

} // namespace CsvText

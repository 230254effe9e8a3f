#include "xlsx_sheet.h"

#include <QFile>
#include <xlsxwriter.h>

namespace {

// The text as a cell takes it: UTF-8 without NUL (the library reads C strings), at most
// as many characters as a cell holds.
QByteArray cellText(QStringView text)
{
    QString s = text.toString();
    s.replace(QChar(0), QChar(0xFFFD));
    if (s.size() > XlsxSheet::kMaxTextLength) {
        qsizetype characters = 0;
        qsizetype at = 0;
        while (at < s.size() && characters < XlsxSheet::kMaxTextLength) {
            at += s.at(at).isHighSurrogate() && at + 1 < s.size() && s.at(at + 1).isLowSurrogate() ? 2 : 1;
            ++characters;
        }
        s.truncate(at);
    }
    return s.toUtf8();
}

} // namespace

XlsxSheet::XlsxSheet(const QString& path, const QString& scratchDir, const QString& sheetName)
    : m_scratchDir(QFile::encodeName(scratchDir))
{
    lxw_workbook_options options {};
    // Rows go to a scratch file as they are done, so a large shop takes no more memory
    // than a small one.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_scratchDir.data();
    // The library opens the book by a UTF-8 name on every system (wide calls on Windows),
    // but its scratch folder through the narrow ones, hence the two spellings.
    m_book = workbook_new_opt(path.toUtf8().constData(), &options);
    if (!m_book)
        return;
    m_sheet = workbook_add_worksheet(m_book, sheetName.toUtf8().constData());
    m_heading = workbook_add_format(m_book);
    m_text = workbook_add_format(m_book);
    m_money = workbook_add_format(m_book);
    m_date = workbook_add_format(m_book);
    if (!m_sheet || !m_heading || !m_text || !m_money || !m_date)
        return;
    format_set_bold(m_heading);
    // "@": a cell the accountant retypes stays text too, so a phone keeps its leading zero.
    format_set_num_format(m_text, "@");
    format_set_num_format(m_money, "#,##0.00");
    format_set_num_format(m_date, "dd.mm.yyyy");
    m_ok = true;
}

XlsxSheet::~XlsxSheet()
{
    if (m_book)
        lxw_workbook_free(m_book);
}

bool XlsxSheet::check(int result)
{
    if (result != LXW_NO_ERROR)
        m_ok = false;
    return m_ok;
}

void XlsxSheet::setColumnWidth(int column, double width)
{
    if (m_ok)
        check(worksheet_set_column(m_sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column), width,
                                   nullptr));
}

void XlsxSheet::freezeTopRow()
{
    if (m_ok)
        worksheet_freeze_panes(m_sheet, 1, 0);
}

bool XlsxSheet::heading(int row, int column, QStringView text)
{
    if (!placeable(row))
        return m_ok = false;
    if (text.isEmpty())
        return true;
    return check(worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                        cellText(text).constData(), m_heading));
}

bool XlsxSheet::text(int row, int column, QStringView text)
{
    if (!placeable(row))
        return m_ok = false;
    if (text.isEmpty())
        return true;
    // Always the string writer: the formula writer is never called, whatever the text.
    return check(worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                        cellText(text).constData(), m_text));
}

bool XlsxSheet::money(int row, int column, double value)
{
    if (!placeable(row))
        return m_ok = false;
    return check(
        worksheet_write_number(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value, m_money));
}

bool XlsxSheet::date(int row, int column, const QDate& date)
{
    if (!placeable(row))
        return m_ok = false;
    if (!date.isValid() || date.year() < 1900 || date.year() > 9999)
        return text(row, column, date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    lxw_datetime when {date.year(), date.month(), date.day(), 0, 0, 0.0};
    return check(
        worksheet_write_datetime(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), &when, m_date));
}

bool XlsxSheet::close()
{
    if (!m_book)
        return false;
    if (!m_ok)
        return false;
    // The library frees the book whatever close reports.
    const lxw_error closed = workbook_close(m_book);
    m_book = nullptr;
    m_ok = closed == LXW_NO_ERROR;
    return m_ok;
}

#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A book for Excel of one sheet, written row by row through libxlsxwriter into a file of
// its own, with its scratch files in `scratchDir`. Every cell is a value: text goes in
// as text whatever it begins with, and no formula is ever written. Rows are written in
// order, and a row once left cannot be written to again.
class XlsxSheet
{
public:
    // What a sheet holds at most, the heading row included.
    static constexpr int kMaxRows = 1048576;
    static constexpr qsizetype kMaxTextLength = 32767;

    XlsxSheet(const QString& path, const QString& scratchDir, const QString& sheetName);
    // Without close(), nothing is written.
    ~XlsxSheet();
    XlsxSheet(const XlsxSheet&) = delete;
    XlsxSheet& operator=(const XlsxSheet&) = delete;

    // False when the book could not be made; every call after a failure fails too.
    bool ok() const { return m_ok; }

    void setColumnWidth(int column, double width);
    // The first row stays in sight as the sheet scrolls.
    void freezeTopRow();

    // An empty text leaves the cell empty. A text longer than a cell holds is cut there.
    bool heading(int row, int column, QStringView text);
    bool text(int row, int column, QStringView text);
    // Money: two decimals, thousands set apart as the reader's settings want them.
    bool money(int row, int column, double value);
    // A date the book can hold (years 1900 to 9999) as a date, any other as its text.
    bool date(int row, int column, const QDate& date);

    // Writes the file; true only when it was written whole.
    bool close();

private:
    bool check(int result);
    bool placeable(int row) const { return m_ok && row >= 0 && row < kMaxRows; }

    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_heading = nullptr;
    lxw_format* m_text = nullptr;
    lxw_format* m_money = nullptr;
    lxw_format* m_date = nullptr;
    QByteArray m_scratchDir;
    bool m_ok = false;
};

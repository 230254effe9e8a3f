#pragma once

#include "file_chooser.h"
#include "sales_report.h"
#include "services.h"

#include <QDialog>
#include <QTimer>

class GoodsTableModel;
class MonthTableModel;
class SalesChart;
class QComboBox;
class QDateEdit;
class QLabel;
class QTableView;

// The sales report: the period, the totals, the sum per month as a bar chart and a table,
// the goods table; saved as CSV or printed.
class ReportWindow : public QDialog
{
    Q_OBJECT
public:
    ReportWindow(const Services& services, PurchaseSource purchases, FileChooser chooseFile, QWidget* parent = nullptr);
    ~ReportWindow() override;

    // The figures shown, the goods in the table's order.
    SalesReport shownReport() const;

    void saveCsv();
    void printReport();
    QImage chartImage() const;

private:
    void refresh();
    // The figures for the dates as now shown, if a change is still waiting.
    void refreshIfPending();

    const Services m_services;
    PurchaseSource m_purchases;
    FileChooser m_chooseFile;
    SalesReport m_report;
    // Typing a date changes it several times; the figures follow once the typing pauses.
    QTimer m_refreshTimer;

    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QLabel* m_totals = nullptr;
    QLabel* m_undated = nullptr;
    SalesChart* m_chart = nullptr;
    QTableView* m_monthTable = nullptr;
    MonthTableModel* m_months = nullptr;
    QTableView* m_table = nullptr;
    // The table's order by keyboard; a click on a column heading sorts too.
    QComboBox* m_sort = nullptr;
    GoodsTableModel* m_model = nullptr;
};

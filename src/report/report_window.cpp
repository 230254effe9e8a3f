/*
 * Shows the sales figures for a period the user picks and hands the same figures to the CSV file
 * and the printer. A changed date only starts a timer; when it runs out, refresh builds a new
 * SalesReport and passes it to the labels, both table models and the chart. Saving and printing
 * first carry out a refresh that is still waiting, then take a copy with the goods in the table's
 * order. The sort box and the table's headings drive the same sorting and are kept in step.
 */
#include "report_window.h"

#include "file_messages.h"
#include "goods_table_model.h"
#include "month_table_model.h"
#include "report_document.h"
#include "report_texts.h"
#include "safe_file.h"
#include "sales_chart.h"
#include "user_texts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>
#include <iterator>

namespace {

// An entry's index picks its text in ReportTexts::kSortOrders and its column and direction here,
// so both lists must change together. Index 1, for example, is "по названию" there and Name
// ascending here.
struct SortOrder
{
    int column;
    Qt::SortOrder order;
};
// The entries of the sort box, in its order: largest figures first, names from А.
constexpr SortOrder kSortOrders[] = {{GoodsTableModel::Sum, Qt::DescendingOrder},
                                     {GoodsTableModel::Name, Qt::AscendingOrder},
                                     {GoodsTableModel::Purchases, Qt::DescendingOrder},
                                     {GoodsTableModel::Items, Qt::DescendingOrder}};

using UserTexts::text;

QDateEdit* makeDateEdit(QWidget* parent, const QString& name, const QDate& date)
{
    auto* edit = new QDateEdit(date, parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter in a date box could
    // then press one of them.
    button->setAutoDefault(false);
    return button;
}

QTableView* makeTable(QWidget* parent, const QString& name, QAbstractItemModel* model)
{
    auto* table = new QTableView(parent);
    table->setObjectName(name);
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next box instead of walking its cells.
    table->setTabKeyNavigation(false);
    table->verticalHeader()->hide();
    return table;
}

} // namespace

// The widgets are made first, the signals joined after them, and refresh comes near the end
// because it writes to both labels, both models and the chart.
ReportWindow::ReportWindow(const Services& services, PurchaseSource purchases, FileChooser chooseFile, QWidget* parent)
    : QDialog(parent)
    , m_services(services)
    , m_purchases(std::move(purchases))
    , m_chooseFile(std::move(chooseFile))
{
    setObjectName(QStringLiteral("ReportWindow"));
    setWindowTitle(text(ReportTexts::kTitle));

    const Sales::Period year = Sales::Period::yearOf(m_services.clock.today());
    m_from = makeDateEdit(this, QStringLiteral("ReportFrom"), year.from);
    m_to = makeDateEdit(this, QStringLiteral("ReportTo"), year.to);
    // The ampersand makes the caption's first letter a shortcut, which moves the focus to the
    // buddy set on the next line.
    auto* fromLabel = new QLabel(QStringLiteral("&") + text(ReportTexts::kFrom), this);
    fromLabel->setBuddy(m_from);
    auto* toLabel = new QLabel(QStringLiteral("&") + text(ReportTexts::kTo), this);
    toLabel->setBuddy(m_to);
    auto* periodRow = new QHBoxLayout;
    periodRow->addWidget(new QLabel(text(ReportTexts::kPeriod), this));
    periodRow->addWidget(fromLabel);
    periodRow->addWidget(m_from);
    periodRow->addWidget(toLabel);
    periodRow->addWidget(m_to);
    periodRow->addStretch();

    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("ReportTotals"));
    m_undated = new QLabel(this);
    m_undated->setObjectName(QStringLiteral("ReportUndated"));

    m_chart = new SalesChart(this);
    m_months = new MonthTableModel(this);
    m_monthTable = makeTable(this, QStringLiteral("ReportMonths"), m_months);
    // The figures as wide as they are, the month's name whole in what is left.
    m_monthTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must come after the call for all columns, which would otherwise overwrite this one. The
    // column has to exist as well, so the model is already set in makeTable.
    m_monthTable->horizontalHeader()->setSectionResizeMode(MonthTableModel::Month, QHeaderView::Stretch);
    m_monthTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_monthTable->setMinimumWidth(400);
    auto* chartRow = new QHBoxLayout;
    chartRow->addWidget(m_chart, 3);
    chartRow->addWidget(m_monthTable, 2);

    m_model = new GoodsTableModel(this);
    m_table = makeTable(this, QStringLiteral("ReportGoods"), m_model);
    m_table->setSortingEnabled(true);
    // The same order as entry 0 of the sort box, which the box shows by itself once it is filled.
    // The two are connected further down, so neither reacts to the other here.
    m_table->sortByColumn(GoodsTableModel::Sum, Qt::DescendingOrder);
    m_table->horizontalHeader()->setSectionResizeMode(GoodsTableModel::Name, QHeaderView::Stretch);
    m_table->setMinimumHeight(160);

    m_sort = new QComboBox(this);
    m_sort->setObjectName(QStringLiteral("ReportSort"));
    for (const char16_t* entry : ReportTexts::kSortOrders)
        m_sort->addItem(text(entry));
    auto* sortLabel = new QLabel(text(ReportTexts::kSortBy), this);
    sortLabel->setBuddy(m_sort);
    auto* sortRow = new QHBoxLayout;
    sortRow->addWidget(sortLabel);
    sortRow->addWidget(m_sort);
    sortRow->addStretch();
    connect(m_sort, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The box reports -1 when it has no current entry, and that must not be used as an index.
        if (i >= 0 && i < static_cast<int>(std::size(kSortOrders)))
            m_table->sortByColumn(kSortOrders[i].column, kSortOrders[i].order);
    });
    // A heading clicked shows its column in the box, whichever direction it took.
    connect(m_table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int column) {
        for (int i = 0; i < static_cast<int>(std::size(kSortOrders)); ++i) {
            if (kSortOrders[i].column == column) {
                // Without the blocker the box would answer by sorting again in its own direction.
                // If the box shows the sum and a click sorts Items ascending, moving the box to
                // entry 3 would at once turn the table to descending.
                const QSignalBlocker quiet(m_sort);
                m_sort->setCurrentIndex(i);
            }
        }
    });

    auto* save = makeButton(this, QStringLiteral("ReportSaveCsv"), text(ReportTexts::kSaveCsv));
    auto* print = makeButton(this, QStringLiteral("ReportPrint"), text(ReportTexts::kPrint));
    auto* close = makeButton(this, QStringLiteral("ReportClose"), text(ReportTexts::kClose));
    connect(save, &QPushButton::clicked, this, &ReportWindow::saveCsv);
    connect(print, &QPushButton::clicked, this, &ReportWindow::printReport);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(print);
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(periodRow);
    layout->addWidget(m_totals);
    layout->addWidget(m_undated);
    layout->addLayout(chartRow, 3);
    layout->addLayout(sortRow);
    layout->addWidget(m_table, 2);
    layout->addLayout(buttons);

    // The order the clerk reads them in: the sort box stands above the table.
    setTabOrder(m_sort, m_table);
    // Starting a running timer begins its 250 ms anew, so a quick series of date changes ends in
    // one refresh, 250 ms after the last.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(250);
    connect(&m_refreshTimer, &QTimer::timeout, this, &ReportWindow::refresh);
    // The empty overload picks the start without an argument, so the signal's date is dropped and
    // the interval set above stays in force.
    connect(m_from, &QDateEdit::dateChanged, &m_refreshTimer, qOverload<>(&QTimer::start));
    connect(m_to, &QDateEdit::dateChanged, &m_refreshTimer, qOverload<>(&QTimer::start));
    // The first figures are built directly, without waiting for the timer.
    refresh();
    m_from->setFocus();
}

ReportWindow::~ReportWindow() = default;

SalesReport ReportWindow::shownReport() const
{
    // Saving and printing come after refreshIfPending, so this is what the window shows.
    SalesReport shown = m_report;
    // m_report keeps the goods as build met them; the model has them as sorted for the table. Only
    // the copy is changed.
    shown.goods = m_model->goods();
    return shown;
}

void ReportWindow::refreshIfPending()
{
    // An active timer means a date was changed less than 250 ms ago and m_report still belongs to
    // the earlier dates.
    if (m_refreshTimer.isActive()) {
        m_refreshTimer.stop();
        refresh();
    }
}

void ReportWindow::refresh()
{
    // This build reads the dates as they stand now, so a change still waiting is covered by it and
    // needs no second run.
    m_refreshTimer.stop();
    // If the first date lies after the second, build returns no months and no goods. The tables
    // and the chart then get empty lists, the totals show zeros, and only the undated count can
    // differ from zero.
    m_report = SalesReport::build(m_purchases, {m_from->date(), m_to->date()});
    m_totals->setText(text(ReportTexts::kTotals)
                          .arg(m_report.total.purchases)
                          .arg(m_report.total.items)
                          .arg(Sales::formatMoney(m_report.total.sum, true)) +
                      (m_report.afterSaleLine().isEmpty() ? QString() : u'\n' + m_report.afterSaleLine()));
    m_undated->setText(text(ReportTexts::kUndated).arg(m_report.undated));
    // Undated purchases are counted whatever the period, so the label does not come and go with
    // the dates.
    m_undated->setVisible(m_report.undated > 0);
    m_model->setGoods(m_report.goods);
    m_months->setReport(m_report);
    m_chart->setMonths(m_report.months);
}

QImage ReportWindow::chartImage() const
{
    // The size the printed page gives it, whatever the window's size.
    return m_chart->image(QSize(720, 320));
}

void ReportWindow::saveCsv()
{
    refreshIfPending();
    // Taken before the file chooser is called, so the suggested name and the saved rows come from
    // the same figures.
    const SalesReport shown = shownReport();
    // Only the first date's year goes into the name: a period from 01.11.2005 to 31.01.2006
    // suggests "Отчёт о продажах 2005.csv".
    const QString suggested = FileChoosers::inDocuments(text(ReportTexts::kDefaultName).arg(shown.period.from.year()));
    const QString path = FileChoosers::withCsvSuffix(m_chooseFile(this, text(ReportTexts::kTitle), suggested));
    // An empty path ends the save quietly, with nothing written and no message.
    if (path.isEmpty())
        return;
    const FileError error = SafeFile::replace(path, shown.toCsv());
    // Only a failure is reported, by the file's name without its folder; a successful save shows
    // nothing.
    if (error != FileError::None)
        m_services.messages.error(this, FileMessages::saveFailed(QFileInfo(path).fileName(), error));
}

void ReportWindow::printReport()
{
    refreshIfPending();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(text(ReportTexts::kTitle));
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("ReportPreview"));
    preview.setWindowTitle(text(ReportTexts::kTitle));
    // Qt's own size shows a page as a stamp.
    preview.resize(900, 760);
    // The report and the chart are fixed once, before the preview opens, so every repaint of it
    // shows the same figures.
    const SalesReport shown = shownReport();
    const QImage chart = chartImage();
    // The preview asks for its pages through this signal, again whenever the page setup changes,
    // so it must be connected before exec. The lambda holds references to the two locals, which
    // live until exec has returned.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&shown, &chart](QPrinter* p) { ReportDocument::print(shown, chart, p); });
    preview.exec();
}

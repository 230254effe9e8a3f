/*
 * Runs the query in the box and shows its rows, count and warranty statuses. Typing, opening the
 * window, a finished reading and a refresh all come through askQuery, which answers at once for a
 * small shop and starts a thread for a large one. The thread only searches; its answer is queued
 * back to the window's thread, where answered joins it and either shows the rows or asks again. At
 * most one such thread exists, and m_finder, m_askedAgain and m_then together hold the state of
 * the question under way.
 */
#include "search_window.h"

#include "clock_service.h"
#include "index_loader.h"
#include "load_texts.h"
#include "search_keys.h"
#include "search_model.h"
#include "search_placement.h"
#include "search_texts.h"
#include "shop.h"
#include "user_texts.h"
#include "warranty_file.h"
#include "window_host.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <optional>
#include <shared_mutex>

using UserTexts::text;

SearchWindow::SearchWindow(Shop& shop, WindowHost& host, const ClockService& clock, OpenPurchase open, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_d(shop)
    , m_host(host)
    , m_clock(clock)
    , m_loader(host.indexLoader())
    , m_open(std::move(open))
{
    setObjectName(QStringLiteral("SearchWindow"));
    setWindowTitle(text(SearchTexts::kTitle));

    m_query = new QLineEdit(this);
    m_query->setObjectName(QStringLiteral("SearchQuery"));
    m_query->setPlaceholderText(text(SearchTexts::kQueryHint));
    m_query->setClearButtonEnabled(true);
    // The filter sees Down and Enter before the box does; the same filter is put on the table
    // below.
    m_query->installEventFilter(this);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("SearchCount"));

    m_model = new SearchModel(this);
    m_results = new QTableView(this);
    m_results->setObjectName(QStringLiteral("SearchResults"));
    m_results->setModel(m_model);
    m_results->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_results->setSelectionMode(QAbstractItemView::SingleSelection);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next widget instead of walking through its cells.
    m_results->setTabKeyNavigation(false);
    m_results->setWordWrap(false);
    m_results->verticalHeader()->hide();
    m_results->verticalHeader()->setDefaultSectionSize(m_results->fontMetrics().height() + 6);
    m_results->horizontalHeader()->setStretchLastSection(true);
    m_results->installEventFilter(this);
    connect(m_results, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& at) { openRow(at.row()); });

    m_readAt = new QLabel(this);
    m_readAt->setObjectName(QStringLiteral("SearchReadAt"));

    // The panel's own key for a purchase for the buyer on screen; here the buyer of the row.
    m_newPurchase = new QAction(text(SearchTexts::kNewPurchase), this);
    m_newPurchase->setObjectName(QStringLiteral("SearchNewPurchase"));
    m_newPurchase->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    m_newPurchase->setToolTip(text(SearchTexts::kNewPurchaseTip));
    m_newPurchase->setEnabled(false);
    addAction(m_newPurchase);
    // Added to the window so that the key works outside the table too, and to the table because
    // its context menu is made of its own actions.
    m_results->addAction(m_newPurchase);
    m_results->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(m_newPurchase, &QAction::triggered, this, &SearchWindow::purchaseForRow);
    auto* newPurchaseButton = new QToolButton(this);
    newPurchaseButton->setObjectName(QStringLiteral("SearchNewPurchaseButton"));
    newPurchaseButton->setDefaultAction(m_newPurchase);
    newPurchaseButton->setToolButtonStyle(Qt::ToolButtonTextOnly);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(m_count, 1);
    countRow->addWidget(newPurchaseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_query);
    layout->addLayout(countRow);
    layout->addWidget(m_results, 1);
    layout->addWidget(m_readAt);

    connect(m_query, &QLineEdit::textChanged, this, &SearchWindow::runQuery);
    // A rebuild in place: the same query over the new cards.
    connect(&m_loader, &IndexLoader::loaded, this, [this] {
        // A hidden window is left alone, as showSearch runs the query again anyway.
        if (isVisible())
            runQuery();
        showReadAt();
    });
    connect(&m_loader, &IndexLoader::progressChanged, this, &SearchWindow::showReadAt);
    connect(&m_loader, &IndexLoader::refreshed, this, &SearchWindow::followRefresh);

    resize(1140, 420);
    // Narrower than before the warranty column came, so its statuses fit beside them; never
    // narrower than the caption, whatever the font's size.
    const int widths[] = {190, 130, 100, 120, 110, 120};
    // Six widths for seven columns: the last one, the warranty, stretches over what is left.
    for (int c = 0; c < static_cast<int>(std::size(widths)); ++c)
        m_results->setColumnWidth(c, std::max(widths[c], m_results->horizontalHeader()->sectionSizeHint(c)));
}

SearchWindow::~SearchWindow()
{
    // Waits for a search still running, since its thread uses this window, the index and the
    // guard. Destroying a std::thread that is still joinable would also end the program.
    if (m_finder.joinable())
        m_finder.join();
}

void SearchWindow::showSearch()
{
    // Read afresh each time, so terms just edited show; a small file beside the program.
    m_terms = WarrantyFile::load(m_d.appDir);
    // Placed before it is shown, so the window does not appear in one spot and jump to another.
    placeBesideMain();
    showReadAt();
    show();
    raise();
    activateWindow();
    m_query->setFocus(Qt::OtherFocusReason);
    m_query->selectAll();
    runQuery();
}

void SearchWindow::placeBesideMain()
{
    if (m_placed)
        return;
    // Set before the checks below, so placing is tried once; later openings keep wherever the
    // clerk has moved the window.
    m_placed = true;
    const QWidget* main = parentWidget();
    if (!main || !main->screen())
        return;
    // This window's own frame is not known before it is shown; the main window's is alike.
    const QRect outer = main->frameGeometry();
    const QRect inner = main->geometry();
    // The frame is the difference of the two rectangles: an outer left of 100 and an inner left of
    // 108 give a left margin of 8.
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    setGeometry(SearchPlacement::place(main->screen()->availableGeometry(), outer, size(), frame));
}

void SearchWindow::showReadAt()
{
    // During the first reading there is no finished one to date, so the progress stands instead.
    // During a later one the time of the last stays, with a note added.
    if (m_loader.running() && !m_loader.ready()) {
        m_readAt->setText(LoadTexts::progress(m_loader.done(), m_loader.total()));
        return;
    }
    QString at = text(SearchTexts::kReadAt) + m_loader.readAt().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    if (m_loader.running())
        at += QStringLiteral("; ") + text(SearchTexts::kReading);
    m_readAt->setText(at);
}

void SearchWindow::runQuery()
{
    askQuery({});
}

// Answers the box's present text, at once or through a thread. `then` runs after the rows are
// shown, and is the place to restore a current row that the model's reset has dropped.
void SearchWindow::askQuery(std::function<void()> then)
{
    // A later question's wish replaces an earlier one's: its results replace theirs.
    m_then = std::move(then);
    // Joinable from the launch until answered joins it, so this also covers a search that has
    // ended but whose answer still waits in the event queue. Only the flag is set here; answered
    // reads the box again.
    if (m_finder.joinable()) {
        m_askedAgain = true;
        return;
    }
    const QString query = m_query->text();
    const bool empty = query.trimmed().isEmpty();
    // Nothing can be found before the first reading is in place, and nothing waits for it
    // here: its end answers the query again.
    const bool stillReading = m_loader.running() && !m_loader.ready();
    if (empty || stillReading || m_d.buyerCount() < m_answeredBehindFrom) {
        if (empty) {
            // An empty result clears the table without a search.
            m_model->show(m_d.search, {}, QString(), m_terms, m_clock.today());
            m_count->clear();
            m_newPurchase->setEnabled(false);
        } else if (stillReading) {
            m_model->show(m_d.search, {}, QString(), m_terms, m_clock.today());
            m_count->setText(text(SearchTexts::kStillReading));
        } else {
            showFound(query, m_d.search.find(query, kLimit));
        }
        // Taken out of m_then before the call, so a wish that asks a new question can store its
        // own there without losing it.
        if (const std::function<void()> done = std::exchange(m_then, {}))
            done();
        return;
    }
    launchQuery(query);
}

void SearchWindow::launchQuery(const QString& query)
{
    // The query is copied for the thread, while the guard and the index are taken by reference and
    // must outlive the search.
    m_finder = std::thread([this, query, &guard = m_loader.searchGuard(), &search = m_d.search] {
        SearchIndex::Found found;
        {
            // Held shared for the search alone: whoever takes the guard exclusively waits until
            // the search is over, but not for the answer to be shown.
            const std::shared_lock<std::shared_mutex> hold(guard);
            found = search.find(query, kLimit);
        }
        // Queued, so answered runs on the window's thread, where the widgets may be touched.
        QMetaObject::invokeMethod(
            this, [this, query, found = std::move(found)] { answered(query, found); }, Qt::QueuedConnection);
    });
}

void SearchWindow::answered(const QString& query, const SearchIndex::Found& found)
{
    if (!m_finder.joinable())
        return;
    // Hardly waits, as posting the answer was the thread's last step. It must come before
    // askQuery, which takes a joinable m_finder for a search under way.
    m_finder.join();
    // Typed on, or the index changed meanwhile: the rows found may name other cards now.
    if (std::exchange(m_askedAgain, false) || query != m_query->text()) {
        // If "iva" is typed while "iv" is searched, the rows for "iv" are dropped here and "iva"
        // is asked. The wish still pending goes along to the new question.
        askQuery(std::exchange(m_then, {}));
        return;
    }
    showFound(query, found);
    if (const std::function<void()> done = std::exchange(m_then, {}))
        done();
}

void SearchWindow::showFound(const QString& query, const SearchIndex::Found& found)
{
    // The query as typed in the other layout goes along for the tooltip of the italic rows.
    m_model->show(m_d.search, found, SearchKeys::switchLayout(query), m_terms, m_clock.today());
    QString count;
    if (found.total == 0)
        count = text(SearchTexts::kNothingFound);
    else if (found.total <= kLimit)
        count = text(SearchTexts::kFound) + LoadTexts::grouped(static_cast<int>(found.total));
    else
        count = text(SearchTexts::kShownFirst) + LoadTexts::grouped(kLimit) + text(SearchTexts::kOf) +
            LoadTexts::grouped(static_cast<int>(found.total));
    // The italics explained where the clerk looks, not only in a tooltip.
    if (std::any_of(found.hits.begin(), found.hits.end(), [](const SearchIndex::Hit& h) { return h.otherLayout; }))
        count += text(SearchTexts::kOtherLayoutNote);
    // The total decides the wording: 500 hits read as found, while 501 read as the first 500 of
    // 501.
    m_count->setText(count);
    // Makes the first row current, so Enter in the box opens it without a step into the table. A
    // `then` may move it afterwards.
    if (m_model->rowCount() > 0)
        m_results->setCurrentIndex(m_model->index(0, 0));
    m_newPurchase->setEnabled(m_model->rowCount() > 0);
}

// Keeps the clerk's place by the purchase rather than by the row number, since other tills'
// changes may shift the rows.
void SearchWindow::followRefresh(bool changed)
{
    showReadAt();
    if (!changed || !isVisible())
        return;
    const QModelIndex current = m_results->currentIndex();
    // Current and selected are separate states in the view. Both are read before the question,
    // because showing the answer resets them.
    const bool selected = m_results->selectionModel()->isRowSelected(current.row(), QModelIndex());
    std::optional<SearchIndex::Hit> was;
    if (current.isValid() && current.row() < m_model->rowCount())
        was = m_model->hit(current.row());
    if (!was) {
        runQuery();
        return;
    }
    // The old hit is kept by value, as the model's rows will have been replaced when this runs. If
    // no new row matches, the first one stays current, as showFound left it.
    askQuery([this, was = *was, column = current.column(), selected] {
        for (int r = 0; r < m_model->rowCount(); ++r) {
            const SearchIndex::Hit& hit = m_model->hit(r);
            if (hit.row == was.row && hit.purchase == was.purchase && hit.item == was.item) {
                m_results->setCurrentIndex(m_model->index(r, column));
                // Setting the current index also selects the row, so this undoes it where nothing
                // was selected before.
                if (!selected)
                    m_results->selectionModel()->clearSelection();
                return;
            }
        }
    });
}

void SearchWindow::openRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A copy, so it stays valid even if the call below leads to new rows in the model.
    const SearchIndex::Hit hit = m_model->hit(row);
    if (m_open)
        m_open(hit.row, hit.purchase, hit.item);
    showMainWindow();
}

void SearchWindow::purchaseForRow()
{
    const QModelIndex at = m_results->currentIndex();
    if (!at.isValid())
        return;
    // Only the buyer's row is passed on; which purchase or item the result names makes no
    // difference.
    m_host.startPurchaseForRow(m_model->hit(at.row()).row);
    showMainWindow();
}

// The clerk goes on in the card; Ctrl+F comes back here with the query kept. Raised as
// well as activated: a window manager may activate a window it leaves behind another.
void SearchWindow::showMainWindow()
{
    if (QWidget* main = parentWidget()) {
        main->raise();
        main->activateWindow();
    }
}

bool SearchWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == m_query && key == Qt::Key_Down && m_model->rowCount() > 0) {
        m_results->setFocus(Qt::TabFocusReason);
        if (!m_results->currentIndex().isValid())
            m_results->setCurrentIndex(m_model->index(0, 0));
        // Selects explicitly, because a row may be current without being selected after a refresh.
        m_results->selectRow(m_results->currentIndex().row());
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (watched == m_results || watched == m_query) {
            const QModelIndex at = m_results->currentIndex();
            // With no current row this tries row 0, which openRow ignores when the table is empty.
            openRow(at.isValid() ? at.row() : 0);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchWindow::keyPressEvent(QKeyEvent* event)
{
    // Closing only hides the window, as it is not set to be deleted on close.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SearchWindow::addRowAction(QAction* action)
{
    m_results->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_results->addAction(action);
    // The action belongs to both the table and the window, and this context lets its key work
    // wherever the focus is in the window.
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
}

std::optional<SearchIndex::Hit> SearchWindow::currentHit() const
{
    const QModelIndex at = m_results->currentIndex();
    // The row is checked as well, since hit does not check its argument.
    if (!at.isValid() || at.row() >= m_model->rowCount())
        return std::nullopt;
    return m_model->hit(at.row());
}

// Keeps the row number, not the purchase as followRefresh does: row 3 stays current even if it now
// lists another one. If the new list is shorter than that, the first row stays current.
void SearchWindow::refresh()
{
    const int row = m_results->currentIndex().row();
    askQuery([this, row] {
        if (row >= 0 && row < m_model->rowCount())
            m_results->setCurrentIndex(m_model->index(row, 0));
    });
}

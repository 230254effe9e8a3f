#pragma once

#include "search_index.h"
#include "warranty_terms.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <thread>

struct Shop;
class ClockService;
class IndexLoader;
class WindowHost;
class QAction;
class QLabel;
class QAction;
class QLineEdit;
class QTableView;
class SearchModel;

// Every purchase of the shop by serial number, phone, name or goods: one query box,
// the results under it as the clerk types. Keyboard first: Down goes into the results,
// Enter or a double click opens the purchase in the main window, Ctrl+Shift+N starts a new
// purchase for the row's buyer on the main window's panel, Esc closes. The window
// is kept when closed, so the query is still there the next time.
class SearchWindow : public QWidget
{
    Q_OBJECT
public:
    // Opens the card of a buyer row and shows one of its purchases with an item selected
    // (purchase or item -1: none).
    using OpenPurchase = std::function<void(int row, int purchase, int item)>;

    // Follows the reading of the cards of `host`; the warranty column is reckoned from
    // `clock`'s today.
    SearchWindow(Shop& shop, WindowHost& host, const ClockService& clock, OpenPurchase open, QWidget* parent = nullptr);
    ~SearchWindow() override;

    // Shows the window with the query selected, and the results of the index as it is now,
    // with the warranty terms as Garantiya.ini now holds them.
    void showSearch();
    // An action on the item of the current row: in the results' context menu, its key
    // working anywhere in the window.
    void addRowAction(QAction* action);
    // The current row's hit, if the window lists any.
    std::optional<SearchIndex::Hit> currentHit() const;
    // The same query again over the index as it is now, the same row kept current once
    // the answer is in.
    void refresh();
    // The most rows listed for one query.
    static constexpr int kLimit = 500;
    // From this many cards on, a query is answered off the window's thread, so that typing
    // never waits for it: at a million cards a query of one letter takes a tenth of a second.
    static constexpr int kAnsweredBehindFrom = 50000;
    // For tests with a few cards.
    void setAnsweredBehindFrom(int cards) { m_answeredBehindFrom = cards; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void runQuery();
    // The query in the box answered; `then` once its results are shown.
    void askQuery(std::function<void()> then);
    void launchQuery(const QString& query);
    void answered(const QString& query, const SearchIndex::Found& found);
    void showFound(const QString& query, const SearchIndex::Found& found);
    // Other tills' changes read in: the same query answered again, the same result kept.
    void followRefresh(bool changed);
    void openRow(int row);
    void purchaseForRow();
    void showMainWindow();
    void showReadAt();
    void placeBesideMain();

    Shop& m_d;
    WindowHost& m_host;
    const ClockService& m_clock;
    WarrantyTerms m_terms;
    IndexLoader& m_loader;
    OpenPurchase m_open;
    SearchModel* m_model = nullptr;
    QLineEdit* m_query = nullptr;
    QLabel* m_count = nullptr;
    QTableView* m_results = nullptr;
    QLabel* m_readAt = nullptr;
    QAction* m_newPurchase = nullptr;
    bool m_placed = false;
    int m_answeredBehindFrom = kAnsweredBehindFrom;
    std::thread m_finder;
    // Asked while a query was being answered behind: that answer is not shown, and the
    // box's query is answered again.
    bool m_askedAgain = false;
    std::function<void()> m_then;
};

#pragma once

#include <QImage>
#include <QWidget>

struct Shop;
class IndexLoader;
class BuyerListModel;
class Close;
class QLabel;
class QListView;
class QPushButton;

// The buyer list panel: lists every buyer alphabetically and opens a buyer's card.
// It owns the rebuild of the buyer index and the refill of its view.
// The panel never hides itself: it asks with hideRequested, and the main window does it.
// Giving the panel the focus puts it into the list.
class BuyerListPanel : public QWidget
{
    Q_OBJECT
public:
    // Sets shop.appDir from programDir and builds the index while still hidden.
    BuyerListPanel(Shop& shop, const QString& programDir, QWidget* parent = nullptr);
    ~BuyerListPanel() override;

    // Starts reading the cards; with Shop::loadInBackground the old index answers
    // until the new one is in place, otherwise the index is new when this returns.
    void rebuildIndex();
    // Shows the index as it stands now, after the program changed a row of it.
    void refillList();

    IndexLoader& indexLoader() const { return *m_loader; }
    // Whatever needs the index waits here, under the busy pointer, until a first build
    // is in place.
    void waitForIndex();

Q_SIGNALS:
    // The main window opens the card of this index row.
    void openRequested(int row);
    // The main window hides the panel.
    void hideRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void drawFrame();
    void showList(int count);
    static void setLabel(QLabel* label, const QString& text);
    void clearDetails();
    void showDetails();
    void openSelected();
    void showProgress(int done, int total);
    void indexLoaded();
    // Other tills' changes read in: the list shows them with the same buyer selected.
    void followRefresh(bool changed);
    // Position of the selected line in the list, -1 when none.
    int selectedPosition() const;
    // Home, End and the first arrow press after a refill; false leaves the key to the list.
    bool stepList(int key);
    // The first buyer whose full name starts with the typed text.
    void jumpTo(const QString& typed);
    // Selects the line at a position and scrolls it into sight.
    void showLine(int position);

    Shop& m_shop;
    // The frame as drawn at creation; it is not redrawn when the panel changes size.
    QImage m_surface;
    BuyerListModel* m_model = nullptr;
    IndexLoader* m_loader = nullptr;
    // Over the list while the cards are read.
    QLabel* m_progress = nullptr;
    // The index row of the selected line, -1 when none.
    int m_selectedRow = -1;

    QLabel* m_totalLabel = nullptr; // VsegoLbl
    Close* m_closeButton = nullptr; // Close1
    QListView* m_buyerList = nullptr; // FIOLst
    QLabel* m_homePhoneLabel = nullptr; // TelTxt1
    QLabel* m_workPhoneLabel = nullptr; // TelTxt2
    QLabel* m_fileLabel = nullptr; // FileTxt
    QPushButton* m_reloadButton = nullptr; // ReLoad
};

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
// It owns the rebuild of the buyer index (LoadBaza) and the refill of its view (ReFIO).
// The panel never hides itself: it asks with hideRequested, and the main window's
// UsrFormaV does it. Giving the panel the focus puts it into the list.
class BuyerListPanel : public QWidget
{
    Q_OBJECT
public:
    // Sets shop.appDir from programDir and builds the index while still hidden.
    BuyerListPanel(Shop& shop, const QString& programDir, QWidget* parent = nullptr);
    ~BuyerListPanel() override;

    // Starts reading the cards; with Shop::LoadInBackground the old index answers
    // until the new one is in place, otherwise the index is new when this returns.
    void LoadBaza();
    void ReFIO();

    IndexLoader& indexLoader() const { return *m_loader; }
    // Whatever needs the index waits here, under the busy pointer, until a first build
    // is in place.
    void waitForIndex();

Q_SIGNALS:
    // The main window opens the card of this index row (its OpenFile).
    void openRequested(int row);
    // The main window hides the panel (its UsrFormaV).
    void hideRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void drawFrame();
    void showList(int count);
    void setLabel(QLabel* label, const QString& text);
    void clearDetails();
    void showDetails();
    void openSelected();
    void showProgress(int done, int total);
    void indexLoaded();
    // Position of the selected line in the list, -1 when none.
    int selectedPosition() const;
    // Home, End and the first arrow press after a refill; false leaves the key to the list.
    bool stepList(int key);
    // The first buyer whose full name starts with the typed text.
    void jumpTo(const QString& typed);
    // Selects the line at a position and scrolls it into sight.
    void showLine(int position);

    Shop& m_d;
    // The frame as drawn at creation; it is not redrawn when the panel changes size.
    QImage m_surface;
    BuyerListModel* m_model = nullptr;
    IndexLoader* m_loader = nullptr;
    // Over the list while the cards are read.
    QLabel* m_progress = nullptr;

    QLabel* Label1 = nullptr;
    QLabel* VsegoLbl = nullptr;
    Close* Close1 = nullptr;
    QListView* FIOLst = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* TelTxt1 = nullptr;
    QPushButton* ReLoad = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* TelTxt2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* FileTxt = nullptr;
};

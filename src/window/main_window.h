#pragma once

#include "menu_groups.h"
#include "purchase.h"
#include "services.h"
#include "shop.h"
#include "window_host.h"

#include <QMainWindow>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class Back;
struct CardFields;
class InputGuard;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class BuyerListPanel;

// The main window: the buyer card on the left, the purchase panel on the right.
// Behaviour is split by what it does: main_window.cpp (controls, menus, change marks,
// goods box, exit), card_open.cpp, card_save.cpp, purchase_commit.cpp,
// purchase_list.cpp, item_list.cpp, field_rules.cpp.
class MainWindow : public QMainWindow, public WindowHost
{
    Q_OBJECT
public:
    // Creates the controls; creating the panel sets AppDir and builds the buyer index.
    // Then runs the load handler (a new purchase with today's date).
    MainWindow(Shop& shop, const Services& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Selects "Января" as the birth month, then fills the goods box from Tovary.ini.
    void LoadTovary();

    // Opens the card of the row and shows one of its purchases as a recorded purchase with
    // an item selected (-1: none), as the search window asks.
    void showFoundPurchase(int row, int purchase, int item);

    // --- printable_purchase.cpp
    // The recorded purchase shown on the panel, or the one OK just appended until the
    // next purchase is started; nothing while a new purchase is being entered. Read by
    // the receipt, which knows nothing else of the window.
    std::optional<PrintablePurchase> printablePurchase() const override;

    // --- window_host.cpp: the rest of what the modules see of the window.
    QWidget* widget() override;
    void addMenuAction(MenuGroup group, QAction* action) override;
    void addStatusWidget(QWidget* label) override;
    QMetaObject::Connection onPrintablePurchaseChanged(QObject* context, std::function<void()> changed) override;
    IndexLoader& indexLoader() override;
    void waitForFirstReading() override;

Q_SIGNALS:
    void printablePurchaseChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Everything else is the window's own: tests see it as the clerk does, through its
    // controls' object names; modules see only the WindowHost above.

    // --- main_window.cpp
    void UsrFormaV();
    void FileList_Click(); // show the panel and give it the focus
    // Writes Tovary.ini when a goods name was added during the run.
    void SaveTovary();
    void HelpCallHelp_Click();
    void HelpAbout_Click();

    // --- card_open.cpp
    void OpenFile(int row);

    // --- card_save.cpp
    bool CheckCard();
    void FileSave_Click();
    void FileNewKlient_Click();
    CardFields cardFromBoxes() const;
    // One record per line of the purchase list; leftovers beyond it are not the card's.
    std::vector<Purchase> listedPurchases();

    // --- purchase_commit.cpp
    void kOK_Click();
    void EditNewPokupka_Click();
    void Back1_CLICKED();

    // --- purchase_list.cpp
    void showSelectedPurchase();
    void DelPokupku1_Click();

    // --- item_list.cpp
    void AddIzdelie(const QString& name, const QString& serialNumber);
    void editSelectedItem();
    void DelIzdelie1_Click();

    // Window variables.
    QString CurFile;
    bool Loading = false;
    bool CardChanged = false;
    int BuyerRow = 0;
    bool NewPurchaseMode = false;
    int PurchaseRow = 0;
    // Created empty on first use.
    PendingPurchase& NewPurchase();

    // --- printable_purchase.cpp
    void watchNextPurchase();
    void keepPrintable(PrintablePurchase written);
    std::optional<PrintablePurchase> m_justWritten;

    void createControls();
    void createMenus();
    void onCardTextChanged(int index);
    void onPurchaseTextChanged(QLineEdit* box);

    // --- field_rules.cpp
    void installFieldRules();
    bool handleFieldKey(QObject* watched, QKeyEvent* event); // true: the key is consumed
    InputGuard* m_inputGuard = nullptr;

    Shop& m_d;
    Services m_services;
    std::unique_ptr<PendingPurchase> m_newPurchase;

    // --- card_open.cpp / card_save.cpp: the open card as last read or written, which the
    // next save compares the file with.
    OpenCard m_card;
    // BuyerRow again from CurFile when a rebuild renumbered the rows; -1 when the open
    // card has no file or its file has no row.
    int relocateBuyerRow();
    // Puts purchases the save took in from the file at the end of the purchase list.
    void takeInAppended(const std::vector<Purchase>& added);
    // Appends or rewrites the open card's index row after its file was written.
    void updateIndexRow(const QString& name);

    // --- purchase panel (item_list.cpp, purchase_commit.cpp, purchase_list.cpp, field_rules.cpp)
    // Empties IzdelieLst and puts Items back to its single empty cell.
    void resetItems();
    // The purchase as typed on the panel: date, goods, sum, and the items of the item list,
    // name and serial alternating. Every copy of the panel into a purchase starts here.
    Purchase panelPurchase() const;
    // Adds a goods name the goods box does not hold yet (compared lower-cased).
    void updateCatalogue(const QString& tovar);
    bool handleListEvent(QListWidget* list, QObject* watched, QEvent* event); // true: consumed
    void placeCaretAtEnd(QObject* watched, QEvent* event);
    // The selected line, -1 when none: list actions need a selected line.
    static int selectedLine(const QListWidget* list);

    // Controls, named as their objectName.
    std::array<QLabel*, 2> Label1 {};
    std::array<QLabel*, 7> BzDLbl {};
    std::array<QLineEdit*, 7> BzDTxt {};
    QComboBox* BzDMesac = nullptr;
    QListWidget* PokupkiLst = nullptr;
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    Back* Back1 = nullptr;
    std::array<QLabel*, 9> PokupkaLbl {};
    std::array<QLineEdit*, 8> PokupkaTxt {};
    QComboBox* PokupkaMesac = nullptr;
    QComboBox* PokupkaTovar = nullptr;
    QListWidget* IzdelieLst = nullptr;
    QPushButton* kOK = nullptr;
    BuyerListPanel* UsrForma1 = nullptr;

    QMenu* File = nullptr;
    QAction* FileNewKlient = nullptr;
    QAction* FileSave = nullptr;
    QAction* FileList = nullptr;
    QAction* FileExit = nullptr;
    QMenu* Edit = nullptr;
    QAction* EditNewPokupka = nullptr;
    QMenu* Help = nullptr;
    QAction* HelpCallHelp = nullptr;
    QAction* HelpAbout = nullptr;
    QMenu* DelIzdelie0 = nullptr;
    QAction* DelIzdelie1 = nullptr;
    QMenu* DelPokupku0 = nullptr;
    QAction* DelPokupku1 = nullptr;
    // --- window_host.cpp: made with the first module's item.
    std::optional<MenuGroups> m_menuGroups;
};

// Start-up: builds the window on `shop`, fills the goods box, shows the window.
// The caller keeps the window alive and runs the event loop.
std::unique_ptr<MainWindow> Main(Shop& shop, const Services& services);

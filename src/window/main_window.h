#pragma once

#include "goods_catalogue.h"
#include "menu_groups.h"
#include "purchase.h"
#include "purchase_draft.h"
#include "services.h"
#include "shop.h"
#include "window_host.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class Back;
struct CardFields;
class InputGuard;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QThread;
class BuyerListPanel;

// The main window: the buyer card on the left, the purchase panel on the right. The rules
// of the purchases are PurchaseDraft's; the window mirrors the draft in its lists and
// boxes. Behaviour is split by what it does: window_controls.cpp (controls, menus),
// main_window.cpp (buyer list, goods box, help, exit), card_open.cpp, card_save.cpp,
// purchase_commit.cpp, purchase_list.cpp, item_list.cpp, field_rules.cpp,
// printable_purchase.cpp.
class MainWindow : public QMainWindow, public WindowHost
{
    Q_OBJECT
public:
    // Creates the controls; creating the panel sets AppDir and builds the buyer index.
    // Then runs the load handler (a new purchase with today's date).
    MainWindow(Shop& shop, const Services& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Selects "Января" as the birth month, then fills the goods box from Tovary.ini, which
    // is read behind the window.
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
    QStringList goodsNames() const override;
    void startPurchaseForRow(int row) override;
    IndexLoader& indexLoader() override;
    void waitForFirstReading() override;
    void runBehindWindow(const std::function<void()>& work) override;
    std::optional<CardItem> selectedItem() const override;
    QMetaObject::Connection onSelectedItemChanged(QObject* context, const std::function<void()>& changed) override;
    void cardAppended(const QString& fileName) override;
    void addRecordCheck(const std::function<bool(const Purchase&)>& check) override;

Q_SIGNALS:
    void printablePurchaseChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Everything else is the window's own: tests see it as the clerk does, through its
    // controls' object names; modules see only the WindowHost above. The tests' fixture also reads the draft
    // and the catalogue behind the controls.
    friend class WindowFixture;

    // --- window_controls.cpp
    void createControls();
    void createMenus();
    void connectControls();

    // --- main_window.cpp
    void showBuyerList(); // and give it the focus
    void hideBuyerList();
    // Adds a goods name the goods box does not hold yet (compared lower-cased).
    void updateCatalogue(const QString& goods);
    // Writes Tovary.ini when a goods name was added during the run.
    void saveCatalogue();
    // The catalogue read on a worker, with the names this run added meanwhile.
    void takeCatalogue(GoodsCatalogue loaded);
    void openHelp();
    void showAbout();
    // A card box or the birth month changed: the card needs its index row rewritten.
    void markCardChanged();

    // --- typed_work.cpp
    // Before the card's edits would be lost: asks whether to save them. False when the
    // clerk called it off or the save failed; the card then stays on screen.
    bool settleCardEdits();
    // Before the program closes on a purchase typed but not recorded: asks whether to
    // record it. False when the clerk stays.
    bool settlePanelPurchase();
    bool panelHoldsTypedPurchase() const;

    // --- card_work.cpp
    // A card from this size on is read and written on a worker: on the window's thread it
    // would keep a clerk's key waiting too long.
    static bool isBigCard(qint64 bytes);
    // While a big card is read or written: the busy cursor, the window drawn but taking no
    // input, the focus given back at the end.
    void beginCardWork();
    void endCardWork();
    // Runs work on a worker named "card" while the window's thread goes on with its events.
    void runCardWork(const std::function<void()>& work);
    // Lets the window's thread draw and answer between two slices of its own long work.
    static void letWindowAnswer();

    // --- card_open.cpp
    void openCard(int row);
    // m_buyerRow again from m_currentFile when a rebuild renumbered the rows; -1 when the
    // open card has no file or its file has no row.
    int relocateBuyerRow();
    // OK appended a purchase to the open card's file: the card's list shows it at once.
    void takeInRecordedPurchase();
    // What a module appended to the open card while a big card's work was under way.
    void takeInAppendedWhileBusy();
    // The open card as read again after an append: what it holds past the card's purchases
    // is taken in. Gives back the card let go, for the caller to free where it suits.
    OpenCard takeInReadCard(OpenCard fresh);

    // --- card_save.cpp
    void saveCard();
    // The card store's save, on a worker for a big card while the window stays live.
    StoreOutcome writeCard(const CardFields& card);
    void newBuyer();
    CardFields cardFromBoxes() const;
    // Puts purchases the save took in from the file at the end of the purchase list.
    void takeInAppended(const std::vector<Purchase>& added);
    // Appends or rewrites the open card's index row after its file was written.
    void updateIndexRow(const QString& name);

    // --- similar_buyers.cpp
    // Offers the rows (those not declined since the last new card) in a dialog; the row
    // the clerk took, -1 for a new card.
    int chooseSimilarBuyer(const std::vector<SimilarBuyer>& similar);
    // Before a new card is written: the row of a card of the same buyer that the clerk
    // took instead, -1 to go on with the new card.
    int existingCardFor(const CardFields& card);

    // --- buyer_purchase.cpp
    // Puts the open card's surname and phones, as last saved, on the new purchase; what
    // else was typed there stays. Nothing for a card not saved yet.
    void startPurchaseForBuyer();

    // --- purchase_commit.cpp
    void recordPurchase(); // OK
    // The card store's append, on a worker for a big card while the window stays live;
    // the open card's take-in of the record is then done too (takeInDone).
    StoreOutcome appendPurchase(const QString& fileName, const Purchase& typed, bool& takeInDone);
    void startNewPurchase();
    void restoreNewPurchase(); // the back button
    // The purchase as typed on the panel: date, goods, sum, and the items of the item list.
    // Every copy of the panel into a purchase starts here.
    Purchase panelPurchase() const;

    // --- purchase_list.cpp
    void showSelectedPurchase();
    void removeSelectedPurchase();
    void fillPurchaseList();
    // The purchase list's lines for these purchases; on any thread.
    static QStringList purchaseLines(const std::vector<Purchase>& purchases);
    // Shows these lines in the purchase list; in slices between the window's events while
    // a big card's work is under way.
    void showPurchaseLines(const QStringList& lines);

    // --- item_list.cpp
    void addItem(const QString& name, const QString& serialNumber);
    void editSelectedItem();
    void removeSelectedItem();
    // The item list again from the draft's items.
    void fillItemList();
    // The selected line, -1 when none: list actions need a selected line.
    static int selectedLine(const QListWidget* list);

    // --- field_rules.cpp
    // The line boxes in the order of their object names (BzDTxt0..6, PokupkaTxt0..7).
    std::array<QLineEdit*, 7> cardEdits() const;
    std::array<QLineEdit*, 8> purchaseEdits() const;
    void installFieldRules();
    bool handleFieldKey(QObject* watched, QKeyEvent* event); // true: the key is consumed
    bool handleListEvent(QListWidget* list, QObject* watched, QEvent* event); // true: consumed
    void placeCaretAtEnd(QObject* watched, QEvent* event);

    // --- printable_purchase.cpp
    void watchNextPurchase();
    void keepPrintable(PrintablePurchase written);

    Shop& m_shop;
    Services m_services;
    InputGuard* m_inputGuard = nullptr;

    // The open card: its file (empty for a new buyer), its index row, and what it held as
    // last read or written, which the next save compares the file with.
    QString m_currentFile;
    int m_buyerRow = 0;
    OpenCard m_card;
    // Set while a card is read into the boxes, which then do not mark the card changed.
    bool m_loading = false;
    // A big card is being read or written on a worker (card_work.cpp); the window's own
    // state of the card is not touched meanwhile.
    bool m_cardBusy = false;
    QPointer<QWidget> m_focusBeforeWork;
    // A module appended to the open card while it was being written: taken in after.
    bool m_appendedWhileBusy = false;
    bool m_cardChanged = false;
    // Typed into the card by the clerk since it was opened, made or saved.
    bool m_cardEdited = false;
    // The files of buyers offered as similar and declined for the new card being typed.
    QStringList m_dismissedFiles;
    // The purchases of the open card and the purchase on the panel, behind the widgets.
    PurchaseDraft m_draft;
    GoodsCatalogue m_catalogue;
    // Reads Tovary.ini, which may be large, while the window takes input; null once done.
    QThread* m_catalogueLoad = nullptr;
    // The purchase OK just appended, printable until the next purchase is started.
    std::optional<PrintablePurchase> m_justWritten;
    // The modules' questions before a new purchase is recorded.
    std::vector<std::function<bool(const Purchase&)>> m_recordChecks;

    // The buyer card, each control with its object name.
    QLabel* m_cardHeading = nullptr; // Label10
    QLineEdit* m_surnameEdit = nullptr; // BzDTxt0
    QLineEdit* m_nameEdit = nullptr; // BzDTxt1
    QLineEdit* m_patronymicEdit = nullptr; // BzDTxt2
    QLineEdit* m_birthDayEdit = nullptr; // BzDTxt3
    QComboBox* m_birthMonthBox = nullptr; // BzDMesac
    QLineEdit* m_birthYearEdit = nullptr; // BzDTxt4
    QLineEdit* m_homePhoneEdit = nullptr; // BzDTxt5
    QLineEdit* m_workPhoneEdit = nullptr; // BzDTxt6
    QListWidget* m_purchaseList = nullptr; // PokupkiLst
    BuyerListPanel* m_buyerPanel = nullptr; // UsrForma1

    // The purchase panel.
    QLabel* m_purchaseHeading = nullptr; // Label11
    Back* m_backButton = nullptr; // Back1
    QLineEdit* m_buyerSurnameEdit = nullptr; // PokupkaTxt0
    QLineEdit* m_buyerHomePhoneEdit = nullptr; // PokupkaTxt1
    QLineEdit* m_buyerWorkPhoneEdit = nullptr; // PokupkaTxt2
    QLineEdit* m_purchaseDayEdit = nullptr; // PokupkaTxt3
    QComboBox* m_purchaseMonthBox = nullptr; // PokupkaMesac
    QLineEdit* m_purchaseYearEdit = nullptr; // PokupkaTxt4
    QComboBox* m_goodsBox = nullptr; // PokupkaTovar
    QLineEdit* m_sumEdit = nullptr; // PokupkaTxt5
    QLineEdit* m_itemNameEdit = nullptr; // PokupkaTxt6
    QLineEdit* m_serialNumberEdit = nullptr; // PokupkaTxt7
    QListWidget* m_itemList = nullptr; // IzdelieLst
    QPushButton* m_okButton = nullptr; // kOK

    // Menus.
    QMenu* m_fileMenu = nullptr; // File
    QMenu* m_editMenu = nullptr; // Edit
    QMenu* m_helpMenu = nullptr; // Help
    QAction* m_newBuyerAction = nullptr; // FileNewKlient
    QAction* m_saveAction = nullptr; // FileSave
    QAction* m_buyerListAction = nullptr; // FileList
    QAction* m_exitAction = nullptr; // FileExit
    QAction* m_newPurchaseAction = nullptr; // EditNewPokupka
    QAction* m_buyerPurchaseAction = nullptr; // EditPokupkaKlient
    QAction* m_helpAction = nullptr; // HelpCallHelp
    QAction* m_aboutAction = nullptr; // HelpAbout
    // Pop-up menus of the two lists, never in the menu bar.
    QMenu* m_itemMenu = nullptr; // DelIzdelie0
    QAction* m_removeItemAction = nullptr; // DelIzdelie1
    QMenu* m_purchaseMenu = nullptr; // DelPokupku0
    QAction* m_removePurchaseAction = nullptr; // DelPokupku1
    // --- window_host.cpp: made with the first module's item.
    std::optional<MenuGroups> m_menuGroups;
};

// Start-up: builds the window on `shop`, fills the goods box, shows the window.
// The caller keeps the window alive and runs the event loop.
std::unique_ptr<MainWindow> Main(Shop& shop, const Services& services);

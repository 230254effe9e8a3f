#pragma once

#include "fake_services.h"
#include "shop.h"
#include "test_data.h"
#include "test_files.h"
#include "test_keys.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QWidget;
class BuyerListPanel;
class GoodsCatalogue;
class MainWindow;
class PurchaseDraft;

// A user text from a texts header, as a QString.
QString msg(const char16_t* text);

// One run of the program on its own temporary program folder, driven the way the clerk
// drives it. Lay out the folder first (putCard, putCatalogue), then start(); the window
// is built by Main() exactly as at start-up, on fake message boxes, shell and clock.
// Controls are found by their objectName; a control that is not there stops the run
// with its name, so a renamed control fails loudly instead of crashing.
class WindowFixture
{
public:
    // A fresh program folder holding an empty Baza/.
    WindowFixture();
    ~WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    // --- the program folder
    QString programDir() const;
    // A path inside the program folder ("Tovary.ini", "Baza/00000001.dat").
    QString path(const QString& relative) const;
    // A card file's path: Baza/fileName.
    QString cardPath(const QString& fileName) const;
    // Writes a card file; stops the run when it cannot.
    void putCard(const QString& fileName, const QByteArray& bytes) const;
    // Copies every file of a fixture folder under tests/data ("sales/Baza") into Baza/.
    void putCards(const QString& fixtureFolder) const;
    // A card file's bytes, or "<unreadable>".
    QByteArray card(const QString& fileName) const;
    // Every file in Baza/, hidden ones too (lock and temporary files), sorted by name.
    QStringList cardFiles() const;
    QString cataloguePath() const;
    void putCatalogue(const QByteArray& bytes) const;
    QByteArray catalogue() const;

    // --- the program
    // Starts the program as main() does and waits until its window is active and the goods
    // names are read (unless told not to); false when it never became active.
    bool start(bool waitForCatalogue = true);
    // Whether the goods names read behind the window have reached it.
    bool catalogueLoaded() const;
    MainWindow* window() const { return m_window.get(); }
    // Hands the window over to whoever ends the run; the fixture then has none.
    std::unique_ptr<MainWindow> takeWindow();
    // The program-wide state the window was started on.
    Shop& shop() { return m_shop; }
    const Shop& shop() const { return m_shop; }
    // The window's working state behind its lists and boxes: the open card's purchases,
    // the items on the panel, the goods names and whether the run added one.
    const PurchaseDraft& draft() const;
    const GoodsCatalogue& goodsCatalogue() const;
    // The message boxes shown, the answers queued, the targets opened, today's date.
    FakeServices fakes;
    FakeMessages& messages() { return fakes.messages; }

    // --- controls by objectName
    template <class T>
    T* find(const QString& objectName) const
    {
        T* child = root()->findChild<T*>(objectName);
        if (!child)
            qFatal("the window has no %s", qPrintable(objectName));
        return child;
    }
    QWidget* widget(const QString& objectName) const;
    // A line edit; "PokupkaTovar" gives the goods box's own edit.
    QLineEdit* box(const QString& objectName) const;
    QLineEdit* cardBox(int i) const; // BzDTxt<i>
    QLineEdit* purchaseBox(int i) const; // PokupkaTxt<i>
    QComboBox* birthMonth() const; // BzDMesac
    QComboBox* purchaseMonth() const; // PokupkaMesac
    QComboBox* goodsBox() const; // PokupkaTovar
    QLineEdit* goodsEdit() const; // the goods box's edit
    QListWidget* purchaseList() const; // PokupkiLst
    QListWidget* itemList() const; // IzdelieLst
    QPushButton* okButton() const; // kOK
    QLabel* purchaseHeading() const; // Label11
    QWidget* backButton() const; // Back1
    BuyerListPanel* panel() const; // UsrForma1
    QListView* buyerList() const; // the panel's FIOLst
    QAction* action(const QString& objectName) const;

    // --- what the clerk sees
    static QStringList lines(const QListWidget* list);
    // The selected line, -1 when none.
    static int selectedRow(const QListWidget* list);
    // The goods box's entries in order.
    QStringList goods() const;
    // The panel's buyer lines as listed (" 1 Петров Иван Сергеевич").
    QStringList buyerLines() const;
    // The panel's details of the selected buyer: home phone, work phone, file name.
    QStringList buyerDetails() const;
    // The purchase heading: true while it reads "Новая покупка".
    bool newPurchaseShown() const;

    // --- what the clerk does
    static void enter(QWidget* widget);
    // Focuses the box, erases it with Backspace and types the text.
    static void retype(QLineEdit* box, const QString& text);
    void trigger(const QString& actionName) const;
    void save() const { trigger(QStringLiteral("FileSave")); }
    void newBuyer() const { trigger(QStringLiteral("FileNewKlient")); }
    void newPurchase() const { trigger(QStringLiteral("EditNewPokupka")); }
    void clickOk() const;
    // F4, the buyer's line in the panel selected, Enter: opens the card of that index row.
    // False when the panel does not list the row.
    bool openRow(int row) const;
    // openRow for the row holding this file; false when no row holds it.
    bool openCard(const QString& fileName) const;
    // Selects a line of the purchase list and presses Enter on it: shows that purchase.
    void showPurchase(int line) const;
    // Selects a line of a list (the purchase or the item list), the focus in the list.
    static void select(QListWidget* list, int line);
    // Types an item and its serial number and presses Enter in each box, which adds it.
    void addItem(const QString& name, const QString& serialNumber) const;
    // A whole new purchase typed into the panel's boxes as the program would fill them
    // (no key filter): surname, phones, goods, sum.
    void fillPurchase(const QString& surname,
                      const QString& homePhone,
                      const QString& workPhone,
                      const QString& tovar,
                      const QString& summa) const;

private:
    // The window as a QObject; stops the run before start().
    QObject* root() const;

    QTemporaryDir m_dir;
    Shop m_shop;
    std::unique_ptr<MainWindow> m_window;
};

#pragma once

#include "printable_purchase.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class IndexLoader;
class QAction;
class QObject;
class QWidget;

// Where a module's menu item goes. Items of one group stand in the order they were added.
enum class MenuGroup {
    // Файл, below the card items' separator and above "Выход": the receipt, the export, the report.
    FileOutput,
    // Файл, between separators of their own just above "Выход".
    FileSettings,
    // The end of Правка.
    Edit,
    // The end of Справка.
    Help,
};

// What the main window offers the modules that plug into it. A module knows the window
// only through this: never by its header, never by its controls' object names.
class WindowHost
{
public:
    virtual ~WindowHost() = default;

    // The main window: the parent of a module's dialogs and messages, the owner of its actions.
    virtual QWidget* widget() = 0;
    // Puts the action into its group; its shortcut works whichever box has the focus.
    virtual void addMenuAction(MenuGroup group, QAction* action) = 0;
    // Puts a permanent label at the right end of the status bar.
    virtual void addStatusWidget(QWidget* label) = 0;

    // The purchase on the panel a receipt can be made for now, if any.
    virtual std::optional<PrintablePurchase> printablePurchase() const = 0;
    // Calls `changed` whenever printablePurchase() may have changed, while `context` lives.
    virtual QMetaObject::Connection onPrintablePurchaseChanged(QObject* context, std::function<void()> changed) = 0;

    // Opens the card of a buyer row and starts a new purchase for that buyer on the panel,
    // surname and phones filled in, as the window's own item does for the open card.
    virtual void startPurchaseForRow(int row) = 0;

    // The goods catalogue's names (Tovary.ini with what this run added), as the goods box
    // offers them.
    virtual QStringList goodsNames() const = 0;

    // The item selected in the item list while a recorded purchase of the open card is
    // shown on the panel, if any; item is its 0-based place in the purchase.
    struct CardItem
    {
        QString fileName;
        int purchase = -1;
        int item = -1;
    };
    virtual std::optional<CardItem> selectedItem() const { return std::nullopt; }
    // Calls `changed` whenever selectedItem() may have changed, while `context` lives.
    virtual QMetaObject::Connection onSelectedItemChanged(QObject* /*context*/,
                                                          const std::function<void()>& /*changed*/)
    {
        return {};
    }
    // A module appended a record to this card: the open card shows it as its own.
    virtual void cardAppended(const QString& /*fileName*/) { }

    // Asked before a new purchase typed on the panel is recorded, after the window's own
    // checks: false keeps it on the panel, unrecorded.
    virtual void addRecordCheck(const std::function<bool(const Purchase&)>& /*check*/) { }

    // The reading of the cards behind the buyer list and the search.
    virtual IndexLoader& indexLoader() = 0;
    // Returns once a first reading of the cards is in place; the pointer is busy meanwhile.
    // Figures or hits from half-read cards would mislead.
    virtual void waitForFirstReading() = 0;
    // Runs work off the window's thread, the window drawing meanwhile and taking no input,
    // with the busy pointer; returns when it is done. For reading a big card.
    virtual void runBehindWindow(const std::function<void()>& work) { work(); }
};

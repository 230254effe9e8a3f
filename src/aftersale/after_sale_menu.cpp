/*
 * Adds return, exchange and repair actions to the Edit menu and the search window, and shows the
 * selected item's warranty status. An action finds its item in the index, checks that the item's
 * state allows it, asks for the details, appends a record to the buyer's file and then has the
 * host, the search and the status brought up to date. The same object also answers the host's
 * check of a typed purchase, asking before a serial number still with a buyer is sold again. The
 * item is looked up anew for each action, so no state of it is kept in between.
 */
#include "after_sale_menu.h"

#include "after_sale_dialog.h"
#include "after_sale_record.h"
#include "after_sale_texts.h"
#include "card_store.h"
#include "double_sale.h"
#include "file_messages.h"
#include "index_loader.h"
#include "lock_question.h"
#include "purchase_date.h"
#include "search_window.h"
#include "serial_history.h"
#include "services.h"
#include "shop.h"
#include "user_texts.h"
#include "warranty_file.h"
#include "window_host.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>

using AfterSale::Kind;
using AfterSale::SerialState;
using UserTexts::text;

namespace {

QString dayText(const QDate& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// The item an action is for, as the index holds its card.
struct Target
{
    int row = -1;
    QString fileName;
    // All the purchases on the card, not only the chosen one: state.begun is an index into this
    // list.
    std::vector<Purchase> purchases;
    int purchase = -1;
    QString item;
    QString serial;
    SerialState state;
};

// Gives nothing when a position is out of range or the item has no serial number, since a record
// is tied to its item by that number. Names and serial numbers alternate in `items`: item 2 has
// its name at 4 and its serial number at 5, so the list must hold at least 6 strings. The state is
// worked out from the whole card.
std::optional<Target> targetOf(const Shop& shop, int row, int purchase, int item)
{
    // The row must be checked before it is used to fetch the buyer; a negative row from a failed
    // lookup ends here too.
    if (row < 0 || row >= shop.buyerCount() || purchase < 0 || item < 0)
        return std::nullopt;
    Target t;
    t.row = row;
    t.fileName = shop.buyers.row(row).fileName;
    t.purchases = AfterSale::cardPurchases(shop.search, row);
    if (purchase >= static_cast<int>(t.purchases.size()))
        return std::nullopt;
    const Purchase& p = t.purchases[static_cast<size_t>(purchase)];
    const qsizetype name = 2 * static_cast<qsizetype>(item);
    if (name + 1 >= p.items.size() || p.items[name + 1].trimmed().isEmpty())
        return std::nullopt;
    t.purchase = purchase;
    t.item = p.items[name];
    t.serial = p.items[name + 1];
    t.state = AfterSale::stateOf(t.purchases, t.serial, purchase);
    return t;
}

// One action as it is offered in both windows; the search window's copy gets "Found" added to its
// object name.
struct Kinds
{
    Kind kind;
    const char16_t* menu;
    const char* objectName;
    QKeySequence key;
};

const Kinds kKinds[] = {
    {Kind::Return, AfterSaleTexts::kReturnMenu, "EditReturn", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)},
    {Kind::Exchange, AfterSaleTexts::kExchangeMenu, "EditExchange", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
    {Kind::RepairIn, AfterSaleTexts::kRepairInMenu, "EditRepairIn", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)},
    {Kind::RepairOut, AfterSaleTexts::kRepairOutMenu, "EditRepairOut", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B)},
};

// A child of the main window, so it lives as long as the actions that call it.
class AfterSaleActions : public QObject
{
public:
    AfterSaleActions(WindowHost& host, Shop& shop, const Services& services, SearchWindow* search)
        : QObject(host.widget())
        , m_host(host)
        , m_shop(shop)
        , m_services(services)
        , m_search(search)
    {
    }

    // From the search window when `fromSearch`, else from the card.
    void act(Kind kind, bool fromSearch)
    {
        // Messages and the dialog open over the window the action was called from.
        QWidget* parent = fromSearch && m_search ? static_cast<QWidget*>(m_search) : m_host.widget();
        // Comes before the lookups, because the item is found through the index.
        m_host.waitForFirstReading();
        std::optional<Target> t;
        if (fromSearch && m_search) {
            if (const std::optional<SearchIndex::Hit> hit = m_search->currentHit())
                t = targetOf(m_shop, hit->row, hit->purchase, hit->item);
        } else if (const std::optional<WindowHost::CardItem> at = m_host.selectedItem()) {
            // The card knows its file name and not its row, while a search hit brings the row with
            // it.
            t = targetOf(m_shop, m_shop.buyers.findFile(at->fileName), at->purchase, at->item);
        }
        if (!t)
            return m_services.messages.error(parent, text(AfterSaleTexts::kNoItem));
        // Checked before the dialog opens, so the clerk does not fill in a form that would be
        // refused.
        if (!allowed(kind, *t, parent))
            return;

        AfterSaleDialog dialog(kind, about(*t), m_services.clock.today(), startingValue(kind, *t), parent);
        if (dialog.exec() != QDialog::Accepted)
            return;
        AfterSale::Record r;
        r.kind = kind;
        const QDate at = dialog.date();
        r.day = QString::number(at.day());
        // Months are stored from zero while QDate counts from one: 15.06.2025 becomes day "15",
        // month 5, year "2025".
        r.month = at.month() - 1;
        r.year = QString::number(at.year());
        r.item = t->item;
        r.serial = t->serial;
        switch (kind) {
        case Kind::Return:
            r.refund = AfterSale::storedRefund(dialog.value());
            if (r.refund.isEmpty())
                return m_services.messages.error(parent, text(AfterSaleTexts::kNoRefund));
            break;
        case Kind::Exchange:
            // The replacement is recorded under the same item name; only its serial number is
            // asked for.
            r.newItem = t->item;
            r.newSerial = dialog.value().trimmed();
            if (r.newSerial.isEmpty())
                return m_services.messages.error(parent, text(AfterSaleTexts::kNoNewSerial));
            // The new item's number may itself be with a buyer, so it gets the same question as a
            // number being sold.
            if (!confirmOutstanding(r.newSerial, parent))
                return;
            break;
        case Kind::RepairIn:
            // May be blank: unlike the refund and the new serial number, a missing fault does not
            // stop the record.
            r.fault = dialog.value().trimmed();
            break;
        case Kind::RepairOut:
            break;
        }
        // No append has been tried before this point, so each earlier return leaves the card
        // without a new record.
        StoreOutcome out = m_shop.cardStore().append(t->fileName, AfterSale::write(r));
        // Another till's lock that only the clerk can judge: asked once, and on Yes tried again.
        switch (LockQuestion::ask(parent, m_services.messages, m_shop.cardStore(), out)) {
        case LockQuestion::Answer::Broken:
            // The same record goes out again. If this fails too, the failure is reported below and
            // the question is not repeated.
            out = m_shop.cardStore().append(t->fileName, AfterSale::write(r));
            break;
        case LockQuestion::Answer::Declined:
            return;
        case LockQuestion::Answer::NotAsked:
            break;
        }
        if (!out.ok())
            return m_services.messages.error(parent, FileMessages::storeFailed(out));
        m_host.cardAppended(t->fileName);
        if (m_search && m_search->isVisible())
            m_search->refresh();
        showSelectedStatus();
    }

    // A serial number that is with a buyer now is sold again only when the clerk says so;
    // so is one typed twice in the same purchase.
    bool confirmSale(const Purchase& typed) const
    {
        // Holds the numbers trimmed and case-folded, so "SN12" and "sn12 " count as the same one.
        QStringList seen;
        // Serial numbers stand at the odd places 1, 3, 5, each after its item's name.
        for (qsizetype k = 1; k < typed.items.size(); k += 2) {
            const QString serial = typed.items[k].trimmed();
            if (serial.isEmpty())
                continue;
            const QString key = serial.toCaseFolded();
            if (seen.contains(key)) {
                if (!m_services.messages.ask(m_host.widget(), text(AfterSaleTexts::kTwiceQuestion).arg(serial)))
                    return false;
                // The question about an outstanding sale was already put when this number first
                // came up.
                continue;
            }
            seen.append(key);
            if (!confirmOutstanding(serial, m_host.widget()))
                return false;
        }
        return true;
    }

    // True without asking when no outstanding sale is found; otherwise the clerk's answer decides.
    bool confirmOutstanding(const QString& serial, QWidget* parent) const
    {
        const std::optional<AfterSale::OutstandingSale> out =
            AfterSale::outstandingSale(m_shop.search, m_shop.buyers, serial);
        return !out || m_services.messages.ask(parent, AfterSale::soldQuestion(*out));
    }

    // The status of the item selected on the card, from the index, in the status bar.
    void showStatusIn(QLabel* label) { m_status = label; }
    // The status stays empty when nothing is selected or the card is not in the index, and an
    // empty status hides the label. The warranty terms and today's date are asked for on each call
    // and not kept here.
    void showSelectedStatus() const
    {
        if (!m_status)
            return;
        Warranty::ItemStatus status;
        if (const std::optional<WindowHost::CardItem> at = m_host.selectedItem()) {
            const int row = m_shop.buyers.findFile(at->fileName);
            if (row >= 0) {
                status = AfterSale::cardItemStatus(m_shop.search, row, at->purchase, at->item,
                                                   WarrantyFile::load(m_shop.appDir), m_services.clock.today());
            }
        }
        m_status->setText(status.text.isEmpty() ? QString() : text(AfterSaleTexts::kItemStatus) + status.text);
        m_status->setToolTip(status.full);
        m_status->setVisible(!status.text.isEmpty());
    }

private:
    bool allowed(Kind kind, const Target& t, QWidget* parent) const
    {
        using State = SerialState::State;
        // Returns false so that a caller can refuse and return in one statement. The serial number
        // fills the first placeholder and a valid day the next, so a day is passed only with
        // messages that have room for it.
        const auto refuse = [&](const char16_t* message, const QDate& at = QDate()) {
            const QString said = text(message).arg(t.serial);
            m_services.messages.error(parent, at.isValid() ? said.arg(dayText(at)) : said);
            return false;
        };
        const bool gone = t.state.state == State::Returned || t.state.state == State::Exchanged;
        // Back once already: a second return is the clerk's to decide, on the facts.
        if (kind == Kind::Return && gone)
            return m_services.messages.ask(
                parent, AfterSale::returnedQuestion(t.serial, t.state, AfterSale::toWhom(m_shop.buyers, t.row)));
        // A return of such an item has been dealt with above, so these two refusals meet only
        // exchanges and repairs.
        if (t.state.state == State::Returned)
            return refuse(AfterSaleTexts::kWasReturned, t.state.at);
        if (t.state.state == State::Exchanged)
            return refuse(AfterSaleTexts::kWasExchanged, t.state.at);
        if (kind == Kind::RepairOut && t.state.state != State::InRepair)
            return refuse(AfterSaleTexts::kNotInRepair);
        // Return is not listed: an item in repair may still be returned.
        if ((kind == Kind::RepairIn || kind == Kind::Exchange) && t.state.state == State::InRepair)
            return refuse(AfterSaleTexts::kAlreadyInRepair, t.state.at);
        return true;
    }

    static QString about(const Target& t)
    {
        // If the purchase that `begun` points to reads as an after-sale record, the buyer was
        // given the item and did not buy it, and the wording follows.
        const bool given = t.state.begun >= 0 && AfterSale::read(t.purchases[static_cast<size_t>(t.state.begun)]);
        return text(given ? AfterSaleTexts::kItemGiven : AfterSaleTexts::kItemSold)
            .arg(t.item, t.serial, t.state.since.isValid() ? dayText(t.state.since) : QString());
    }

    // A sale of one item is refunded whole unless the clerk says otherwise.
    static QString startingValue(Kind kind, const Target& t)
    {
        if (kind != Kind::Return || t.state.begun < 0)
            return QString();
        const Purchase& sale = t.purchases[static_cast<size_t>(t.state.begun)];
        // Two strings are one name and one serial number, so the sum belongs to that item alone.
        // With two items the list has four strings and the sum covers both, so the box starts
        // empty.
        return !AfterSale::read(sale) && sale.items.size() == 2 ? sale.sum : QString();
    }

    WindowHost& m_host;
    Shop& m_shop;
    Services m_services;
    // May be null, when there is no search window; it is tested before each use.
    SearchWindow* m_search;
    // Null until showStatusIn is called; showSelectedStatus does nothing before that.
    QLabel* m_status = nullptr;
};

} // namespace

// Meant to be called once for a host, since each call makes another set of actions and another
// label. `search` may be null, and then only the card's actions are made.
void installAfterSale(WindowHost& host, Shop& shop, const Services& services, SearchWindow* search)
{
    // The services are kept as they are now: what they refer to lives as long as the program.
    auto* actions = new AfterSaleActions(host, shop, services, search);
    auto* status = new QLabel(host.widget());
    status->setObjectName(QStringLiteral("ItemWarranty"));
    status->hide();
    host.addStatusWidget(status);
    actions->showStatusIn(status);
    host.onSelectedItemChanged(status, [actions] { actions->showSelectedStatus(); });
    // A card selected before the index was loaded may have had no row yet, so its status is worked
    // out again. With the label as context, the connection ends when the label is destroyed.
    QObject::connect(&host.indexLoader(), &IndexLoader::loaded, status, [actions] { actions->showSelectedStatus(); });
    // The check passes on the clerk's answer: false when a question about a serial number was
    // declined.
    host.addRecordCheck([actions](const Purchase& typed) { return actions->confirmSale(typed); });
    for (const Kinds& k : kKinds) {
        auto* onCard = new QAction(text(k.menu), host.widget());
        onCard->setObjectName(QString::fromLatin1(k.objectName));
        onCard->setShortcut(k.key);
        host.addMenuAction(MenuGroup::Edit, onCard);
        QObject::connect(onCard, &QAction::triggered, host.widget(),
                         [actions, kind = k.kind] { actions->act(kind, false); });
        if (!search)
            continue;
        // Owned by the search window, while the object it calls belongs to the main window.
        auto* onFound = new QAction(text(k.menu), search);
        onFound->setObjectName(QString::fromLatin1(k.objectName) + QStringLiteral("Found"));
        onFound->setShortcut(k.key);
        search->addRowAction(onFound);
        QObject::connect(onFound, &QAction::triggered, search, [actions, kind = k.kind] { actions->act(kind, true); });
    }
}

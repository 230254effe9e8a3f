/*
 * Fetches the purchase the window offers for printing and opens its card from the store into the
 * same result, telling the clerk when the card cannot be opened.
 */
#include "printable_card.h"

#include "file_messages.h"
#include "services.h"
#include "shop.h"
#include "window_host.h"

namespace {
constexpr qint64 kReadBehindWindow = qint64(1) << 20;
} // namespace

std::optional<PrintableCard> openPrintableCard(WindowHost& host, Shop& shop, const Services& services)
{
    std::optional<PrintablePurchase> p = host.printablePurchase();
    if (!p)
        return std::nullopt;
    PrintableCard printable {std::move(*p), {}};
    CardStore& store = shop.cardStore();
    StoreOutcome read;
    // Fills read and printable.card by reference; read is checked right after, so runBehindWindow
    // has to finish this before it returns.
    const auto open = [&] { read = store.open(printable.purchase.fileName, printable.card); };
    // Reading and decoding a card this big takes the window's thread longer than a key may wait.
    if (store.sizeOf(printable.purchase.fileName) >= kReadBehindWindow)
        host.runBehindWindow(open);
    else
        open();
    if (!read.ok()) {
        services.messages.error(host.widget(), FileMessages::openFailed(printable.purchase.fileName, read.fileError()));
        return std::nullopt;
    }
    return printable;
}

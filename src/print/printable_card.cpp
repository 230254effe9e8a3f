#include "printable_card.h"

#include "file_messages.h"
#include "services.h"
#include "shop.h"
#include "window_host.h"

std::optional<PrintableCard> openPrintableCard(WindowHost& host, Shop& shop, const Services& services)
{
    std::optional<PrintablePurchase> p = host.printablePurchase();
    if (!p)
        return std::nullopt;
    PrintableCard printable {std::move(*p), {}};
    const StoreOutcome read = shop.cardStore().open(printable.purchase.fileName, printable.card);
    if (!read.ok()) {
        services.messages.error(host.widget(), FileMessages::openFailed(printable.purchase.fileName, read.fileError()));
        return std::nullopt;
    }
    return printable;
}

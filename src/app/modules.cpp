#include "modules.h"

#include "export_menu.h"
#include "receipt_menu.h"
#include "settings_menu.h"
#include "shop.h"
#include "shop_purchases.h"
#include "warranty_card_menu.h"
#include "warranty_menu.h"

#ifdef TALLYROLL_HAS_REPORT
#include "report_menu.h"
#endif

void installModules(WindowHost& host, Shop& shop, AppSettings& settings, const Services& services)
{
    installReceiptPrinting(host, shop, settings, services);
    installWarrantyCardPrinting(host, shop, settings, services);
    // The export and the report read the shop's purchases from the index the buyer list reads.
    const PurchaseSource purchases = shopPurchases(shop, host);
    ExportMenu::install(host, services, {.buyers = shop.buyers, .purchases = purchases, .reading = shopReading(host)});
#ifdef TALLYROLL_HAS_REPORT
    ReportMenu::install(host, services, {purchases});
#endif
    installSettingsMenu(host, settings, services);
    installWarrantyTerms(host, services);
}

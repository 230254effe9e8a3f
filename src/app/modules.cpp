/*
 * Runs the installers of the window's add-ons one after another, giving each the host and the
 * services and, where used, the shop and the settings. The order of the calls sets the order of
 * the menu items, so a new installer belongs where its item should stand.
 */
#include "modules.h"

#include "export_menu.h"
#include "receipt_journal_menu.h"
#include "receipt_menu.h"
#include "report_menu.h"
#include "settings_menu.h"
#include "shop.h"
#include "shop_purchases.h"
#include "warranty_card_menu.h"
#include "warranty_menu.h"

void installModules(WindowHost& host, Shop& shop, AppSettings& settings, const Services& services)
{
    installReceiptPrinting(host, shop, settings, services);
    installReceiptJournal(host, shop, services);
    installWarrantyCardPrinting(host, shop, settings, services);
    // The export and the report read the shop's purchases from the index the buyer list reads.
    const PurchaseSource purchases = shopPurchases(shop, host);
    ExportMenu::install(host, services, {.buyers = shop.buyers, .purchases = purchases, .reading = shopReading(host)});
    ReportMenu::install(host, services, {purchases});
    installSettingsMenu(host, settings, services);
    installWarrantyTerms(host, services);
}

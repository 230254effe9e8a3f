#pragma once

#include "settings_texts.h"

#include <QString>

// The paper the receipt is laid out for.
enum class ReceiptPaper {
    A4,
    A5,
    Roll80, // an 80 mm till roll
};

// What the shop sets once: its details for the receipt, the receipt paper and the window
// scale. A default-made object holds the defaults of a missing file.
struct AppSettings
{
    QString shopName;
    QString address;
    QString inn;
    QString phone;
    ReceiptPaper paper = ReceiptPaper::A4;
    int scalePercent = 100; // one of kScales
    // The conditions on the гарантийный талон, a paragraph a line.
    QString warrantyConditions = QString::fromUtf16(SettingsTexts::kDefaultWarrantyConditions);
    // The card folder as the shop typed it ("\\server\shop\Baza", "Z:\Baza"); empty: Baza
    // in the data folder. Read once at start.
    QString cardFolder {};
    // Printed on the receipt as its seller; empty: no such line.
    QString seller {};

    bool operator==(const AppSettings&) const = default;
};

// The longest text of each kind the settings hold: a longer one, from a hand-edited file,
// would take the receipt's layout minutes and many pages.
inline constexpr qsizetype kLongestShopText = 200;
inline constexpr qsizetype kLongestConditions = 4000;

inline constexpr int kScales[] = {100, 125, 150, 200};

inline bool isKnownScale(int percent)
{
    for (const int s : kScales)
        if (s == percent)
            return true;
    return false;
}

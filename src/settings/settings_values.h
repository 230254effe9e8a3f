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
    // Printed on the receipt as its seller; empty: no such line.
    QString seller {};

    bool operator==(const AppSettings&) const = default;
};

inline constexpr int kScales[] = {100, 125, 150, 200};

inline bool isKnownScale(int percent)
{
    for (const int s : kScales)
        if (s == percent)
            return true;
    return false;
}

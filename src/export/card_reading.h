#pragma once

#include "card_scan.h"

#include <QDateTime>
#include <functional>
#include <vector>

// The reading of the cards an export's purchases come from, told in its closing message:
// when the cards were read, and whose purchases could not be read.
struct CardReading
{
    QDateTime readAt; // invalid: not known
    std::vector<CardScan::SkippedCard> skipped;
};

// Asked once the purchases have been visited.
using CardReadingNote = std::function<CardReading()>;

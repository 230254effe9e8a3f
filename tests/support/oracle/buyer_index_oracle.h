#pragma once

#include <QString>
#include <chrono>

class BuyerIndex;

// The buyer index read as it once was, from the first five lines of each card file alone,
// so that the one pass over whole cards has something independent to agree with.
namespace BuyerIndexOracle {

// How long reading the folder and building the view took.
struct Timing
{
    std::chrono::nanoseconds rows {};
    std::chrono::nanoseconds view {};
};

// Rebuilds from the *.dat files of bazaDir (".DAT" too), rows in listing order. Returns
// false when no card file was found: the index is then empty.
bool rebuild(BuyerIndex& index, const QString& bazaDir, Timing* timing = nullptr);

// "Иванов Иван Иванович| 7": the text the alphabetical view is sorted by at a position.
QString alfEntry(const BuyerIndex& index, int position);

} // namespace BuyerIndexOracle

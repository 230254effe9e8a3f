#include "card_format.h"
#include "cp1251.h"
#include "line_scanner.h"

#include <algorithm>
#include <array>

namespace CardFile {

IndexFields decodeIndexFields(QByteArrayView head)
{
    // Whole lines, as opening a card reads them: a comma, a quote or a leading blank
    // belongs to the text, so the index never shifts a buyer's fields. A line too long to
    // show is cut where opening cuts it.
    std::array<QString, 5> lines;
    LineScanner scanner(head);
    for (QString& line : lines) {
        if (!scanner.next())
            break;
        line = Cp1251::decode(head.sliced(scanner.start(), std::min(scanner.length(), kLongestLine)));
    }
    return IndexFields {lines[0], lines[1], lines[2], lines[3], lines[4]};
}

} // namespace CardFile

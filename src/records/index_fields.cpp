#include "card_file.h"
#include "cp1251.h"

#include <array>

namespace CardFile {

IndexFields decodeIndexFields(QByteArrayView head)
{
    // Whole lines, as opening a card reads them: a comma, a quote or a leading blank
    // belongs to the text, so the index never shifts a buyer's fields.
    std::array<QString, 5> lines;
    const char* p = head.data();
    const qsizetype n = head.size();
    qsizetype pos = 0;
    for (QString& line : lines) {
        if (pos >= n)
            break;
        qsizetype end = pos;
        while (end < n && p[end] != '\r' && p[end] != '\n')
            ++end;
        line = Cp1251::decode(head.sliced(pos, end - pos));
        pos = end;
        if (pos < n && p[pos++] == '\r' && pos < n && p[pos] == '\n')
            ++pos;
    }
    return IndexFields {lines[0], lines[1], lines[2], lines[3], lines[4]};
}

} // namespace CardFile

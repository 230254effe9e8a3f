#pragma once

#include <QString>

namespace UserTexts {

// A text of a module's texts header, written in UTF-16 in the source.
inline QString text(const char16_t* s)
{
    return QString::fromUtf16(s);
}

} // namespace UserTexts

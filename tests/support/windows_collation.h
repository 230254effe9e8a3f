#pragma once

#include <QTest>

// The buyer list sorts and finds names by the system's collation. Windows' own puts Latin
// before Cyrillic, and gives U+FFFF, which bounds the names starting with what was typed,
// no weight at all, so typing finds nobody there. Those tests wait for the program's own
// sort key.
#ifdef Q_OS_WIN
#define SKIP_ON_WINDOWS_COLLATION()                                                                                    \
    QSKIP("Windows' collation: Latin before Cyrillic, no weight for U+FFFF (the program's own sort key is to come)")
#else
#define SKIP_ON_WINDOWS_COLLATION()                                                                                    \
    do {                                                                                                               \
    } while (false)
#endif

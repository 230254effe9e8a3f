/*
 * Asks Windows for the program's path with a buffer that doubles until the name fits.
 */
#include "program_path.h"

#include <QDir>
#include <string>
#include <windows.h>

namespace Platform {

QString executablePath()
{
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0)
            return {};
        // A result that fills the buffer was cut short: 260 of 260 leads to 520.
        if (n < buf.size())
            return QDir::fromNativeSeparators(QString::fromWCharArray(buf.data(), static_cast<qsizetype>(n)));
        if (buf.size() >= 32768)
            return {};
        buf.resize(buf.size() * 2);
    }
}

} // namespace Platform

#include "process_identity.h"

#include <QString>
#include <windows.h>

namespace Platform {

qint64 currentProcessId()
{
    return static_cast<qint64>(::GetCurrentProcessId());
}

bool processGone(qint64 pid)
{
    const HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!h)
        return ::GetLastError() == ERROR_INVALID_PARAMETER;
    // A process that has ended but whose handle someone keeps is still listed.
    DWORD code = 0;
    const bool ended = ::GetExitCodeProcess(h, &code) && code != STILL_ACTIVE;
    ::CloseHandle(h);
    return ended;
}

// The creation time, in 100 ns steps since 1601: unlike a count after boot, it never
// comes back for another process, even after a restart.
qint64 processStartTicks(qint64 pid)
{
    const HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!h)
        return 0;
    FILETIME created, exited, kernel, user;
    DWORD code = 0;
    // An ended process stays listed while anyone holds its handle; it has no start then,
    // as on Linux, where its entry is gone.
    const bool ok = ::GetProcessTimes(h, &created, &exited, &kernel, &user) && ::GetExitCodeProcess(h, &code) &&
        code == STILL_ACTIVE;
    ::CloseHandle(h);
    if (!ok)
        return 0;
    return static_cast<qint64>((static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime);
}

// Windows tells the boot only as a time worked out from the clock and the time since
// boot, which moves when the clock is set: a boot id that changed would declare a live
// owner dead. The creation time above already tells one boot's processes from another's.
QByteArray bootId()
{
    return {};
}

// The installation's random id, made when Windows was set up.
QByteArray machineId()
{
    wchar_t buf[64] = {};
    DWORD size = sizeof buf;
    const LSTATUS got = ::RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid",
                                       RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, buf, &size);
    if (got != ERROR_SUCCESS)
        return {};
    return QString::fromWCharArray(buf).toLatin1();
}

QByteArray hostName()
{
    wchar_t buf[256] = {};
    DWORD size = DWORD(std::size(buf));
    if (!::GetComputerNameExW(ComputerNameDnsHostname, buf, &size))
        return {};
    return QString::fromWCharArray(buf, static_cast<qsizetype>(size)).toUtf8();
}

} // namespace Platform

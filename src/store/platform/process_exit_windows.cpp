#include "process_exit.h"

#include <cstdio>
#include <windows.h>

namespace Platform {

void leaveNow(int code)
{
    std::fflush(nullptr);
    // Unlike ExitProcess, no DLL is told to tear down its globals first.
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
    ::ExitProcess(static_cast<UINT>(code));
}

} // namespace Platform

# Windows x86_64 through Debian's MinGW-w64 cross compiler, posix threads variant
# (std::thread and std::mutex need it; the win32 variant has neither).
#
# Qt for it is built by scripts/windows-qt.sh, which prints its folder; hand that
# folder over as -DTALLYROLL_QT_PREFIX=... or in the environment variable of the
# same name. Qt's own build leaves it unset. libxlsxwriter comes the same way from
# scripts/windows-xlsxwriter.sh as TALLYROLL_XLSXWRITER_PREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TALLYROLL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TALLYROLL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALLYROLL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TALLYROLL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TALLYROLL_MINGW_TRIPLE})

if(NOT TALLYROLL_QT_PREFIX AND DEFINED ENV{TALLYROLL_QT_PREFIX})
    set(TALLYROLL_QT_PREFIX "$ENV{TALLYROLL_QT_PREFIX}")
endif()
if(NOT TALLYROLL_XLSXWRITER_PREFIX AND DEFINED ENV{TALLYROLL_XLSXWRITER_PREFIX})
    set(TALLYROLL_XLSXWRITER_PREFIX "$ENV{TALLYROLL_XLSXWRITER_PREFIX}")
endif()
foreach(prefix IN ITEMS "${TALLYROLL_QT_PREFIX}" "${TALLYROLL_XLSXWRITER_PREFIX}")
    if(prefix)
        list(APPEND CMAKE_FIND_ROOT_PATH "${prefix}")
        list(APPEND CMAKE_PREFIX_PATH "${prefix}")
    endif()
endforeach()

# moc, rcc and uic run on this machine: they come from Debian's own Qt of the same version.
if(NOT DEFINED QT_HOST_PATH)
    set(QT_HOST_PATH /usr)
endif()
if(NOT DEFINED QT_HOST_PATH_CMAKE_DIR)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()

# Programs are this machine's; headers, libraries and packages only the target's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# try_compile projects read this file again without the command line's variables.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TALLYROLL_QT_PREFIX TALLYROLL_XLSXWRITER_PREFIX)

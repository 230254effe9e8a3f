# ccache in front of the compiler: the one given as CMAKE_CXX_COMPILER_LAUNCHER, or else the
# installed one. The test programs' precompiled header is cached only with this sloppiness,
# and ccache 4.7 takes it from its configuration or the environment alone.
option(TALLYROLL_CCACHE "Compile through ccache when it is installed" ON)
set(tallyroll_launcher "${CMAKE_CXX_COMPILER_LAUNCHER}")
if(NOT tallyroll_launcher AND TALLYROLL_CCACHE)
    find_program(TALLYROLL_CCACHE_PROGRAM ccache)
    if(TALLYROLL_CCACHE_PROGRAM)
        set(tallyroll_launcher "${TALLYROLL_CCACHE_PROGRAM}")
    endif()
endif()
list(LENGTH tallyroll_launcher tallyroll_launcher_length)
if(tallyroll_launcher_length EQUAL 1)
    cmake_path(GET tallyroll_launcher FILENAME tallyroll_launcher_name)
    if(tallyroll_launcher_name STREQUAL "ccache")
        set(CMAKE_CXX_COMPILER_LAUNCHER
            "${CMAKE_COMMAND}" -E env CCACHE_SLOPPINESS=pch_defines,time_macros "${tallyroll_launcher}")
    endif()
endif()

# Settings every target of the project shares.
add_library(tallyroll_common INTERFACE)
target_compile_options(tallyroll_common INTERFACE
    -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
if(TALLYROLL_WERROR)
    target_compile_options(tallyroll_common INTERFACE -Werror)
endif()
target_compile_definitions(tallyroll_common INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CONTEXTLESS_CONNECT QT_USE_QSTRINGBUILDER)

if(TALLYROLL_SANITIZE)
    target_compile_options(tallyroll_common INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(tallyroll_common INTERFACE -fsanitize=address,undefined)
endif()

# Adds a QtTest executable and registers it with CTest on the offscreen platform.
# LINUX: the test's fixtures need Linux (fork, mkfifo, sshfs, mounts, folders made
# read-only by their mode); it carries the label "linux" and is not built for Windows.
function(tallyroll_add_test name)
    cmake_parse_arguments(T "LINUX" "" "SOURCES;LIBS" ${ARGN})
    if(T_LINUX AND WIN32)
        return()
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} tallyroll_common Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TALLYROLL_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
        TIMEOUT 300)
    if(T_LINUX)
        set_tests_properties(${name} PROPERTIES LABELS linux)
    endif()
    if(CMAKE_CROSSCOMPILING_EMULATOR AND TALLYROLL_WINE_DLLS)
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "TALLYROLL_WINE_DLLS=${TALLYROLL_WINE_DLLS}")
    endif()
endfunction()

# Under wine the test programs find their DLLs through WINEPATH: Qt's own and the MinGW
# runtime's (libstdc++, libgcc_s, libwinpthread).
if(WIN32 AND CMAKE_CROSSCOMPILING AND NOT DEFINED TALLYROLL_WINE_DLLS)
    set(TALLYROLL_WINE_DLLS "")
    if(TALLYROLL_QT_PREFIX)
        list(APPEND TALLYROLL_WINE_DLLS "${TALLYROLL_QT_PREFIX}/bin")
    endif()
    foreach(dll libstdc++-6.dll libwinpthread-1.dll)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
            OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(IS_ABSOLUTE "${found}" AND EXISTS "${found}")
            get_filename_component(found_dir "${found}" DIRECTORY)
            list(APPEND TALLYROLL_WINE_DLLS "${found_dir}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES TALLYROLL_WINE_DLLS)
    # A test's ENVIRONMENT is a CMake list: the folders go in joined by colons.
    list(JOIN TALLYROLL_WINE_DLLS ":" TALLYROLL_WINE_DLLS)
endif()

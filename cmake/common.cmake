# Settings every target of the project shares.
add_library(tallyroll_common INTERFACE)
target_compile_options(tallyroll_common INTERFACE
    -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
if(TALLYROLL_WERROR)
    target_compile_options(tallyroll_common INTERFACE -Werror)
endif()
target_compile_definitions(tallyroll_common INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CONTEXTLESS_CONNECT QT_USE_QSTRINGBUILDER)

if(TALLYROLL_SANITIZE AND TALLYROLL_TSAN)
    message(FATAL_ERROR "TALLYROLL_SANITIZE and TALLYROLL_TSAN cannot be combined")
endif()
if(TALLYROLL_SANITIZE)
    target_compile_options(tallyroll_common INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(tallyroll_common INTERFACE -fsanitize=address,undefined)
endif()
if(TALLYROLL_TSAN)
    target_compile_options(tallyroll_common INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(tallyroll_common INTERFACE -fsanitize=thread)
endif()

# The Qt headers every test program reads, compiled once and shared by all of them. A test
# program reusing them must be built with the same flags and the same definitions of every
# macro they read, so the header target is an executable built like a test; GCC's
# -Winvalid-pch (an error under -Werror) says so if one ever differs. QtTest stays out, as
# Qt defines QT_TESTCASE_BUILDDIR and QT_TESTCASE_SOURCEDIR, which its headers read, as
# each test's own folders.
if(TALLYROLL_TESTS AND TALLYROLL_TEST_PCH)
    add_executable(tallyroll_test_pch "${CMAKE_CURRENT_LIST_DIR}/test_pch_main.cpp")
    target_link_libraries(tallyroll_test_pch PRIVATE tallyroll_common Qt6::Widgets)
    target_precompile_headers(tallyroll_test_pch PRIVATE <QtCore> <QtGui> <QtWidgets>)
    set_target_properties(tallyroll_test_pch PROPERTIES AUTOMOC OFF AUTORCC OFF)
endif()

# Adds a QtTest executable and registers it with CTest on the offscreen platform.
# LINUX: the test's fixtures need Linux (fork, mkfifo, sshfs, mounts, folders made
# read-only by their mode); it carries the label "linux" and is not built for Windows.
# Its labels are LABELS and those the folder sets in TALLYROLL_TEST_LABELS; each label L
# also gets a build target tallyroll_tests_L that builds its tests alone.
function(tallyroll_add_test name)
    cmake_parse_arguments(T "LINUX" "" "SOURCES;LIBS;LABELS" ${ARGN})
    if(T_LINUX AND WIN32)
        return()
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} tallyroll_common Qt6::Test Qt6::Widgets)
    if(TARGET tallyroll_test_pch)
        target_precompile_headers(${name} REUSE_FROM tallyroll_test_pch)
        # Mostly empty for a test, whose moc output its own source includes: loading the
        # headers would cost more than they save.
        set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp"
            PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TALLYROLL_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
        TIMEOUT 300)
    set(labels ${TALLYROLL_TEST_LABELS} ${T_LABELS})
    if(T_LINUX)
        list(APPEND labels linux)
    endif()
    if(labels)
        set_property(TEST ${name} APPEND PROPERTY LABELS ${labels})
    endif()
    foreach(label IN LISTS labels)
        if(NOT TARGET tallyroll_tests_${label})
            add_custom_target(tallyroll_tests_${label})
        endif()
        add_dependencies(tallyroll_tests_${label} ${name})
    endforeach()
    if(CMAKE_CROSSCOMPILING_EMULATOR AND TALLYROLL_WINE_DLLS)
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "TALLYROLL_WINE_DLLS=${TALLYROLL_WINE_DLLS}")
    endif()
endfunction()

# Under wine the test programs find their DLLs through WINEPATH: Qt's own, libxlsxwriter's
# and the MinGW runtime's (libstdc++, libgcc_s, libwinpthread).
if(WIN32 AND CMAKE_CROSSCOMPILING AND NOT DEFINED TALLYROLL_WINE_DLLS)
    set(TALLYROLL_WINE_DLLS "")
    if(TALLYROLL_QT_PREFIX)
        list(APPEND TALLYROLL_WINE_DLLS "${TALLYROLL_QT_PREFIX}/bin")
    endif()
    if(TALLYROLL_XLSXWRITER_PREFIX)
        list(APPEND TALLYROLL_WINE_DLLS "${TALLYROLL_XLSXWRITER_PREFIX}/bin")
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

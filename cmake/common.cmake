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
function(tallyroll_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} tallyroll_common Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TALLYROLL_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
        TIMEOUT 300)
endfunction()

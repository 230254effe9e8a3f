# Fails when a source file under SRC, outside SRC/store/platform, includes a system
# header of the operating system or reads /proc: every system call goes through the
# platform library, so that a second system needs a second half of that library alone.
# Run as: cmake -DSRC=<folder> -P check_platform_seam.cmake
if(NOT IS_DIRECTORY "${SRC}")
    message(FATAL_ERROR "SRC is not a folder: ${SRC}")
endif()

file(GLOB_RECURSE sources RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.hpp" "${SRC}/*.cpp" "${SRC}/*.cc")
list(LENGTH sources count)
if(count EQUAL 0)
    message(FATAL_ERROR "No sources found under ${SRC}")
endif()

set(system_include "#[ \t]*include[ \t]*[<\"](unistd\\.h|fcntl\\.h|dirent\\.h|malloc\\.h|strings\\.h|sys/[^>\"\n]*)[>\"]")
set(breaches "")
foreach(source IN LISTS sources)
    if(source MATCHES "^store/platform/")
        continue()
    endif()
    # Read whole and searched as one string: source lines hold brackets and semicolons,
    # which a CMake list of lines would take apart.
    file(READ "${SRC}/${source}" text)
    string(REGEX MATCHALL "${system_include}" includes "${text}")
    foreach(found IN LISTS includes)
        string(APPEND breaches "\n  ${source}: ${found}")
    endforeach()
    string(FIND "${text}" "/proc" proc)
    if(NOT proc EQUAL -1)
        string(APPEND breaches "\n  ${source}: reads /proc")
    endif()
endforeach()

if(breaches)
    message(FATAL_ERROR "System headers or /proc outside src/store/platform:${breaches}")
endif()
message(STATUS "${count} sources, none calls the system past src/store/platform")

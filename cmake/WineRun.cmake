# Built for Windows on another system, the tools that run at build time and
# the tests start under Wine through <build>/wine-run.sh, which puts the
# Qt and MinGW runtime DLLs on Wine's search path and keeps a Wine prefix of
# the build folder's own.
find_program(VENDARO_WINE NAMES wine wine64 REQUIRED)

get_target_property(_vendaro_qtcore Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT _vendaro_qtcore)
    get_target_property(_vendaro_qtcore Qt6::Core LOCATION)
endif()
get_filename_component(_vendaro_qt_bin "${_vendaro_qtcore}" DIRECTORY)

set(_vendaro_dll_dirs "${_vendaro_qt_bin}")
foreach(dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE _vendaro_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${_vendaro_dll}" OR NOT EXISTS "${_vendaro_dll}")
        message(FATAL_ERROR "The compiler does not know where ${dll} is")
    endif()
    get_filename_component(_vendaro_dll "${_vendaro_dll}" REALPATH)
    get_filename_component(_vendaro_dll "${_vendaro_dll}" DIRECTORY)
    list(APPEND _vendaro_dll_dirs "${_vendaro_dll}")
endforeach()

# Wine reads the search path as Windows folders: Z: is the root of the
# build machine's file system.
set(VENDARO_WINEPATH "")
foreach(dir IN LISTS _vendaro_dll_dirs)
    string(REPLACE "/" "\\" dir "Z:${dir}")
    string(APPEND VENDARO_WINEPATH "${dir};")
endforeach()
set(VENDARO_QT_BIN "${_vendaro_qt_bin}")
set(VENDARO_WINEPREFIX "${CMAKE_BINARY_DIR}/wine")
string(REGEX REPLACE ";$" "" VENDARO_WINEPATH "${VENDARO_WINEPATH}")
foreach(script wine-run.sh wine-qtest.sh)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${script}.in ${CMAKE_BINARY_DIR}/${script}
                   @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                   GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
# Qt Test suites run through wine-qtest.sh, which shows their results.
set(VENDARO_QTEST_RUNNER ${CMAKE_BINARY_DIR}/wine-qtest.sh)

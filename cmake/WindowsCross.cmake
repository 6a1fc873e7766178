# The Windows programs (the Win32 runner, the Win32 input library and their tests) are built by a
# second CMake build with the mingw-w64 toolchain and tested under wine. Without either tool the
# native build is unchanged and the wine tests report themselves skipped.
find_program(TM_MINGW_CXX x86_64-w64-mingw32-g++)
find_program(TM_MINGW_WINDRES x86_64-w64-mingw32-windres)
find_program(TM_WINE wine)
find_program(TM_WINESERVER wineserver)
find_program(TM_XVFB Xvfb)
find_path(TM_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp)

set(TM_WINE_TESTS OFF)
set(TM_WINE_SKIP_REASON "")
if(NOT TM_MINGW_CXX OR NOT TM_MINGW_WINDRES)
    set(TM_WINE_SKIP_REASON "mingw-w64 (x86_64-w64-mingw32-g++, windres) is not installed")
elseif(NOT TM_WINE OR NOT TM_WINESERVER)
    set(TM_WINE_SKIP_REASON "wine is not installed")
elseif(NOT TM_XVFB)
    set(TM_WINE_SKIP_REASON "Xvfb is not installed")
else()
    set(TM_WINE_TESTS ON)
endif()

if(TM_WINE_TESTS)
    include(ExternalProject)
    set(TM_WINDOWS_BUILD_DIR ${CMAKE_BINARY_DIR}/windows)
    set(TM_WINDOWS_BIN_DIR ${TM_WINDOWS_BUILD_DIR}/bin)
    set(tm_windows_launcher "")
    if(TM_CCACHE_LAUNCHER)
        string(REPLACE ";" "|" tm_windows_launcher "${TM_CCACHE_LAUNCHER}")
    endif()
    ExternalProject_Add(windows_cross
        SOURCE_DIR ${CMAKE_SOURCE_DIR}/cmake/windows-cross
        BINARY_DIR ${TM_WINDOWS_BUILD_DIR}
        LIST_SEPARATOR |
        CMAKE_ARGS
            -G Ninja
            -DCMAKE_BUILD_TYPE=Debug
            -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
            -DTM_SOURCE_ROOT=${CMAKE_SOURCE_DIR}
            -DTM_NLOHMANN_JSON_INCLUDE=${TM_NLOHMANN_JSON_INCLUDE}
            -DCMAKE_CXX_COMPILER_LAUNCHER=${tm_windows_launcher}
        BUILD_ALWAYS ON
        INSTALL_COMMAND ""
        USES_TERMINAL_BUILD OFF)
endif()

include(GoogleTest)

# tm_add_test(<name> SOURCES <files...> [LIBS <targets...>])
# One GoogleTest program, run headless (offscreen Qt platform, throw-away HOME and XDG folders).
function(tm_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE tm_test_support ${T_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TELMORA_TEST_DATA=${CMAKE_BINARY_DIR}/test-data"
        LABELS unit)
endfunction()

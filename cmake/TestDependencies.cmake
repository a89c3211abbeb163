# GoogleTest: the installed package for native builds; for a cross build, the sources that
# Debian's googletest package ships, built with the cross compiler.
if(CMAKE_CROSSCOMPILING)
    set(KEYMAP_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    # Its own CMake project defines GTest::gtest.
    add_subdirectory(${KEYMAP_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Registers a GoogleTest binary. Natively each case becomes a test of its own; under an
# emulator the binary is one test, so discovery does not start the emulator per case. Every
# test gets a time limit, so that a hang fails within a minute.
function(keymap_add_gtest target)
    if(CMAKE_CROSSCOMPILING)
        add_test(NAME ${target} COMMAND ${target})
        set_tests_properties(${target} PROPERTIES TIMEOUT 60)
    else()
        gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 60)
    endif()
endfunction()

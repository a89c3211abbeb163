# What a user of the packages sees of keymap-check beyond its reports: its version, its
# manual page (native builds), and on Windows its console of its own (the Wine suite).
if(CMAKE_CROSSCOMPILING)
    if(WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
        add_test(NAME keymap-check-own-console
            COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/tests/own-console.sh
                $<TARGET_FILE:keymap-check>)
        # Not beside the checker's program tests, whose consoles' windows bear the same name.
        set_tests_properties(keymap-check-own-console PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77
            RESOURCE_LOCK keymap-check-consoles)
    endif()
elseif(NOT WIN32)
    add_test(NAME keymap-check-manual-pages
        COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/tests/manual-pages.sh
            $<TARGET_FILE:keymap-check> ${PROJECT_BINARY_DIR}/man ${PROJECT_SOURCE_DIR})
    set_tests_properties(keymap-check-manual-pages PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
endif()

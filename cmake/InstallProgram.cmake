# The program, and on Linux its desktop entry with the icon.
keymap_install_program(keymap-demo)
if(NOT WIN32)
    install(FILES ${PROJECT_SOURCE_DIR}/keymap-demo.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT Runtime)
endif()

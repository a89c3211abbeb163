# The program looks for its keyboard map beside itself, so the sample goes with it.
install(TARGETS keymap-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/keyboard.ini DESTINATION ${CMAKE_INSTALL_BINDIR})
if(NOT WIN32)
    install(FILES ${PROJECT_SOURCE_DIR}/keymap-demo.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()

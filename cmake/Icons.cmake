# The program's icon, drawn once in packaging/keymap-demo.svg: PNG files for the desktop
# entry on Linux, an ICO file for the Windows executables and installer. Made at build time,
# so the tree holds the one source.
set(KEYMAP_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/keymap-demo.svg)
set(KEYMAP_ICON_DIR ${PROJECT_BINARY_DIR}/icons)
# What the desktop's icon themes and Explorer's views ask for.
if(WIN32)
    set(sizes 16 24 32 48 256)
else()
    set(sizes 16 32 48 64 128 256)
endif()

find_program(KEYMAP_RSVG_CONVERT rsvg-convert)
if(NOT KEYMAP_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert (Debian: librsvg2-bin) makes the program's icon; install it")
endif()

set(pngs "")
foreach(size ${sizes})
    set(png ${KEYMAP_ICON_DIR}/${size}/keymap-demo.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${KEYMAP_ICON_DIR}/${size}
        COMMAND ${KEYMAP_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${KEYMAP_ICON_SVG}
        DEPENDS ${KEYMAP_ICON_SVG}
        VERBATIM)
    list(APPEND pngs ${png})
endforeach()

if(WIN32)
    find_program(KEYMAP_ICOTOOL icotool)
    if(NOT KEYMAP_ICOTOOL)
        message(FATAL_ERROR "icotool (Debian: icoutils) makes the program's icon; install it")
    endif()
    set(KEYMAP_ICON_ICO ${KEYMAP_ICON_DIR}/keymap-demo.ico)
    # The largest size as PNG inside the ICO, as Windows keeps it.
    list(POP_BACK pngs largest)
    add_custom_command(OUTPUT ${KEYMAP_ICON_ICO}
        COMMAND ${KEYMAP_ICOTOOL} -c -o ${KEYMAP_ICON_ICO} ${pngs} -r ${largest}
        DEPENDS ${pngs} ${largest}
        VERBATIM)
    add_custom_target(keymap-icons ALL DEPENDS ${KEYMAP_ICON_ICO})
else()
    add_custom_target(keymap-icons ALL DEPENDS ${pngs})
    foreach(size ${sizes})
        install(FILES ${KEYMAP_ICON_DIR}/${size}/keymap-demo.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                COMPONENT Runtime)
    endforeach()
    install(FILES ${KEYMAP_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            COMPONENT Runtime)
endif()

# Where the programs and their keyboard map are installed. Each program reads the
# keyboard.ini beside its own file. On Windows that is the folder the user installs into. On
# Linux the programs lie in PREFIX/lib/keymap-demo, linked from PREFIX/bin, and the
# keyboard.ini there is a link to the one in the system's configuration folder (/etc for a
# /usr prefix), which an administrator edits and a package keeps through upgrades.
if(WIN32)
    set(KEYMAP_INSTALL_PROGRAMDIR ${CMAKE_INSTALL_BINDIR})
else()
    set(KEYMAP_INSTALL_PROGRAMDIR lib/keymap-demo)
endif()

# keymap_install_program(TARGET): installs the program TARGET beside the keyboard map.
function(keymap_install_program target)
    install(TARGETS ${target} RUNTIME DESTINATION ${KEYMAP_INSTALL_PROGRAMDIR} COMPONENT Runtime)
    if(NOT WIN32)
        file(RELATIVE_PATH link_target /prefix/${CMAKE_INSTALL_BINDIR}
            /prefix/${KEYMAP_INSTALL_PROGRAMDIR}/${target})
        string(CONFIGURE [[
            set(bin "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_BINDIR@")
            file(MAKE_DIRECTORY "${bin}")
            message(STATUS "Installing: ${bin}/@target@ -> @link_target@")
            file(CREATE_LINK "@link_target@" "${bin}/@target@" SYMBOLIC)
        ]] code @ONLY)
        install(CODE "${code}" COMPONENT Runtime)
    endif()
endfunction()

if(WIN32)
    install(FILES ${PROJECT_SOURCE_DIR}/keyboard.ini DESTINATION ${KEYMAP_INSTALL_PROGRAMDIR}
            COMPONENT Runtime)
    return()
endif()

# The configuration folder is decided at install time, so that --prefix given then holds.
string(CONFIGURE [[
    if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
        set(etc /etc)
    else()
        set(etc "${CMAKE_INSTALL_PREFIX}/etc")
    endif()
    file(INSTALL DESTINATION "${etc}/keymap-demo" TYPE FILE FILES "@PROJECT_SOURCE_DIR@/keyboard.ini")
    set(link "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@KEYMAP_INSTALL_PROGRAMDIR@/keyboard.ini")
    get_filename_component(folder "${link}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    message(STATUS "Installing: ${link} -> ${etc}/keymap-demo/keyboard.ini")
    file(CREATE_LINK "${etc}/keymap-demo/keyboard.ini" "${link}" SYMBOLIC)
]] code @ONLY)
install(CODE "${code}" COMPONENT Runtime)

# Manual pages, compressed as Debian ships them (no name or time stamp in the gzip header, so
# that a rebuild makes the same file).
set(pages "")
if(KEYMAP_BUILD_CHECK)
    list(APPEND pages keymap-check)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/bash-completion/keymap-check
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT Runtime)
endif()
if(KEYMAP_BUILD_PROGRAM)
    list(APPEND pages keymap-demo)
endif()
if(KEYMAP_BUILD_PROGRAM AND KEYMAP_BUILD_CHECK)
    list(APPEND pages keymap-learn)
endif()
set(compressed "")
foreach(page ${pages})
    # The page names the project's version.
    set(source ${PROJECT_BINARY_DIR}/man/${page}.1)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/man/${page}.1.in ${source} @ONLY)
    set(out ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
    add_custom_command(OUTPUT ${out}
        COMMAND sh -c "gzip -9n -c \"$1\" >\"$2\"" sh ${source} ${out}
        DEPENDS ${source}
        VERBATIM)
    list(APPEND compressed ${out})
endforeach()
add_custom_target(keymap-manpages ALL DEPENDS ${compressed})
install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Runtime)

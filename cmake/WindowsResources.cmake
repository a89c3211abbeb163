# keymap_windows_resources(TARGET DESCRIPTION): gives a Windows executable its icon, its
# application manifest and a version resource with the project's version, product name and
# DESCRIPTION.
enable_language(RC)

function(keymap_windows_resources target description)
    set(KEYMAP_RC_NAME ${target})
    set(KEYMAP_RC_DESCRIPTION "${description}")
    set(KEYMAP_MANIFEST_NAME "keymap-demo.${target}")
    set(KEYMAP_MANIFEST_DESCRIPTION "${description}")
    set(KEYMAP_MANIFEST ${CMAKE_BINARY_DIR}/resources/${target}.manifest)
    set(rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/keymap-demo.manifest.in
        ${KEYMAP_MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    # windres tells no dependencies of its own.
    set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES
        OBJECT_DEPENDS "${KEYMAP_ICON_ICO};${KEYMAP_MANIFEST}")
    add_dependencies(${target} keymap-icons)
endfunction()

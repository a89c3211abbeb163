# The static library, its public headers, a CMake package (find_package(keymap) gives
# keymap::keymap) and a pkg-config module.
include(CMakePackageConfigHelpers)

set(KEYMAP_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/keymap)

install(TARGETS keymap EXPORT keymapTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT keymapTargets NAMESPACE keymap:: DESTINATION ${KEYMAP_CMAKE_DIR})

# The static library brings the libraries it uses along: the consumer links them too.
if(WIN32)
    set(KEYMAP_CONFIG_DEPENDENCIES "")
    set(KEYMAP_PC_REQUIRES "")
else()
    set(KEYMAP_CONFIG_DEPENDENCIES [=[
include(CMakeFindDependencyMacro)
find_dependency(PkgConfig)
pkg_check_modules(KEYMAP_XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
]=])
    set(KEYMAP_PC_REQUIRES "Requires: xkbcommon\n")
endif()

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/keymapConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/keymapConfig.cmake
    INSTALL_DESTINATION ${KEYMAP_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/keymapConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/keymapConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/keymapConfigVersion.cmake
        DESTINATION ${KEYMAP_CMAKE_DIR})

# The module finds its prefix from where it lies, so it stays true for any --prefix given at
# install time.
file(RELATIVE_PATH KEYMAP_PC_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
foreach(dir LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
        set(KEYMAP_PC_${dir} "${CMAKE_INSTALL_${dir}}")
    else()
        set(KEYMAP_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
    endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/keymap.pc.in ${CMAKE_CURRENT_BINARY_DIR}/keymap.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/keymap.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

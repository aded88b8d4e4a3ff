# The toolkit as an installed library: `cmake --install build --prefix DIR
# --component library` puts the public headers under DIR/include/posconsole,
# the static libraries under DIR/lib, a CMake package (find_package(posconsole)
# with targets posconsole::pos_app, posconsole::pos_batch, ...) and a
# pkg-config file (posconsole.pc).
include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set(POS_INSTALLED_LIBS pos_app pos_preview pos_batch pos_reports pos_lookups pos_shop pos_tables pos_console
    pos_widgets pos_tone pos_screen pos_table pos_runtime pos_value)
foreach(lib ${POS_INSTALLED_LIBS})
  target_include_directories(${lib} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/posconsole>)
endforeach()

install(TARGETS ${POS_INSTALLED_LIBS} EXPORT posconsoleTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library)
install(EXPORT posconsoleTargets NAMESPACE posconsole::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/posconsole COMPONENT library)

# The headers keep their folders: they include each other as "platform/...".
install(FILES ${PROJECT_SOURCE_DIR}/src/posconsole.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/posconsole COMPONENT library)
foreach(dir platform console tables shop lookups reports batch preview)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/${dir} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/posconsole
          COMPONENT library FILES_MATCHING PATTERN "*.h")
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/src/suite/app_context.h ${PROJECT_SOURCE_DIR}/src/suite/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/posconsole/suite COMPONENT library)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/posconsoleConfig.cmake.in
  ${PROJECT_BINARY_DIR}/posconsoleConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/posconsole)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/posconsoleConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/posconsoleConfig.cmake ${PROJECT_BINARY_DIR}/posconsoleConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/posconsole COMPONENT library)

list(JOIN POS_INSTALLED_LIBS " -l" POS_PC_LIBS)
configure_file(${PROJECT_SOURCE_DIR}/cmake/posconsole.pc.in ${PROJECT_BINARY_DIR}/posconsole.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/posconsole.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT library)

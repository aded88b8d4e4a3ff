# The toolkit as an installed library:
#   cmake --install build --prefix DIR --component library   (the core)
#   ... --component tone      (WAV output of tones: libsndfile)
#   ... --component preview   (the print preview: libpng, zlib)
# The public headers (include/posconsole) only; the archives stripped of
# debug information, which stays in the build folder.
include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set(POS_CORE_LIBS pos_app pos_batch pos_reports pos_lookups pos_shop pos_tables pos_console
    pos_widgets pos_tone pos_screen pos_table pos_runtime pos_value)
foreach(lib ${POS_CORE_LIBS} pos_tone_wav pos_preview)
  target_include_directories(${lib} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(${lib} INTERFACE cxx_std_20)
endforeach()

# Installs `libs` of `component` under export set `set`, then strips the
# debug information from the installed copies.
function(pos_install_libs component set)
  install(TARGETS ${ARGN} EXPORT ${set}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${component}
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${component})
  install(EXPORT ${set} NAMESPACE posconsole:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/posconsole
          COMPONENT ${component})
  foreach(lib ${ARGN})
    install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${lib}>\")"
            COMPONENT ${component})
  endforeach()
endfunction()

pos_install_libs(library posconsoleTargets ${POS_CORE_LIBS})
pos_install_libs(tone posconsoleToneTargets pos_tone_wav)
pos_install_libs(preview posconsolePreviewTargets pos_preview)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/posconsole DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT library FILES_MATCHING PATTERN "*.h" PATTERN "preview.h" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/include/posconsole/preview.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/posconsole COMPONENT preview)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/posconsoleConfig.cmake.in
  ${PROJECT_BINARY_DIR}/posconsoleConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/posconsole)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/posconsoleConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/posconsoleConfig.cmake ${PROJECT_BINARY_DIR}/posconsoleConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/posconsole COMPONENT library)

# Only libraries that are files: in a shared build the values live in the
# runtime's object, and there is no ring of archives to name twice.
set(pc_libs)
foreach(lib ${POS_CORE_LIBS})
  get_target_property(type ${lib} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND pc_libs ${lib})
  endif()
endforeach()
if(NOT POS_SHARED)
  list(APPEND pc_libs pos_value pos_runtime)
endif()
list(JOIN pc_libs " -l" POS_PC_LIBS)
configure_file(${PROJECT_SOURCE_DIR}/cmake/posconsole.pc.in ${PROJECT_BINARY_DIR}/posconsole.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/posconsole.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT library)

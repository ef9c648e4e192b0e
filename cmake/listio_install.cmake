# Install rules. Components:
#   listio_runtime      the shared library
#   listio_development  the archive, the shared library's link name, the
#                       headers, the CMake package, listio.pc and the
#                       listio(3) man page
#   listio_programs     the four programs and their man pages
# so that `cmake --install <build> --component listio_development` installs
# the library for other projects without the programs.
include(CMakePackageConfigHelpers)

set(LISTIO_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/listio CACHE STRING
    "Where the CMake package files are installed, relative to the prefix")
mark_as_advanced(LISTIO_INSTALL_CMAKEDIR)

install(TARGETS listio listio_${listio_other_kind} EXPORT listioTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT listio_development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT listio_runtime NAMELINK_COMPONENT listio_development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT listio_runtime)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/listio/include/listio DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT listio_development FILES_MATCHING PATTERN "*.h")
install(FILES ${PROJECT_BINARY_DIR}/listio/include/listio/version.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/listio
  COMPONENT listio_development)

install(EXPORT listioTargets NAMESPACE listio:: DESTINATION ${LISTIO_INSTALL_CMAKEDIR}
  COMPONENT listio_development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/listioConfig.cmake.in
  ${PROJECT_BINARY_DIR}/listioConfig.cmake
  INSTALL_DESTINATION ${LISTIO_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/listioConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/listioConfig.cmake ${PROJECT_BINARY_DIR}/listioConfigVersion.cmake
  DESTINATION ${LISTIO_INSTALL_CMAKEDIR} COMPONENT listio_development)

# listio.pc. Its prefix is found from the file's own place (${pcfiledir}),
# so that the install may be moved or installed with a relative prefix.
# `pkg-config --libs listio` links the shared library, which the linker
# prefers to the archive of the same name; `--static` adds what the archive
# needs for a static link. LISTIO_SHARED keeps the exported class visible
# in a user's code compiled with hidden visibility; the archive's hidden
# definitions prevail over it in a static link. On Windows it would import
# from the DLL, which MinGW's linker does by itself, so there it is left out.
set(listio_pc_cflags "")
set(listio_pc_libs_private "")
if(NOT WIN32)
  set(listio_pc_cflags " -DLISTIO_SHARED")
endif()
if(LISTIO_MATH_LIBRARY)
  set(listio_pc_libs_private "-lm")
endif()
foreach(kind libdir includedir)
  string(TOUPPER ${kind} upper)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${upper}}")
    set(listio_pc_${kind} "${CMAKE_INSTALL_${upper}}")
  else()
    set(listio_pc_${kind} "\${prefix}/${CMAKE_INSTALL_${upper}}")
  endif()
endforeach()
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(listio_pc_prefix "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH listio_pc_up "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" listio_pc_up "${listio_pc_up}")
  set(listio_pc_prefix "\${pcfiledir}/${listio_pc_up}")
endif()
set(listio_pc_description "${PROJECT_DESCRIPTION}")
set(listio_pc_version "${listio_VERSION}")
set(listio_pc_file ${PROJECT_BINARY_DIR}/pkgconfig/listio.pc)
configure_file(${PROJECT_SOURCE_DIR}/cmake/listio.pc.in ${listio_pc_file} @ONLY)
install(FILES ${listio_pc_file} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT listio_development)

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT listio_development)

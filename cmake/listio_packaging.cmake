# Packages of a build tree: `cpack -G DEB` (or TGZ) in the build directory.
#
# The Debian generator makes one package per install component:
#   liblistio1      listio_runtime: the shared library
#   liblistio-dev   listio_development: the headers, the shared library's
#                   link name, the static library, the CMake package,
#                   listio.pc, the listio(3) man page, and the guide and the
#                   examples in /usr/share/doc/liblistio-dev
#   listio          listio_programs: the four programs and their man pages
#                   (not from a build with BUILD_SHARED_LIBS)
# each with its /usr/share/doc/<package>/copyright. Configured with
# -DCMAKE_INSTALL_PREFIX=/usr, GNUInstallDirs puts the libraries, the CMake
# package and listio.pc in the multiarch directory (lib/x86_64-linux-gnu).
set(CPACK_PACKAGE_NAME listio)
set(CPACK_PACKAGE_VENDOR "the listio developers")
set(CPACK_PACKAGE_CONTACT "the listio developers <listio@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text I/O library with list-directed statements, and four console programs")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "A text I/O library: numbered units on the console and on files,\n"
  "list-directed read and write statements, formatted write statements,\n"
  "run-time sized arrays and one run-time error report; and four console\n"
  "programs built on it: pointscan, pritisak, primefile and primeask.")
set(CPACK_PACKAGE_VERSION ${listio_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR TGZ)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "\\\\.swp$")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_COMPONENTS_ALL listio_runtime listio_development)
# The programs' package holds programs that carry the library inside: a
# build that links them with the shared library (BUILD_SHARED_LIBS) makes
# the two library packages alone.
if(LISTIO_BUILD_PROGRAMS AND NOT BUILD_SHARED_LIBS)
  list(APPEND CPACK_COMPONENTS_ALL listio_programs)
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# The dynamic linker's cache is brought up to date by dpkg's trigger.
set(CPACK_DEBIAN_LISTIO_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_DEBIAN_LISTIO_RUNTIME_PACKAGE_NAME liblistio${listio_VERSION_MAJOR})
set(CPACK_DEBIAN_LISTIO_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LISTIO_RUNTIME_DESCRIPTION "text I/O library with list-directed statements (shared library)
 listio: numbered units on the console and on files, list-directed read
 and write statements, formatted write statements, run-time sized arrays
 and one run-time error report. This package holds the shared library.")
set(CPACK_DEBIAN_LISTIO_DEVELOPMENT_PACKAGE_NAME liblistio-dev)
set(CPACK_DEBIAN_LISTIO_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LISTIO_DEVELOPMENT_PACKAGE_DEPENDS
  "${CPACK_DEBIAN_LISTIO_RUNTIME_PACKAGE_NAME} (= ${listio_VERSION})")
set(CPACK_DEBIAN_LISTIO_DEVELOPMENT_DESCRIPTION "text I/O library with list-directed statements (development files)
 listio: numbered units on the console and on files, list-directed read
 and write statements, formatted write statements, run-time sized arrays
 and one run-time error report. This package holds the C++20 headers, the
 static library, the link to the shared library, the CMake package
 (find_package(listio)), listio.pc, the guide and the examples.")
set(CPACK_DEBIAN_LISTIO_PROGRAMS_PACKAGE_NAME listio)
set(CPACK_DEBIAN_LISTIO_PROGRAMS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_LISTIO_PROGRAMS_DESCRIPTION "four console programs on the listio text I/O library
 pointscan, pritisak, primefile and primeask read their data from files or
 the console, with list-directed input, and write their results as
 formatted records. Each has a man page.")
# The programs' dependencies on the C and C++ run-time libraries come from
# dpkg-shlibdeps where it is installed (dpkg-dev).
find_program(LISTIO_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(LISTIO_DPKG_SHLIBDEPS)
if(LISTIO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()

include(CPack)

# Each package's copyright file, in the documentation directory of its name.
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE RENAME copyright
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME} COMPONENT ${component})
endforeach()
# The guide and the example programs with their input, beside the
# development package's copyright file.
set(listio_development_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_LISTIO_DEVELOPMENT_PACKAGE_NAME})
install(FILES ${PROJECT_SOURCE_DIR}/docs/guide.md DESTINATION ${listio_development_docdir}
  COMPONENT listio_development)
install(FILES ${PROJECT_SOURCE_DIR}/examples/row_sums.cpp ${PROJECT_SOURCE_DIR}/examples/matrix.dat
  ${PROJECT_SOURCE_DIR}/examples/dialogue.cpp ${PROJECT_SOURCE_DIR}/examples/dialogue-answers.txt
  ${PROJECT_SOURCE_DIR}/examples/run_time_arrays.cpp ${PROJECT_SOURCE_DIR}/examples/values.dat
  ${PROJECT_SOURCE_DIR}/examples/matrix_report.cpp ${PROJECT_SOURCE_DIR}/examples/grid.dat
  ${PROJECT_SOURCE_DIR}/examples/real_report.cpp ${PROJECT_SOURCE_DIR}/examples/measurements.dat
  DESTINATION ${listio_development_docdir}/examples COMPONENT listio_development)

# Packages of a build tree: `cpack -G DEB` (or TGZ) in the build directory.
# One package holds every component: the programs and their man pages, the
# library, the headers, the CMake package and listio.pc.
set(CPACK_PACKAGE_NAME listio)
set(CPACK_PACKAGE_VENDOR "the listio developers")
set(CPACK_PACKAGE_CONTACT "the listio developers")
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

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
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

# The packages, made by CPack from what cmake/installation.cmake installs:
#   cpack -G DEB   on Linux: linecutter_1.00-1_<architecture>.deb, its
#                  dependencies computed by dpkg-shlibdeps; the Debian files
#                  that only a package holds are added by debian_package_files.cmake
#   cpack -G ZIP   from the Windows cross build: linecutter-1.00-win64.zip
# scripts/package builds and packs all of them. Files are stripped; the
# program's seal leaves out what strip rewrites.
set(LINECUTTER_RELEASE 1.00)
set(LINECUTTER_PACKAGE_MAINTAINER "the Linecutter project <linecutter@linecutter.invalid>"
  CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME linecutter)
set(CPACK_PACKAGE_VERSION ${LINECUTTER_RELEASE})
set(CPACK_PACKAGE_VENDOR "the Linecutter project")
set(CPACK_PACKAGE_CONTACT "${LINECUTTER_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bulletin of the Renegade BBS callers who drop carrier")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME linecutter-${LINECUTTER_RELEASE}-win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  if(CMAKE_CROSSCOMPILING)
    # CPack would ask dpkg for the build machine's architecture.
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
    else()
      message(WARNING "No Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}: "
                      "a package of this build would be labelled as the build machine's")
    endif()
  endif()
  # The long description; CPack puts the blank before each of its lines.
  set(CPACK_PACKAGE_DESCRIPTION "Linecutter is a tool for the SysOp of a bulletin board system that runs the
Renegade BBS package. It reads the BBS's RENEGADE.DAT and every SysOp log,
counts for each member how often a logged-on caller dropped the line, and
writes a bulletin of them, in ANSI colour and plain, into the directory from
which the BBS shows its text files. It runs on a terminal with an 80 x 25
screen, or headless from a nightly job (a systemd timer is in the docs).")
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_package_files.cmake)
  # What that script needs, handed on through CPack's own configuration.
  set(CPACK_LINECUTTER_SOURCE_DIR ${PROJECT_SOURCE_DIR})
  set(CPACK_LINECUTTER_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_LINECUTTER_MAN_DIR ${CMAKE_INSTALL_MANDIR})
endif()

include(CPack)

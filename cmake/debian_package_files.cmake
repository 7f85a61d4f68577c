# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) once a package's files are laid out
# and before the .deb is made from them: what Debian asks of a binary
# package beyond what `cmake --install` lays out. The manual page and the
# changelog compressed with gzip -9n (no name, no time: two builds give the
# same bytes), the changelog as changelog.Debian.gz, and the LICENSE as the
# machine-readable `copyright` file, which takes its place.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(stage "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(docs "${stage}/${CPACK_LINECUTTER_DOC_DIR}")
set(source "${CPACK_LINECUTTER_SOURCE_DIR}")

function(compress file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip failed on ${file}")
  endif()
endfunction()

compress("${stage}/${CPACK_LINECUTTER_MAN_DIR}/man1/linecutter.1")
configure_file("${source}/packaging/debian/changelog" "${docs}/changelog.Debian" COPYONLY)
compress("${docs}/changelog.Debian")

# LICENSE: a title, "Copyright (c) YEARS HOLDER", then the licence's text.
file(READ "${source}/LICENSE" licence)
if(NOT licence MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE is not the MIT licence with one copyright line")
endif()
set(holder "${CMAKE_MATCH_1}")
set(text "${CMAKE_MATCH_2}")
# Each line of a field's text begins with a blank, an empty one is " .".
string(REPLACE "\n\n" "\n.\n" text "${text}")
string(REPLACE "\n" "\n " text "${text}")
file(WRITE "${docs}/copyright"
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: linecutter\n"
  "\n"
  "Files: *\n"
  "Copyright: ${holder}\n"
  "License: Expat\n"
  " ${text}\n")
file(REMOVE "${docs}/LICENSE")

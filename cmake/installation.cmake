# What `cmake --install` puts where, and so what the packages hold.
#
# Linux: the program in bin, its manual page, and in share/doc/linecutter the
# README, the LICENSE, an example LCUT.CFG and the systemd service and timer
# for the nightly run, the service's ExecStart naming the program where this
# install puts it. Windows (the zip): linecutter.exe with README.txt,
# LICENSE.txt and NIGHTLY.BAT beside it, the texts with CR LF.
include(GNUInstallDirs)

if(WIN32)
  install(TARGETS linecutter RUNTIME DESTINATION .)
  set(windows_texts)
  foreach(pair "README.md=README.txt" "LICENSE=LICENSE.txt")
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 target)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/windows_texts/${target}
      COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/${source}
        -DOUT=${PROJECT_BINARY_DIR}/windows_texts/${target} -P ${PROJECT_SOURCE_DIR}/cmake/crlf_text.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${PROJECT_SOURCE_DIR}/cmake/crlf_text.cmake
      COMMENT "Writing ${target} with CR LF")
    list(APPEND windows_texts ${PROJECT_BINARY_DIR}/windows_texts/${target})
  endforeach()
  add_custom_target(linecutter_windows_texts ALL DEPENDS ${windows_texts})
  install(FILES ${windows_texts} contrib/NIGHTLY.BAT DESTINATION .)
  return()
endif()

install(TARGETS linecutter RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES docs/linecutter.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE contrib/LCUT.CFG contrib/systemd/linecutter.timer
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The service is written when it is installed, so that its ExecStart follows
# the prefix of that install (cmake --install --prefix, a package's /usr). It
# is written in a directory of that install's own, as installs with other
# prefixes may run from the same build at once.
install(CODE "
  set(LINECUTTER_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/linecutter\")
  string(RANDOM LENGTH 16 linecutter_install)
  set(linecutter_service_directory \"${PROJECT_BINARY_DIR}/systemd/\${linecutter_install}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/contrib/systemd/linecutter.service.in\"
    \"\${linecutter_service_directory}/linecutter.service\" @ONLY)
  file(INSTALL \"\${linecutter_service_directory}/linecutter.service\"
    DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")
  file(REMOVE_RECURSE \"\${linecutter_service_directory}\")
")

# The Debian package's files and control fields (see Packaging.cmake).
install(TARGETS quorvane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET quorvane)
  install(TARGETS quorvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${packaging}/linux/quorvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${packaging}/linux/quorvane-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME quorvane.xml)
  install(FILES ${packaging}/linux/quorvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${packaging}/linux/icons/${size}x${size}/quorvane.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

# Debian wants the manual pages and the changelog compressed, without time stamps.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
find_program(HELP2MAN_EXECUTABLE help2man)
set(man_dir ${PROJECT_BINARY_DIR}/man)
set(man_pages)
if(TARGET quorvane)
  list(APPEND man_pages ${man_dir}/quorvane.1.gz)
  add_custom_command(OUTPUT ${man_dir}/quorvane.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
    COMMAND ${GZIP_EXECUTABLE} -9nc ${packaging}/linux/quorvane.1 > ${man_dir}/quorvane.1.gz
    DEPENDS ${packaging}/linux/quorvane.1 VERBATIM)
endif()
if(HELP2MAN_EXECUTABLE AND NOT QUORVANE_FUZZ AND NOT QUORVANE_SANITIZE)
  # quorvane-cli's page is its --help, so the two never disagree (not made by the
  # instrumented builds, which are never packaged).
  list(APPEND man_pages ${man_dir}/quorvane-cli.1.gz)
  add_custom_command(OUTPUT ${man_dir}/quorvane-cli.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
    COMMAND ${HELP2MAN_EXECUTABLE} --no-info --no-discard-stderr
            --name "make lip-sync files for Fallout 1 and 2 talking heads"
            --include ${packaging}/linux/quorvane-cli.h2m
            --output ${man_dir}/quorvane-cli.1 $<TARGET_FILE:quorvane-cli>
    COMMAND ${GZIP_EXECUTABLE} -9nf ${man_dir}/quorvane-cli.1
    DEPENDS quorvane-cli ${packaging}/linux/quorvane-cli.h2m VERBATIM)
elseif(NOT HELP2MAN_EXECUTABLE)
  message(STATUS "help2man not found: no manual page for quorvane-cli (apt-get install help2man)")
endif()

# The Debian changelog, dated by SOURCE_DATE_EPOCH when set.
string(TIMESTAMP QUORVANE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${packaging}/linux/changelog.Debian.in ${PROJECT_BINARY_DIR}/debian-doc/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian-doc/changelog.gz
  COMMAND ${GZIP_EXECUTABLE} -9nf ${PROJECT_BINARY_DIR}/debian-doc/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/debian-doc/changelog VERBATIM)
add_custom_target(quorvane_package_docs ALL DEPENDS ${man_pages} ${PROJECT_BINARY_DIR}/debian-doc/changelog.gz)

install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/quorvane)
install(FILES README.md CHANGELOG.md ${PROJECT_BINARY_DIR}/debian-doc/changelog.gz DESTINATION ${doc_dir})
install(FILES ${packaging}/linux/copyright DESTINATION ${doc_dir})
install(FILES examples/README.md examples/stranger.wav examples/stranger.txt DESTINATION ${doc_dir}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUORVANE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are read from the executables: the Qt 6 libraries, libc, libstdc++ and libgcc.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quorvane makes LIP files for the talking heads of the classic games
Fallout 1 and 2 from voice recordings (WAV files as audio programs write
them, or the game's ACM speech), guided by the spoken line when it is
given, and writes the game's ACM speech beside them. It also loads,
edits, validates, compares and exports LIP files (LIP V1 and LIP V2).
.
This package holds the window, quorvane, and the command-line tool,
quorvane-cli, which needs no display.")

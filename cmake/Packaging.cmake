# What `cmake --install` puts where, and the packages CPack makes of it:
#  - Linux: quorvane_<version>_amd64.deb (cpack -G DEB in the build folder);
#  - Windows: a zip of quorvane-cli.exe (and quorvane.exe with Qt's and the C++
#    runtime's DLLs when the window is built) with the README, the licence, the
#    changelog and the examples.
include(GNUInstallDirs)

set(QUORVANE_MAINTAINER "Quorvane maintainers <maintainers@users.noreply.c-seed-381ed204.example>"
    CACHE STRING "Maintainer named in the Debian package")
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "The Quorvane developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lip-sync files for Fallout 1 and 2 talking heads")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES TRUE)

if(WIN32)
  # Everything in one folder: the .exe files beside their documents.
  set(targets quorvane-cli)
  set(CPACK_PACKAGE_FILE_NAME quorvane-cli-${PROJECT_VERSION}-windows-x64)
  if(TARGET quorvane)
    # A window program: Windows opens no console beside it.
    set_target_properties(quorvane PROPERTIES WIN32_EXECUTABLE ON)
    list(APPEND targets quorvane)
    set(CPACK_PACKAGE_FILE_NAME quorvane-${PROJECT_VERSION}-windows-x64)
    include(${CMAKE_CURRENT_LIST_DIR}/WindowsQtRuntime.cmake)
  endif()
  # The icon and the version in each program's properties.
  enable_language(RC)
  set(QUORVANE_WINDOWS_ICON ${packaging}/windows/quorvane.ico)
  configure_file(${packaging}/windows/quorvane.rc.in ${PROJECT_BINARY_DIR}/generated/quorvane.rc @ONLY)
  foreach(target IN LISTS targets)
    target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/generated/quorvane.rc)
  endforeach()
  install(TARGETS ${targets} RUNTIME DESTINATION .)
  install(FILES README.md CHANGELOG.md DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  install(FILES examples/README.md examples/stranger.wav examples/stranger.txt DESTINATION examples)
  set(CPACK_GENERATOR ZIP)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/PackagingDebian.cmake)
endif()
include(CPack)


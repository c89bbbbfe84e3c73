# The DLLs the window needs on Windows (see Packaging.cmake): Qt's, unchanged from the Qt
# prefix, and MinGW-w64's C++ runtime, which Qt's DLLs import. The zip carries those beside
# quorvane.exe; the build copies them, with Qt's test DLL and the minimal platform, beside the
# programs and tests in the runtime output folder, where Windows and Qt look first.
# Qt's targets are seen only where Qt was found.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
set(qt_dlls $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>)
set(qt_platforms $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>)
set(qt_styles $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>)
# Qt loads the image formats it finds as the window starts (ICO for icons).
set(qt_imageformats $<TARGET_FILE:Qt6::QICOPlugin> $<TARGET_FILE:Qt6::QGifPlugin>)

set(mingw_dlls)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
  endif()
  file(REAL_PATH "${path}" path)
  list(APPEND mingw_dlls "${path}")
endforeach()

install(FILES ${qt_dlls} ${mingw_dlls} DESTINATION .)
install(FILES ${qt_platforms} DESTINATION platforms)
install(FILES ${qt_styles} DESTINATION styles)
install(FILES ${qt_imageformats} DESTINATION imageformats)

if(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
  set(bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  add_custom_target(quorvane_windows_runtime ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bin}/platforms ${bin}/styles ${bin}/imageformats
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt_dlls} $<TARGET_FILE:Qt6::Test> ${mingw_dlls} ${bin}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt_platforms} $<TARGET_FILE:Qt6::QMinimalIntegrationPlugin>
            ${bin}/platforms
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt_styles} ${bin}/styles
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt_imageformats} ${bin}/imageformats
    VERBATIM)
endif()

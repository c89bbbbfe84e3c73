# quorvane_header_only_package(<package> <target> <header folder>)
# A header-only package as a global target. A cross build (MinGW) cannot take
# the host's package configurations, so it reaches the host's headers through
# a folder of links.
function(quorvane_header_only_package package target header_dir)
  if(TARGET ${target})
    return()
  endif()
  find_package(${package} CONFIG QUIET)
  if(TARGET ${target})
    # The tests use them too.
    set_target_properties(${target} PROPERTIES IMPORTED_GLOBAL TRUE)
  else()
    if(NOT CMAKE_CROSSCOMPILING OR NOT EXISTS /usr/include/${header_dir})
      find_package(${package} CONFIG REQUIRED)
    endif()
    set(links ${CMAKE_BINARY_DIR}/host-headers)
    file(MAKE_DIRECTORY ${links})
    file(CREATE_LINK /usr/include/${header_dir} ${links}/${header_dir} SYMBOLIC)
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    target_include_directories(${target} INTERFACE ${links})
  endif()
endfunction()

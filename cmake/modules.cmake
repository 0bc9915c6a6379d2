# Each top-level folder below src/ is one static library that names the folders
# it builds on. A folder may include and call only what it declares (directly or
# through those it declares), so the layers stay visible and a cycle stands out:
#
#   orvanta_module(radio DEPENDS lib library LIBS PkgConfig::CURL)
#
# Sources are the folder's .cpp files (new files are picked up on the next build);
# SOURCES adds generated ones, EXCLUDE is a pattern of paths built elsewhere.
# LIBS are outside libraries the folder needs.
function(orvanta_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXCLUDE" "SOURCES;DEPENDS;LIBS")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  if(arg_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${arg_EXCLUDE}")
  endif()
  set(target orvanta_${name})
  add_library(${target} STATIC ${srcs} ${arg_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  orvanta_warnings(${target})
  foreach(dep ${arg_DEPENDS})
    target_link_libraries(${target} PUBLIC orvanta_${dep})
  endforeach()
  target_link_libraries(${target} PUBLIC ${arg_LIBS})
  if(TARGET orvanta_lib AND NOT name STREQUAL "lib")
    target_precompile_headers(${target} REUSE_FROM orvanta_lib)
  endif()
  set_property(GLOBAL APPEND PROPERTY ORVANTA_MODULES ${name})
  set_property(GLOBAL PROPERTY ORVANTA_MODULE_DEPENDS_${name} ${arg_DEPENDS})
endfunction()

# Writes the declared folders and their dependencies for cmake/check_layers.cmake.
function(orvanta_write_layers file)
  get_property(modules GLOBAL PROPERTY ORVANTA_MODULES)
  set(text "")
  foreach(name ${modules})
    get_property(deps GLOBAL PROPERTY ORVANTA_MODULE_DEPENDS_${name})
    string(REPLACE ";" " " deps "${deps}")
    string(APPEND text "${name}: ${deps}\n")
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()

# The page's files are compressed with brotli and compiled into the program.
# ORVANTA_UI_DIST names a built page folder to embed; without it the page is
# built from ui/ when it exists, else the placeholder entry page is embedded.
set(ORVANTA_UI_DIST "" CACHE PATH "A built page folder (dist/) to embed instead of building ui/")

add_executable(embed_assets ${CMAKE_SOURCE_DIR}/tools/embed_assets.cpp)
target_link_libraries(embed_assets PRIVATE PkgConfig::BROTLI)
orvanta_warnings(embed_assets)

set(ORVANTA_ASSETS_CPP ${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp)
set(ORVANTA_ASSET_DEPS "")
if(ORVANTA_UI_DIST)
  set(ORVANTA_ASSET_DIR ${ORVANTA_UI_DIST})
  file(GLOB_RECURSE ORVANTA_ASSET_DEPS CONFIGURE_DEPENDS ${ORVANTA_UI_DIST}/*)
elseif(EXISTS ${CMAKE_SOURCE_DIR}/cmake/ui-build.cmake AND EXISTS ${CMAKE_SOURCE_DIR}/ui/package.json)
  include(${CMAKE_SOURCE_DIR}/cmake/ui-build.cmake)
else()
  set(ORVANTA_ASSET_DIR ${CMAKE_SOURCE_DIR}/config/placeholder-page)
  file(GLOB_RECURSE ORVANTA_ASSET_DEPS CONFIGURE_DEPENDS ${ORVANTA_ASSET_DIR}/*)
  # Configure again once the page appears, so this build folder switches to it.
  file(GLOB ORVANTA_UI_PACKAGE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ui/package.json)
endif()

add_custom_command(
  OUTPUT ${ORVANTA_ASSETS_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND embed_assets ${ORVANTA_ASSET_DIR} ${ORVANTA_ASSETS_CPP}
  DEPENDS embed_assets ${ORVANTA_ASSET_DEPS}
  COMMENT "Embedding the page from ${ORVANTA_ASSET_DIR}")

# Builds the page (ui/) with Vite into ui/dist, which cmake/assets.cmake embeds.
# `npm ci` runs when ui/node_modules is missing or older than the lock file;
# `npm run build` runs when a page source changes.
find_program(ORVANTA_NPM npm)
if(NOT ORVANTA_NPM)
  message(FATAL_ERROR "npm is needed to build the page (ui/); run scripts/install-deps.sh, "
                      "or pass -DORVANTA_UI_DIST=<built dist folder>")
endif()

set(ORVANTA_UI_DIR ${CMAKE_SOURCE_DIR}/ui)
set(ORVANTA_ASSET_DIR ${ORVANTA_UI_DIR}/dist)
set(ORVANTA_UI_INSTALLED ${ORVANTA_UI_DIR}/node_modules/.package-lock.json)
set(ORVANTA_UI_BUILT ${ORVANTA_UI_DIR}/dist/index.html)

file(GLOB_RECURSE ORVANTA_UI_SOURCES CONFIGURE_DEPENDS
  ${ORVANTA_UI_DIR}/src/*
  ${ORVANTA_UI_DIR}/public/*)
list(APPEND ORVANTA_UI_SOURCES
  ${ORVANTA_UI_DIR}/index.html
  ${ORVANTA_UI_DIR}/package.json
  ${ORVANTA_UI_DIR}/vite.config.ts)

add_custom_command(
  OUTPUT ${ORVANTA_UI_INSTALLED}
  COMMAND ${ORVANTA_NPM} ci --no-audit --no-fund
  WORKING_DIRECTORY ${ORVANTA_UI_DIR}
  DEPENDS ${ORVANTA_UI_DIR}/package-lock.json
  COMMENT "Installing the page's packages (npm ci)")

add_custom_command(
  OUTPUT ${ORVANTA_UI_BUILT}
  COMMAND ${ORVANTA_NPM} run build --silent
  WORKING_DIRECTORY ${ORVANTA_UI_DIR}
  DEPENDS ${ORVANTA_UI_INSTALLED} ${ORVANTA_UI_SOURCES}
  COMMENT "Building the page (vite build)")

set(ORVANTA_ASSET_DEPS ${ORVANTA_UI_BUILT})

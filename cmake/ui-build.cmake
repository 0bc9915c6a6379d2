# Builds the page (ui/) with Vite into ui/dist, which cmake/assets.cmake embeds.
# `npm ci` runs when ui/node_modules is missing or older than the lock file;
# `npm run build` runs when a page source changes.
#
# The same file is the install step's script (cmake -P): several build folders
# share ui/, so whether node_modules is current is decided on disk, not by the
# build tool's records of one build folder.
if(CMAKE_SCRIPT_MODE_FILE)
  set(installed ${UI_DIR}/node_modules/.package-lock.json)
  if(NOT EXISTS ${installed} OR ${UI_DIR}/package-lock.json IS_NEWER_THAN ${installed})
    set(ENV{PATH} "${NODE_BIN}:$ENV{PATH}")
    message(STATUS "Installing the page's packages (npm ci)")
    execute_process(COMMAND ${NPM} ci --no-audit --no-fund WORKING_DIRECTORY ${UI_DIR} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "npm ci failed in ${UI_DIR}")
    endif()
  endif()
  file(TOUCH ${STAMP})
  return()
endif()

find_program(ORVANTA_NPM npm)
if(NOT ORVANTA_NPM)
  message(FATAL_ERROR "npm is needed to build the page (ui/); run scripts/install-deps.sh, "
                      "or pass -DORVANTA_UI_DIST=<built dist folder>")
endif()
# Where the system's Node.js is too old, scripts/install-deps.sh fetches one into
# build/node; the page's tools run on it (when it is there) however the build is started.
set(ORVANTA_FETCHED_NODE ${CMAKE_SOURCE_DIR}/build/node/bin)

set(ORVANTA_UI_DIR ${CMAKE_SOURCE_DIR}/ui)
set(ORVANTA_ASSET_DIR ${ORVANTA_UI_DIR}/dist)
set(ORVANTA_UI_INSTALLED ${CMAKE_BINARY_DIR}/ui-packages.stamp)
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
  COMMAND ${CMAKE_COMMAND} -DUI_DIR=${ORVANTA_UI_DIR} -DNPM=${ORVANTA_NPM} -DNODE_BIN=${ORVANTA_FETCHED_NODE}
          -DSTAMP=${ORVANTA_UI_INSTALLED}
          -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${ORVANTA_UI_DIR}/package-lock.json ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Checking the page's packages")

add_custom_command(
  OUTPUT ${ORVANTA_UI_BUILT}
  COMMAND ${CMAKE_COMMAND} -E env --modify PATH=path_list_prepend:${ORVANTA_FETCHED_NODE} ${ORVANTA_NPM} run build
          --silent
  WORKING_DIRECTORY ${ORVANTA_UI_DIR}
  DEPENDS ${ORVANTA_UI_INSTALLED} ${ORVANTA_UI_SOURCES}
  COMMENT "Building the page (vite build)")

set(ORVANTA_ASSET_DEPS ${ORVANTA_UI_BUILT})

# Outside libraries the folders need beyond the base set, found once here. Each
# folder names the ones it uses on its orvanta_module line (CMakeLists.txt);
# ORVANTA_EXTRA_LIBS is linked into the program as well.
set(ORVANTA_EXTRA_LIBS "")
set(ORVANTA_DESKTOP_LIBS "")

# Scanner: TagLib reads tags and pictures, oneTBB reads files in parallel,
# libavformat gives the length of raw AAC streams.
if(NOT TARGET PkgConfig::TAGLIB)
  pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
endif()
list(APPEND ORVANTA_EXTRA_LIBS PkgConfig::TAGLIB)
if(NOT TARGET TBB::tbb)
  find_package(TBB REQUIRED)
endif()
list(APPEND ORVANTA_EXTRA_LIBS TBB::tbb)
if(NOT TARGET PkgConfig::AVFORMAT)
  pkg_check_modules(AVFORMAT REQUIRED IMPORTED_TARGET libavformat libavutil)
endif()
list(APPEND ORVANTA_EXTRA_LIBS PkgConfig::AVFORMAT)

# Tags and loudness: TagLib and oneTBB (above), RE2, libebur128, FFmpeg decoding.
if(NOT TARGET PkgConfig::RE2)
  pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
  list(APPEND ORVANTA_EXTRA_LIBS PkgConfig::RE2)
endif()
if(NOT TARGET PkgConfig::EBUR128)
  pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
  list(APPEND ORVANTA_EXTRA_LIBS PkgConfig::EBUR128)
endif()
if(NOT TARGET PkgConfig::LIBAV)
  pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libswresample libavutil)
  list(APPEND ORVANTA_EXTRA_LIBS PkgConfig::LIBAV)
endif()

# Output channel labels: the default sink's channel map from libpulse.
if(NOT TARGET PkgConfig::PULSE)
  pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
  list(APPEND ORVANTA_EXTRA_LIBS PkgConfig::PULSE)
endif()

# Receiver control: libcurl for the receiver's JSON-RPC API and device descriptions.
if(NOT TARGET CURL::libcurl)
  find_package(CURL REQUIRED)
endif()
list(APPEND ORVANTA_EXTRA_LIBS CURL::libcurl)

# Radio: libcurl (above) fetches stations and the station directory. The network
# settings of config/network.json (the maker's web address in the user agent, the
# station directory) are compiled in as radio/network_config.hpp.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/config/network.json)
file(READ ${CMAKE_SOURCE_DIR}/config/network.json ORVANTA_NETWORK_JSON)
string(JSON ORVANTA_MAKER_WEB_ADDRESS GET "${ORVANTA_NETWORK_JSON}" makerWebAddress)
string(JSON ORVANTA_STATION_DIRECTORY GET "${ORVANTA_NETWORK_JSON}" stationDirectory)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/radio/network_config.hpp @ONLY CONTENT [[
#pragma once
// Made by the build from config/network.json.
namespace orvanta::radio::config {
inline constexpr const char* kMakerWebAddress = "@ORVANTA_MAKER_WEB_ADDRESS@";
inline constexpr const char* kStationDirectory = "@ORVANTA_STATION_DIRECTORY@";
}  // namespace orvanta::radio::config
]])
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/radio/http_agent.cpp ${CMAKE_SOURCE_DIR}/src/radio/directory.cpp
  PROPERTIES INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/generated)

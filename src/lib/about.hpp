#pragma once
// The program's identity as the About section shows it, and the vendor's addresses.
namespace orvanta::about {

inline constexpr const char* kProductName = "Orvanta";
// The bundle identifier: the data and cache folders' name, the desktop application id.
inline constexpr const char* kBundleId = "com.brenmoor.orvanta";
// The version, made by the build from project() in CMakeLists.txt, where it is written.
extern const char* const kVersion;

// Opened by open_developer_link.
inline constexpr const char* kWebsiteUrl = "https://brenmoor.com/orvanta";
inline constexpr const char* kContactEmail = "hello@brenmoor.com";

}  // namespace orvanta::about

#pragma once
// Who the program is: the compiled-in identity, the same texts wherever the program names itself.
#include <array>
#include <string_view>

namespace corvanta::config {

inline constexpr std::string_view kProductName = "Corvanta";
inline constexpr std::string_view kVersion = "1.3.9";
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 3;
inline constexpr int kVersionPatch = 9;
inline constexpr std::string_view kIdentifier = "com.vorlumex.corvanta";
inline constexpr std::string_view kPackageName = "corvanta";
inline constexpr std::string_view kAuthors = "Corvanta";
inline constexpr std::string_view kDescription = "Corvanta native desktop client";
inline constexpr std::string_view kCompanyName = "vorlumex";

// Build settings: the interface project's development server and its output folder, relative to
// the configuration folder. The built program always serves the embedded files.
inline constexpr std::string_view kDevUrl = "http://localhost:1420/";
inline constexpr std::string_view kFrontendDist = "../dist";

inline constexpr std::array<std::string_view, 5> kBundleIcons = {
    "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"};
inline constexpr std::array<std::string_view, 2> kCapabilities = {"default", "desktop"};

inline constexpr std::string_view kDeepLinkScheme = "corvanta";
inline constexpr std::string_view kDatabaseUrl = "sqlite:corvanta.db";
inline constexpr std::string_view kMainWindowLabel = "main";

}  // namespace corvanta::config

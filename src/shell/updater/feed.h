#pragma once
// The update feed: {"version", "notes", "pub_date", "platforms": {"<os>-<arch>": {"url", "signature"}}}.
#include <string>

#include <nlohmann/json.hpp>

#include "common/result.h"
#include "shell/updater/semver.h"

namespace corvanta::shell::updater {

inline constexpr const char* kPlatformKey = "linux-x86_64";

struct FeedEntry {
  std::string version;  // as the feed writes it, without a leading "v"
  Version parsed;
  std::string notes;
  std::string pub_date;
  std::string url;
  std::string signature;
  nlohmann::ordered_json raw;
};

Result<FeedEntry> parse_feed(const std::string& body, const std::string& platform = kPlatformKey);

// Fills the endpoint placeholders {{current_version}}, {{target}}, {{arch}} and {{bundle_type}}.
std::string expand_endpoint(std::string endpoint, const std::string& current_version);

}  // namespace corvanta::shell::updater

#pragma once
// Semantic versions ("1.3.9", "v1.4.0-beta.2+build.5") and their precedence.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvanta::shell::updater {

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // pre-release identifiers; empty for a release
};

std::optional<Version> parse_version(const std::string& text);
// <0, 0, >0 as a is lower than, equal to or higher than b (build metadata ignored).
int compare(const Version& a, const Version& b);

}  // namespace corvanta::shell::updater

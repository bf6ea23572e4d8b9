#pragma once
// From a request target to the file the asset server sends. Works on the asset table only: no
// request can reach the file system, and "..", encoded dots or NUL are just names not found.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/assets.h"

namespace corvanta::lib {

struct ResolvedAsset {
  std::string path;          // the table path that was found ("/index.html" after a fallback)
  std::string bytes;         // decoded
  std::string content_type;  // from the requested path and the bytes
  bool html = false;         // the found path ends in ".html": the policy applies
};

// Percent-decodes; bytes that do not form UTF-8 become U+FFFD.
std::string percent_decode_lossy(std::string_view s);

using DebugLog = std::function<void(const std::string& line)>;

// The table path a request path names before any fallback ("/" for "index.html").
std::string table_path(std::string_view request_path);

// Whether an If-None-Match value ("*", or a list of entity tags, weak or strong) names `tag`.
bool tag_matches(std::string_view if_none_match, std::string_view tag);

// Resolves a request path (not yet decoded) with the fallbacks "<p>.html", "<p>/index.html" and
// "index.html"; each fallback is reported to `log`. Nothing only when the table has no
// "/index.html" either.
std::optional<ResolvedAsset> resolve_asset(const shell::AssetProvider& assets, std::string_view request_path,
                                           const DebugLog& log = {});

}  // namespace corvanta::lib

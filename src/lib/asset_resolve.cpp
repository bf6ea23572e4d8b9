/*
 * Turns a request path into an asset's bytes and matches cache validators against its tag. A path
 * is percent-decoded and loses one slash at each end to give a table name, which the lookup tries
 * as it stands and then through three fallbacks. The same name backs the path helper, so a caller
 * can find a tag before fetching bytes.
 */
#include "lib/asset_resolve.h"

#include "common/percent.h"
#include "common/utf8.h"
#include "lib/content_type.h"

namespace corvanta::lib {

namespace {

// Control characters and the like are shown escaped, so a request cannot forge log lines.
std::string printable(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7f) {
      static const char* d = "0123456789abcdef";
      out += "\\x";
      // High nibble first: a newline (0x0a) is logged as \x0a.
      out += d[c >> 4];
      out += d[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

}  // namespace

std::string percent_decode_lossy(std::string_view s) { return utf8::to_valid_lossy(percent_decode(s)); }

namespace {

// The request path as a table name without its leading slash: "index.html" for the root.
std::string table_name(std::string_view request_path) {
  std::string path = percent_decode_lossy(request_path);
  // Decoding has already happened, so an encoded slash is trimmed too: "/docs%2F" gives "docs".
  // For "/" this leaves nothing, and the index name steps in.
  if (!path.empty() && path.back() == '/') path.pop_back();
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (path.empty()) path = "index.html";
  return path;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string table_path(std::string_view request_path) { return "/" + table_name(request_path); }

bool tag_matches(std::string_view if_none_match, std::string_view tag) {
  // Without a tag nothing matches, not even "*".
  if (tag.empty()) return false;
  // If-None-Match compares weakly: "W/" does not matter.
  while (!if_none_match.empty()) {
    std::size_t comma = if_none_match.find(',');
    std::string_view one = trim(if_none_match.substr(0, comma));
    if (one == "*") return true;
    // Only the list side loses its prefix, so `tag` must come without one.
    if (one.starts_with("W/")) one.remove_prefix(2);
    if (one == tag) return true;
    if (comma == std::string_view::npos) break;
    if_none_match.remove_prefix(comma + 1);
  }
  return false;
}

std::optional<ResolvedAsset> resolve_asset(const shell::AssetProvider& assets, std::string_view request_path,
                                           const DebugLog& log) {
  std::string path = table_name(request_path);

  auto note = [&](const std::string& line) {
    if (log) log(printable(line));
  };
  // Holds the last key tried: "docs" goes through "/docs", "/docs.html", "/docs/index.html", then
  // "/index.html".
  std::string found = "/" + path;
  auto bytes = assets.get(found);
  if (!bytes) {
    note("Asset `" + path + "` not found; fallback to " + path + ".html");
    found = "/" + path + ".html";
    bytes = assets.get(found);
  }
  if (!bytes) {
    note("Asset `" + path + "` not found; fallback to " + path + "/index.html");
    found = "/" + path + "/index.html";
    bytes = assets.get(found);
  }
  if (!bytes) {
    note("Asset `" + path + "` not found; fallback to index.html");
    found = "/index.html";
    bytes = assets.get(found);
  }
  if (!bytes) return std::nullopt;

  ResolvedAsset r;
  // Must run before the bytes are moved out below.
  r.content_type = content_type(path, *bytes);
  r.bytes = std::move(*bytes);
  // Reads `found` before the move empties it.
  r.html = found.ends_with(".html");
  r.path = std::move(found);
  return r;
}

}  // namespace corvanta::lib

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

std::optional<ResolvedAsset> resolve_asset(const shell::AssetProvider& assets, std::string_view request_path,
                                           const DebugLog& log) {
  std::string path = percent_decode_lossy(request_path);
  if (!path.empty() && path.back() == '/') path.pop_back();
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (path.empty()) path = "index.html";

  auto note = [&](const std::string& line) {
    if (log) log(printable(line));
  };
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
  r.content_type = content_type(path, *bytes);
  r.bytes = std::move(*bytes);
  r.html = found.ends_with(".html");
  r.path = std::move(found);
  return r;
}

}  // namespace corvanta::lib

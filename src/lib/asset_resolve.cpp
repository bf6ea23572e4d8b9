#include "lib/asset_resolve.h"

#include "lib/content_type.h"

namespace corvanta::lib {

std::string_view target_path(std::string_view target) {
  auto end = target.find_first_of("?#");
  return target.substr(0, end);
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one.
std::size_t utf8_sequence(const std::string& s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return 1;
  std::size_t n;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c == 0xE0) n = 3, lo = 0xA0;
  else if (c >= 0xE1 && c <= 0xEC) n = 3;
  else if (c == 0xED) n = 3, hi = 0x9F;
  else if (c >= 0xEE && c <= 0xEF) n = 3;
  else if (c == 0xF0) n = 4, lo = 0x90;
  else if (c >= 0xF1 && c <= 0xF3) n = 4;
  else if (c == 0xF4) n = 4, hi = 0x8F;
  else return 0;
  if (i + n > s.size()) return 0;
  if (b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
  return n;
}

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

std::string percent_decode_lossy(std::string_view s) {
  std::string raw;
  raw.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      int h = hex_value(s[i + 1]), l = hex_value(s[i + 2]);
      if (h >= 0 && l >= 0) {
        raw += static_cast<char>(h * 16 + l);
        i += 2;
        continue;
      }
    }
    raw += s[i];
  }
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    std::size_t n = utf8_sequence(raw, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(raw, i, n);
      i += n;
    }
  }
  return out;
}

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

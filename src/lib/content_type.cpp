/*
 * Picks the MIME type for a served file from its requested path and its bytes. content_type tries
 * the name for SVG, then the signature checks, then the extension table, and an empty view from
 * either helper means "go on to the next step". The helpers return views of string literals, so
 * their results stay valid after the input is gone. No state is kept between calls.
 */
#include "lib/content_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "common/ascii.h"

namespace corvanta::lib {

namespace {

// substr clamps to the length of s, so input shorter than the prefix compares unequal instead of
// reading past the end.
bool starts(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Only s is folded, so the prefix must be given in lower case.
bool istarts(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

std::string_view sniff_content_type(std::string_view b) {
  using namespace std::string_view_literals;
  if (starts(b, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (starts(b, "\xff\xd8\xff"sv)) return "image/jpeg";
  if (starts(b, "GIF87a") || starts(b, "GIF89a")) return "image/gif";
  // Bytes 4 to 7 are skipped, and the size test keeps substr(8, 4) from throwing on short input.
  // Other RIFF kinds fall through.
  if (starts(b, "RIFF") && b.size() >= 12 && b.substr(8, 4) == "WEBP") return "image/webp";
  if (starts(b, "RIFF") && b.size() >= 12 && b.substr(8, 4) == "WAVE") return "audio/x-wav";
  // The sv suffix keeps the zero bytes; as a plain C string this prefix would end at once and
  // match every file.
  if (starts(b, "\x00\x00\x01\x00"sv) && b.size() >= 6) return "image/x-icon";
  if (starts(b, "%PDF-")) return "application/pdf";
  // The literal is split because "\x00asm" would take the a as a further hex digit of the escape.
  if (starts(b,
             "\x00"
             "asm"sv))
    return "application/wasm";
  if (starts(b, "PK\x03\x04"sv)) return "application/zip";
  if (starts(b, "\x1f\x8b"sv)) return "application/gzip";
  if (starts(b, "ID3") || starts(b, "\xff\xfb"sv) || starts(b, "\xff\xf3"sv) || starts(b, "\xff\xf2"sv)) return "audio/mpeg";
  if (starts(b, "OggS")) return "audio/ogg";
  if (starts(b, "fLaC")) return "audio/x-flac";
  // The marker sits at offset 4, after four bytes that are not checked.
  if (b.size() >= 12 && b.substr(4, 4) == "ftyp") return "video/mp4";
  if (starts(b, "\x1a\x45\xdf\xa3"sv)) return "video/webm";
  if (starts(b, "\x00\x01\x00\x00\x00"sv) || starts(b, "OTTO")) return "application/font-sfnt";
  if (starts(b, "wOFF") || starts(b, "wOF2")) return "application/font-woff";
  // Markup: optional byte-order mark and white space, then a doctype or an html element.
  std::string_view t = b;
  if (starts(t, "\xef\xbb\xbf"sv)) t.remove_prefix(3);
  while (!t.empty() && (t[0] == ' ' || t[0] == '\t' || t[0] == '\n' || t[0] == '\r')) t.remove_prefix(1);
  // Only the start of the tag is compared, so "<HTML lang=..." matches too.
  if (istarts(t, "<!doctype html") || istarts(t, "<html")) return "text/html";
  if (starts(t, "<?xml")) return "text/xml";
  return "";
}

std::string_view extension_content_type(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 26> kTypes{{
      {"html", "text/html"},        {"htm", "text/html"},        {"js", "text/javascript"}, {"mjs", "text/javascript"},
      {"css", "text/css"},          {"svg", "image/svg+xml"},    {"png", "image/png"},      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},       {"gif", "image/gif"},        {"webp", "image/webp"},    {"ico", "image/x-icon"},
      {"json", "application/json"}, {"map", "application/json"}, {"txt", "text/plain"},     {"wasm", "application/wasm"},
      {"woff", "font/woff"},        {"woff2", "font/woff2"},     {"ttf", "font/ttf"},       {"otf", "font/otf"},
      {"mp3", "audio/mpeg"},        {"wav", "audio/wav"},        {"ogg", "audio/ogg"},      {"mp4", "video/mp4"},
      {"webm", "video/webm"},       {"pdf", "application/pdf"},
  }};
  auto slash = path.rfind('/');
  auto dot = path.rfind('.');
  // A dot before the last slash belongs to a directory: "/v1.2/readme" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "";
  // The table is in lower case, so "LOGO.PNG" is looked up as "png". Only the part after the last
  // dot counts.
  std::string ext = ascii_lower(path.substr(dot + 1));
  for (const auto& [e, t] : kTypes)
    if (e == ext) return t;
  return "";
}

std::string content_type(std::string_view requested_path, std::string_view bytes) {
  std::string lowered = ascii_lower(requested_path);
  // Must precede sniffing, which would label an SVG that opens with "<?xml" as text/xml.
  if (lowered.ends_with(".svg")) return "image/svg+xml";
  // Bytes win over the name: a .woff file starting with "wOFF" gets application/font-woff, not the
  // table's font/woff.
  if (auto t = sniff_content_type(bytes); !t.empty()) return std::string(t);
  if (auto t = extension_content_type(requested_path); !t.empty()) return std::string(t);
  return "application/octet-stream";
}

}  // namespace corvanta::lib

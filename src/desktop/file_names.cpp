#include "desktop/file_names.h"

#include "common/percent.h"
#include "common/utf8.h"

namespace corvanta::desktop {
namespace {

constexpr char kDefaultName[] = "download";

// Characters that can make a name display differently from what it is: C0/C1 controls, DEL and
// the bidirectional formatting marks (RLO and friends can disguise "exe.pdf" as "fdp.exe").
bool is_hidden_control(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

std::string suggested_file_name(const std::map<std::string, std::string>& headers) {
  // Header names arrive lower-cased; the first value of a repeated header is the one kept.
  auto it = headers.find("x-file-name");
  if (it == headers.end()) return kDefaultName;
  for (unsigned char c : it->second)
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return kDefaultName;
  // The page chooses this name: like a download's, it keeps only its last path segment and loses
  // control and bidirectional-formatting characters, so it can neither steer the dialog to
  // another folder nor disguise its extension.
  return download_file_name(percent_decode(it->second, /*plus_as_space=*/true));
}

std::string_view split_last_path_segment(std::string_view text) {
  // '/' and '\\' are ASCII and never occur inside a multi-byte UTF-8 character.
  size_t pos = text.find_last_of("/\\");
  return pos == std::string_view::npos ? text : text.substr(pos + 1);
}

std::string download_file_name(std::string_view file_name) {
  std::string valid = utf8::to_valid_lossy(split_last_path_segment(file_name));
  std::string cleaned;
  size_t pos = 0;
  while (pos < valid.size()) {
    char32_t cp = utf8::next(valid, pos);
    if (!is_hidden_control(cp) || utf8::is_white_space(cp)) utf8::append(cleaned, cp);
  }
  // White space controls (TAB, LF, ...) are trimmed at the ends; inside the name they go too.
  std::string out;
  std::string_view trimmed = utf8::trim_white_space(cleaned);
  pos = 0;
  while (pos < trimmed.size()) {
    char32_t cp = utf8::next(trimmed, pos);
    if (!is_hidden_control(cp)) utf8::append(out, cp);
  }
  if (out.empty()) return kDefaultName;
  return out;
}

}  // namespace corvanta::desktop

/*
 * Recognises the application's own links among command-line arguments, normalises them and keeps
 * one recorded list for the process. startup_deep_links picks a single candidate and hands it to
 * parse_scheme_url, which takes the text apart into scheme, authority, path, query and fragment
 * and joins the encoded pieces again; an empty string means refusal. record_deep_links stores a
 * list once and current_deep_links reads it, both under one mutex. The parsing functions share no
 * changeable state.
 */
#include "lib/deep_links.h"

#include <cctype>
#include <mutex>
#include <string_view>

namespace corvanta::lib {

namespace {
std::mutex g_mutex;
// A flag of its own, because an empty list also counts as recorded and blocks later ones.
bool g_recorded = false;
std::vector<std::string> g_links;
constexpr char kPrefix[] = "corvanta://";
}  // namespace

std::vector<std::string> current_deep_links() {
  std::lock_guard lock(g_mutex);
  // The copy is made while the lock is held, so callers never share the guarded vector.
  return g_links;
}

bool record_deep_links(std::vector<std::string> links) {
  std::lock_guard lock(g_mutex);
  if (g_recorded) return false;
  g_recorded = true;
  g_links = std::move(links);
  return true;
}

// rfind from position 0 can match only at the start. The comparison is case-sensitive, whereas
// parse_scheme_url lower-cases the scheme first.
bool is_deep_link(const std::string& arg) { return arg.rfind(kPrefix, 0) == 0; }

std::vector<std::string> deep_link_args(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (const auto& a : args)
    if (is_deep_link(a)) out.push_back(a);
  return out;
}

}  // namespace corvanta::lib

namespace corvanta::lib {

namespace {

bool is_c0_or_space(unsigned char c) { return c <= 0x20; }

// Percent-encodes bytes outside printable ASCII and those in `extra`; existing escapes stay.
std::string encode(std::string_view s, std::string_view extra) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    // UTF-8 bytes above 0x7e become escapes one by one, so C3 A9 turns into "%C3%A9". "%" is in
    // none of the sets passed here, so "%20" is not escaped twice.
    if (c < 0x20 || c >= 0x7f || extra.find(static_cast<char>(c)) != std::string_view::npos) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool dot_segment(std::string_view s) { return s == "." || s == "%2e" || s == "%2E"; }
bool dotdot_segment(std::string_view s) {
  if (s.size() < 2) return false;
  std::string l;
  for (char c : s) l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// A path below an authority or starting with "/": dot segments resolved, then encoded.
std::string normal_path(std::string_view path) {
  std::vector<std::string> segments;
  // Starts at 1 because both callers pass a path with a leading "/".
  std::size_t start = 1;
  bool trailing_slash = false;
  while (start <= path.size()) {
    auto end = path.find('/', start);
    std::string_view seg = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    bool last = end == std::string_view::npos;
    if (dotdot_segment(seg)) {
      // ".." at the root has nothing to remove and is ignored. "/a/./b/../c" becomes "/a/c", and
      // "/a/b/.." becomes "/a/", since a final dot segment leaves a slash.
      if (!segments.empty()) segments.pop_back();
      trailing_slash = last;
    } else if (dot_segment(seg)) {
      trailing_slash = last;
    } else {
      segments.push_back(encode(seg, " \"#<>?`{}"));
      trailing_slash = false;
    }
    if (last) break;
    start = end + 1;
  }
  std::string out;
  for (const auto& s : segments) out += "/" + s;
  if (trailing_slash || out.empty()) out += "/";
  return out;
}

}  // namespace

std::string parse_scheme_url(const std::string& raw) {
  // Leading/trailing controls and spaces are dropped, tabs and line breaks removed.
  std::size_t b = 0, e = raw.size();
  while (b < e && is_c0_or_space(static_cast<unsigned char>(raw[b]))) ++b;
  while (e > b && is_c0_or_space(static_cast<unsigned char>(raw[e - 1]))) --e;
  std::string input;
  for (std::size_t i = b; i < e; ++i)
    if (raw[i] != '\t' && raw[i] != '\n' && raw[i] != '\r') input += raw[i];

  auto colon = input.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(input[i]);
    if (!(std::isalnum(c) || c == '+' || c == '-' || c == '.') || (i == 0 && !std::isalpha(c))) return {};
    scheme += static_cast<char>(std::tolower(c));
  }
  if (scheme != "corvanta") return {};

  std::string_view rest = std::string_view(input).substr(colon + 1);
  std::string fragment, query;
  // The flags record that the mark was there, so a bare "?" or "#" with nothing after it is kept.
  bool has_fragment = false, has_query = false;
  // The fragment is cut off before the query, because a "?" after "#" belongs to the fragment.
  if (auto h = rest.find('#'); h != std::string_view::npos) {
    fragment = encode(rest.substr(h + 1), " \"<>`");
    has_fragment = true;
    rest = rest.substr(0, h);
  }
  if (auto q = rest.find('?'); q != std::string_view::npos) {
    query = encode(rest.substr(q + 1), " \"#<>");
    has_query = true;
    rest = rest.substr(0, q);
  }

  std::string out = scheme + ":";
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    std::string userinfo;
    // The last "@" ends the user part; earlier ones are encoded as %40.
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
      std::string_view ui = authority.substr(0, at);
      auto c = ui.find(':');
      std::string user = encode(ui.substr(0, c), " \"#<>?`{}/:;=@[\\]^|");
      std::string pass = c == std::string_view::npos ? "" : encode(ui.substr(c + 1), " \"#<>?`{}/:;=@[\\]^|");
      // An empty password loses its colon: "u:@h" becomes "u@h", and "@h" becomes "h".
      if (!user.empty() || !pass.empty()) userinfo = user + (pass.empty() ? "" : ":" + pass) + "@";
      authority = authority.substr(at + 1);
    }
    std::string_view host = authority, port;
    if (auto c = authority.find(':'); c != std::string_view::npos) {
      host = authority.substr(0, c);
      port = authority.substr(c + 1);
    }
    // Characters an opaque host may not hold make the whole text no URL.
    if (host.find_first_of(" #/:<>?@[\\]^|") != std::string_view::npos) return {};
    std::string port_text;
    if (!port.empty()) {
      // Checking the range after each digit stops long input before v can overflow. Leading zeros
      // vanish, so "0080" becomes ":80".
      unsigned long v = 0;
      for (char c : port) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return {};
        v = v * 10 + static_cast<unsigned long>(c - '0');
        if (v > 65535) return {};
      }
      port_text = ":" + std::to_string(v);
    }
    if (host.empty() && (!userinfo.empty() || !port_text.empty())) return {};
    out += "//" + userinfo + encode(host, "") + port_text;
    if (!path.empty()) out += normal_path(path);
  } else if (!rest.empty() && rest[0] == '/') {
    out += normal_path(rest);
  } else {
    out += encode(rest, "");
  }
  if (has_query) out += "?" + query;
  if (has_fragment) out += "#" + fragment;
  return out;
}

std::vector<std::string> startup_deep_links(const std::vector<std::string>& argv) {
  std::vector<std::string> args;
  for (std::size_t i = 1; i < argv.size(); ++i)
    if (argv[i] != "--test-mode") args.push_back(argv[i]);
  // The program name and the test flag are not counted; two or more remaining arguments give no
  // link, even if one of them is a valid link.
  if (args.size() != 1) return {};
  std::string url = parse_scheme_url(args[0]);
  if (url.empty()) return {};
  return {url};
}

}  // namespace corvanta::lib

/*
 * Parses an absolute URL into a Url record and writes it back in a normal form. parse_url trims
 * the text, reads the scheme and from it picks one of four ways on: authority, file, rooted path
 * or opaque path. Path, query and fragment follow, each starting where the part before left index
 * p. Hosts go through parse_host, which tells bracketed IPv6, opaque hosts, numeric IPv4 and
 * domain names apart. Components are stored already escaped, so pathname, without_query and href
 * only join them. A failure gives an error text and no partial Url.
 */
#include "common/url.h"

#include <array>
#include <cstdint>
#include <limits>

#include "common/percent.h"
#include "common/utf8.h"

namespace corvanta {
namespace {

constexpr char kEmptyHost[] = "empty host";
constexpr char kBadIdn[] = "invalid international domain name";
constexpr char kBadPort[] = "invalid port number";
constexpr char kBadIpv4[] = "invalid IPv4 address";
constexpr char kBadIpv6[] = "invalid IPv6 address";
constexpr char kBadDomainChar[] = "invalid domain character";
constexpr char kNoBase[] = "relative URL without a base";
constexpr char kTooLong[] = "URLs more than 4 GB are not supported";

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
// Valid only for characters that is_hex accepts; others give a meaningless number.
int hex_val(char c) { return is_digit(c) ? c - '0' : lower(c) - 'a' + 10; }

bool is_special_scheme(std::string_view s) {
  return s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp" || s == "file";
}

enum class Set { C0, Fragment, Query, SpecialQuery, Path, Userinfo };

// Tells whether a byte must be escaped in the given part of a URL. Control bytes, DEL and
// non-ASCII bytes are escaped in each set. '%' is in none of them, so escapes already present pass
// through encode_into unchanged: "%41" does not become "%2541".
bool in_set(unsigned char c, Set set) {
  if (c < 0x20 || c > 0x7E) return true;
  switch (set) {
    case Set::C0: return false;
    case Set::Fragment: return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case Set::Query: return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case Set::SpecialQuery: return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '\'';
    case Set::Path:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' || c == '`' || c == '{' || c == '}';
    case Set::Userinfo:
      return in_set(c, Set::Path) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || c == '[' || c == '\\' ||
             c == ']' || c == '^' || c == '|';
  }
  return false;
}

void encode_into(std::string& out, std::string_view in, Set set) {
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : in) {
    if (in_set(c, set)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += char(c);
    }
  }
}

// ---- IPv4 ----

// Parses one IPv4 part; nullopt on failure.
std::optional<uint64_t> ipv4_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int radix = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    radix = 16;
    s.remove_prefix(2);
  } else if (s.size() >= 2 && s[0] == '0') {
    radix = 8;
    s.remove_prefix(1);
  }
  // A bare "0x" counts as zero. A lone "0" is too short for the octal branch and is read as
  // decimal.
  if (s.empty()) return 0;
  uint64_t v = 0;
  for (char c : s) {
    int d;
    if (radix == 16 && is_hex(c)) d = hex_val(c);
    else if (radix == 10 && is_digit(c)) d = c - '0';
    else if (radix == 8 && c >= '0' && c <= '7') d = c - '0';
    else return std::nullopt;
    v = v * radix + d;
    if (v > 0xFFFFFFFFFFull) v = 0xFFFFFFFFFFull;  // saturate: anything this big fails anyway
  }
  return v;
}

// Keeps empty parts, so "1.2." gives "1", "2" and "". The result has at least one part even for
// empty input, which lets the callers use back() unchecked.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = s.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(s.substr(start));
      break;
    }
    parts.push_back(s.substr(start, dot - start));
    start = dot + 1;
  }
  return parts;
}

bool ends_in_number(std::string_view s) {
  auto parts = split_dots(s);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  if (!last.empty()) {
    bool digits = true;
    for (char c : last) digits = digits && is_digit(c);
    if (digits) return true;
  }
  return ipv4_number(last).has_value();
}

Result<std::string> parse_ipv4(std::string_view s) {
  auto parts = split_dots(s);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return err(kBadIpv4);
  std::vector<uint64_t> nums;
  for (auto p : parts) {
    auto n = ipv4_number(p);
    if (!n) return err(kBadIpv4);
    nums.push_back(*n);
  }
  for (size_t i = 0; i + 1 < nums.size(); ++i)
    if (nums[i] > 255) return err(kBadIpv4);
  uint64_t limit = 1ull << (8 * (5 - nums.size()));
  if (nums.back() >= limit) return err(kBadIpv4);
  uint64_t addr = nums.back();
  for (size_t i = 0; i + 1 < nums.size(); ++i) addr += nums[i] << (8 * (3 - i));
  return std::to_string((addr >> 24) & 255) + "." + std::to_string((addr >> 16) & 255) + "." +
         std::to_string((addr >> 8) & 255) + "." + std::to_string(addr & 255);
}

// ---- IPv6 ----

Result<std::string> parse_ipv6(std::string_view in) {
  // piece is the next of the eight 16-bit pieces to fill. compress is the index just after the
  // zero piece that "::" stands for, or -1 while none was seen.
  std::array<uint16_t, 8> a{};
  int piece = 0;
  int compress = -1;
  size_t p = 0;
  auto at = [&](size_t i) -> char { return i < in.size() ? in[i] : '\0'; };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return err(kBadIpv6);
    p += 2;
    compress = ++piece;
  }
  while (p < in.size()) {
    if (piece == 8) return err(kBadIpv6);
    if (at(p) == ':') {
      // A second "::" would leave the number of zeros in each run undecided.
      if (compress != -1) return err(kBadIpv6);
      ++p;
      compress = ++piece;
      continue;
    }
    int value = 0, length = 0;
    while (length < 4 && p < in.size() && is_hex(in[p])) {
      value = value * 16 + hex_val(in[p]);
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return err(kBadIpv6);
      // The digits just read as hexadecimal belong to a dotted IPv4 tail, so go back and read them
      // as decimal. The tail fills two pieces, hence at most six before it.
      p -= length;
      if (piece > 6) return err(kBadIpv6);
      int seen = 0;
      while (p < in.size()) {
        int v4 = -1;
        if (seen > 0) {
          if (in[p] == '.' && seen < 4) ++p;
          else return err(kBadIpv6);
        }
        if (!is_digit(at(p))) return err(kBadIpv6);
        while (is_digit(at(p))) {
          int n = in[p] - '0';
          if (v4 == -1) v4 = n;
          else if (v4 == 0) return err(kBadIpv6);
          else v4 = v4 * 10 + n;
          if (v4 > 255) return err(kBadIpv6);
          ++p;
        }
        // Two decimal numbers share a piece, the first in the high byte: "1.2" gives 0x0102.
        a[piece] = uint16_t(a[piece] * 0x100 + v4);
        ++seen;
        if (seen == 2 || seen == 4) ++piece;
      }
      if (seen != 4) return err(kBadIpv6);
      break;
    } else if (at(p) == ':') {
      ++p;
      // A single colon must be followed by something, so "1:" is refused.
      if (p >= in.size()) return err(kBadIpv6);
    } else if (p < in.size()) {
      return err(kBadIpv6);
    }
    a[piece++] = uint16_t(value);
  }
  if (compress != -1) {
    int swaps = piece - compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(a[piece], a[compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return err(kBadIpv6);
  }
  // Serialise, compressing the first longest run of two or more zero pieces.
  int best = -1, best_len = 1;
  for (int i = 0; i < 8;) {
    if (a[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && a[j] == 0) ++j;
    if (j - i > best_len) {
      best = i;
      best_len = j - i;
    }
    i = j;
  }
  static const char kHex[] = "0123456789abcdef";
  std::string out = "[";
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && a[i] == 0) continue;
    ignore0 = false;
    if (i == best) {
      // The piece before the run has already written its own ':', so one more completes the "::";
      // at index 0 both are needed.
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    std::string h;
    uint16_t v = a[i];
    do {
      h.insert(h.begin(), kHex[v & 15]);
      v >>= 4;
    } while (v);
    out += h;
    if (i != 7) out += ':';
  }
  return out + "]";
}

// ---- domains ----

bool forbidden_host(unsigned char c) {
  switch (c) {
    case 0:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|': return true;
    default: return false;
  }
}
// parse_host applies this after decoding, so "%2541", which decodes to "%41", is refused for its
// remaining '%'.
bool forbidden_domain(unsigned char c) { return forbidden_host(c) || c <= 0x1F || c == '%' || c == 0x7F; }

// RFC 3492 encoding of one label's code points; nothing when the label is too long to encode.
std::optional<std::string> punycode(const std::u32string& in) {
  const uint32_t base = 36, tmin = 1, tmax = 26, skew = 38, damp = 700;
  auto digit = [](uint32_t d) { return char(d < 26 ? 'a' + d : '0' + d - 26); };
  // Recomputes the bias after each encoded character, so that later deltas of similar size take
  // few digits.
  auto adapt = [&](uint32_t delta, uint32_t points, bool first) {
    delta = first ? delta / damp : delta / 2;
    delta += delta / points;
    uint32_t k = 0;
    while (delta > ((base - tmin) * tmax) / 2) {
      delta /= base - tmin;
      k += base;
    }
    return k + (base - tmin + 1) * delta / (delta + skew);
  };
  std::string out;
  for (char32_t c : in)
    if (c < 0x80) out += char(c);
  uint32_t b = uint32_t(out.size()), h = b;
  // The delimiter is written only when there are ASCII characters to set apart.
  if (b) out += '-';
  uint32_t n = 128, delta = 0, bias = 72;
  while (h < in.size()) {
    uint32_t m = std::numeric_limits<uint32_t>::max();
    for (char32_t c : in)
      if (c >= n && c < m) m = c;
    // The RFC's overflow checks: a long label of high code points would wrap the counter.
    const uint32_t max = std::numeric_limits<uint32_t>::max();
    if (m - n > (max - delta) / (h + 1)) return std::nullopt;
    // delta counts the steps skipped on the way to the next code point. For "bücher" five ASCII
    // characters are already out, so it is (252 - 128) * 6 = 744, then 745 after passing 'b'. That
    // is written as "kva", and the label becomes "bcher-kva".
    delta += (m - n) * (h + 1);
    n = m;
    for (char32_t c : in) {
      if (c < n && ++delta == 0) return std::nullopt;
      if (c == n) {
        uint32_t q = delta;
        for (uint32_t k = base;; k += base) {
          uint32_t t = k <= bias ? tmin : (k >= bias + tmax ? tmax : k - bias);
          if (q < t) break;
          out += digit(t + (q - t) % (base - t));
          q = (q - t) / (base - t);
        }
        out += digit(q);
        bias = adapt(delta, h + 1, h == b);
        delta = 0;
        ++h;
      }
    }
    ++delta;
    ++n;
  }
  return out;
}

// Lower-cases ASCII and writes labels with other characters in their "xn--" form. (Full UTS 46
// mapping is not applied: non-ASCII letters are taken as written.)
Result<std::string> domain_to_ascii(std::string_view domain) {
  if (!utf8::valid(domain)) return err(kBadIdn);
  std::string out;
  size_t pos = 0;
  std::u32string label;
  bool non_ascii = false;
  // Finishes the label gathered so far and resets it for the next one. It must run once more after
  // the loop, as the last label has no separator behind it.
  auto flush = [&]() -> Status {
    if (non_ascii) {
      for (char32_t& c : label) {
        if (c == 0xFFFD || (c >= 0xD800 && c <= 0xDFFF)) return err(kBadIdn);
        // punycode copies ASCII characters as they stand, so they have to be lower-cased first.
        if (c < 0x80) c = char32_t(lower(char(c)));
      }
      // An "xn--" label is already encoded: one with other characters cannot be decoded.
      if (label.size() >= 4 && label.compare(0, 4, U"xn--") == 0) return err(kBadIdn);
      auto encoded = punycode(label);
      if (!encoded) return err(kBadIdn);
      out += "xn--" + *encoded;
    } else {
      for (char32_t c : label) out += lower(char(c));
    }
    label.clear();
    non_ascii = false;
    return {};
  };
  while (pos < domain.size()) {
    char32_t c = utf8::next(domain, pos);
    // Ideographic and fullwidth full stops separate labels too.
    if (c == '.' || c == 0x3002 || c == 0xFF0E || c == 0xFF61) {
      if (auto s = flush(); !s) return std::move(s).take_error();
      out += '.';
      continue;
    }
    if (c >= 0x80) non_ascii = true;
    label += c;
  }
  if (auto s = flush(); !s) return std::move(s).take_error();
  return out;
}

Result<std::string> parse_host(std::string_view input, bool special) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']') return err(kBadIpv6);
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  // Hosts of other schemes are opaque: they are not decoded, lower-cased or read as IPv4, and may
  // be empty.
  if (!special) {
    for (unsigned char c : input)
      if (forbidden_host(c)) return err(kBadDomainChar);
    std::string out;
    encode_into(out, input, Set::C0);
    return out;
  }
  if (input.empty()) return err(kEmptyHost);
  // Decoding comes before the checks so that an escaped delimiter is caught too: "a%2Fb" becomes
  // "a/b" and is refused.
  std::string decoded = percent_decode(input);
  auto ascii = domain_to_ascii(decoded);
  if (!ascii) return ascii;
  if (ascii->empty()) return err(kEmptyHost);
  for (unsigned char c : *ascii)
    if (forbidden_domain(c)) return err(kBadDomainChar);
  // Tested on the converted name, in which the other full stops have become '.', so an address
  // spelt with them is read as IPv4 too.
  if (ends_in_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

bool single_dot(std::string_view s) { return s == "." || s == "%2e" || s == "%2E"; }
// Escaped dots count as dots: encode_into would leave "%2e%2e" as it is, and the segment would
// stay in the path unresolved.
bool double_dot(std::string_view s) {
  if (s == "..") return true;
  if (s.size() == 4)
    return (s[0] == '.' && (s.substr(1) == "%2e" || s.substr(1) == "%2E")) ||
           ((s.substr(0, 3) == "%2e" || s.substr(0, 3) == "%2E") && s[3] == '.');
  if (s.size() == 6) {
    auto a = s.substr(0, 3), b = s.substr(3);
    return (a == "%2e" || a == "%2E") && (b == "%2e" || b == "%2E");
  }
  return false;
}
// With normalized set only the stored form "C:" matches; input may also say "C|", which parse_url
// rewrites.
bool windows_drive_letter(std::string_view s, bool normalized) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || (!normalized && s[1] == '|'));
}

}  // namespace

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool Url::special() const { return is_special_scheme(scheme); }

std::uint16_t Url::port_or_default() const {
  if (port) return *port;
  // 0 stands for a scheme without a known default port.
  return default_port(scheme).value_or(0);
}

std::string Url::pathname() const {
  if (opaque_path) return opaque;
  std::string out;
  for (auto& seg : path) out += "/" + seg;
  return out;
}

std::string Url::without_query() const {
  std::string out = scheme + ":";
  if (host) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += "@";
    }
    out += *host;
    if (port) out += ":" + std::to_string(*port);
  } else if (!opaque_path && path.size() > 1 && path[0].empty()) {
    out += "/.";
  }
  out += pathname();
  return out;
}

std::string Url::href() const {
  std::string out = without_query();
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

Result<Url> parse_url(std::string_view raw) {
  if (raw.size() > std::numeric_limits<uint32_t>::max()) return err(kTooLong);
  // Leading and trailing C0 controls and spaces go; tabs and newlines go everywhere.
  size_t b = 0, e = raw.size();
  while (b < e && static_cast<unsigned char>(raw[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(raw[e - 1]) <= 0x20) --e;
  std::string in;
  in.reserve(e - b);
  for (size_t i = b; i < e; ++i)
    if (raw[i] != '\t' && raw[i] != '\n' && raw[i] != '\r') in += raw[i];

  Url url;
  size_t p = 0;
  // Reading past the end gives '\0', which matches none of the delimiters, so looking ahead needs
  // no bounds check.
  auto at = [&](size_t i) -> char { return i < in.size() ? in[i] : '\0'; };
  auto eof = [&](size_t i) { return i >= in.size(); };

  // Scheme.
  if (in.empty() || !is_alpha(in[0])) return err(kNoBase);
  while (p < in.size() && (is_alpha(in[p]) || is_digit(in[p]) || in[p] == '+' || in[p] == '-' || in[p] == '.'))
    url.scheme += lower(in[p++]);
  if (at(p) != ':') return err(kNoBase);
  ++p;
  const bool special = url.special();
  auto slash = [&](char c) { return c == '/' || (special && c == '\\'); };

  enum class Next { Authority, Path, Opaque, File };
  Next next;
  if (url.scheme == "file") {
    next = Next::File;
  } else if (special) {
    while (!eof(p) && (in[p] == '/' || in[p] == '\\')) ++p;
    next = Next::Authority;
  } else if (at(p) == '/' && at(p + 1) == '/') {
    p += 2;
    next = Next::Authority;
  } else if (at(p) == '/') {
    next = Next::Path;
  } else {
    next = Next::Opaque;
  }

  if (next == Next::Authority) {
    size_t end = p;
    while (!eof(end) && !slash(in[end]) && in[end] != '?' && in[end] != '#') ++end;
    std::string_view auth(in.data() + p, end - p);
    // The last '@' ends the user-info, so in "a@b@host" the name is "a@b", stored as "a%40b".
    size_t at_sign = auth.rfind('@');
    if (at_sign != std::string_view::npos) {
      std::string_view userinfo = auth.substr(0, at_sign);
      // The first colon splits name from password; later ones belong to the password and are
      // stored as "%3A".
      size_t colon = userinfo.find(':');
      encode_into(url.username, userinfo.substr(0, colon), Set::Userinfo);
      if (colon != std::string_view::npos) encode_into(url.password, userinfo.substr(colon + 1), Set::Userinfo);
      auth.remove_prefix(at_sign + 1);
      if (auth.empty()) return err(kEmptyHost);
    }
    // Host ends at a ':' outside brackets.
    size_t colon = std::string_view::npos;
    // Keeps the colons inside "[::1]:8080" from being taken for the one before the port.
    bool in_brackets = false;
    for (size_t i = 0; i < auth.size(); ++i) {
      if (auth[i] == '[') in_brackets = true;
      if (auth[i] == ']') in_brackets = false;
      if (auth[i] == ':' && !in_brackets) {
        colon = i;
        break;
      }
    }
    std::string_view host_text = auth.substr(0, colon);
    // A port needs a host in every scheme ("foo://:80/", "foo://u@:/x").
    if (host_text.empty() && (special || colon != std::string_view::npos)) return err(kEmptyHost);
    auto host = parse_host(host_text, special);
    if (!host) return std::move(host).take_error();
    url.host = std::move(*host);
    if (colon != std::string_view::npos) {
      std::string_view port_text = auth.substr(colon + 1);
      if (!port_text.empty()) {
        uint32_t port = 0;
        for (char c : port_text) {
          if (!is_digit(c)) return err(kBadPort);
          port = port * 10 + (c - '0');
          // Checked after each digit, so port cannot overflow however long the text is.
          if (port > 65535) return err(kBadPort);
        }
        // The scheme's own port is dropped, so http with and without ":80" gives the same href. A
        // scheme without a default yields nullopt, which differs from any number, so its port is
        // kept.
        if (default_port(url.scheme) != port) url.port = uint16_t(port);
      }
    }
    p = end;
  } else if (next == Next::File) {
    url.host = "";
    if (slash(at(p)) && slash(at(p + 1))) {
      size_t q = p + 2, end = q;
      while (!eof(end) && !slash(in[end]) && in[end] != '?' && in[end] != '#') ++end;
      std::string_view host_text(in.data() + q, end - q);
      if (windows_drive_letter(host_text, false)) {
        p = q;  // "file://C:/x": the drive letter is part of the path
      } else {
        if (!host_text.empty()) {
          auto host = parse_host(host_text, true);
          if (!host) return std::move(host).take_error();
          url.host = *host == "localhost" ? "" : std::move(*host);
        }
        p = end;
      }
    }
  }

  // Path.
  if (next == Next::Opaque) {
    size_t end = p;
    while (!eof(end) && in[end] != '?' && in[end] != '#') ++end;
    url.opaque_path = true;
    encode_into(url.opaque, std::string_view(in.data() + p, end - p), Set::C0);
    p = end;
  } else {
    bool has_path = true;
    if (slash(at(p))) ++p;
    else if (!special && (eof(p) || at(p) == '?' || at(p) == '#')) has_path = false;
    // Special schemes get at least one segment, so their empty path becomes "/"; the path of
    // another scheme may have none.
    while (has_path) {
      size_t end = p;
      while (!eof(end) && !slash(in[end]) && in[end] != '?' && in[end] != '#') ++end;
      std::string_view seg(in.data() + p, end - p);
      bool more = slash(at(end));
      if (double_dot(seg)) {
        // A leading drive letter is not removed by "..": the file path "/C:/../x" becomes "/C:/x".
        bool keep_drive = url.scheme == "file" && url.path.size() == 1 && windows_drive_letter(url.path[0], true);
        if (!url.path.empty() && !keep_drive) url.path.pop_back();
        // A closing ".." names a directory, and the empty last segment keeps its slash: "/a/b/.."
        // becomes "/a/".
        if (!more) url.path.emplace_back();
      } else if (single_dot(seg)) {
        if (!more) url.path.emplace_back();
      } else {
        std::string s;
        if (url.scheme == "file" && url.path.empty() && windows_drive_letter(seg, false)) {
          s = std::string{seg[0], ':'};
        } else {
          encode_into(s, seg, Set::Path);
        }
        url.path.push_back(std::move(s));
      }
      p = end;
      if (!more) break;
      ++p;
    }
  }
  if (at(p) == '?') {
    size_t end = in.find('#', p + 1);
    if (end == std::string::npos) end = in.size();
    // Set even when nothing follows the '?', so href keeps a bare "?".
    url.query.emplace();
    encode_into(*url.query, std::string_view(in.data() + p + 1, end - p - 1), special ? Set::SpecialQuery : Set::Query);
    p = end;
  }
  if (at(p) == '#') {
    url.fragment.emplace();
    encode_into(*url.fragment, std::string_view(in.data() + p + 1, in.size() - p - 1), Set::Fragment);
  }
  return url;
}

// Returns a view into address, whose characters must outlive it. Without '?' or '#' the search
// gives npos and the whole text stays.
std::string_view strip_query(std::string_view address) { return address.substr(0, address.find_first_of("?#")); }

// Works on the plain text without parsing it, so it also takes addresses that parse_url refuses.
// The query is cut first, so an '@' in it cannot be mistaken for the end of user-info.
std::string shown_address(std::string_view address) {
  std::string out(strip_query(address));
  auto colon = out.find(':');
  if (colon == std::string::npos) return out;
  // The authority starts after the scheme's colon and any slashes; user-info ends at its last '@'.
  auto start = out.find_first_not_of("/\\", colon + 1);
  if (start == std::string::npos) return out;
  auto end = out.find_first_of("/\\", start);
  // Searches backwards from just before the first slash after the authority, so an '@' in the
  // path, as in "h/a@b", is left alone.
  auto at = out.rfind('@', end == std::string::npos ? std::string::npos : end - 1);
  if (at == std::string::npos || at < start) return out;
  out.erase(start, at + 1 - start);
  return out;
}

}  // namespace corvanta

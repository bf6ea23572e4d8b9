/*
 * Parses version text into three numbers and a list of pre-release identifiers, and orders two
 * such results. parse_version peels off the prefix letter, the build metadata and the pre-release
 * part in turn, so only the dotted core is left to convert. Malformed input gives nullopt rather
 * than a partial version.
 */
#include "shell/updater/semver.h"

#include <cctype>

namespace corvanta::shell::updater {

namespace {

bool numeric(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::optional<std::uint64_t> number(const std::string& s) {
  // Nineteen digits always fit in 64 bits, so stoull cannot overflow. "0" passes but "01" does
  // not.
  if (!numeric(s) || (s.size() > 1 && s[0] == '0') || s.size() > 19) return std::nullopt;
  return std::stoull(s);
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    auto p = s.find(sep, start);
    // For the last part p is npos, and substr clamps the huge count to the end. Empty parts are
    // kept, so "1..2" gives three.
    out.push_back(s.substr(start, p - start));
    if (p == std::string::npos) return out;
    start = p + 1;
  }
}

}  // namespace

std::optional<Version> parse_version(const std::string& input) {
  std::string t = input;
  if (!t.empty() && (t[0] == 'v' || t[0] == 'V')) t.erase(0, 1);
  // Build metadata goes first because it may contain a dash: "1.0.0+a-b" must not yield the
  // pre-release "b".
  if (auto plus = t.find('+'); plus != std::string::npos) t.erase(plus);
  std::string pre;
  if (auto dash = t.find('-'); dash != std::string::npos) {
    pre = t.substr(dash + 1);
    t.erase(dash);
    if (pre.empty()) return std::nullopt;
  }
  auto core = split(t, '.');
  if (core.size() != 3) return std::nullopt;
  Version v;
  auto a = number(core[0]), b = number(core[1]), c = number(core[2]);
  if (!a || !b || !c) return std::nullopt;
  v.major = *a;
  v.minor = *b;
  v.patch = *c;
  if (!pre.empty()) {
    v.pre = split(pre, '.');
    for (const auto& id : v.pre) {
      if (id.empty()) return std::nullopt;
      for (char ch : id)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-') return std::nullopt;
    }
  }
  return v;
}

int compare(const Version& a, const Version& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  // A release ranks above its own pre-releases: 1.4.0 is higher than 1.4.0-beta.
  if (a.pre.empty() || b.pre.empty()) return a.pre.empty() == b.pre.empty() ? 0 : (a.pre.empty() ? 1 : -1);
  for (size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
    const auto &x = a.pre[i], &y = b.pre[i];
    bool nx = numeric(x), ny = numeric(y);
    if (nx && ny) {
      // Without leading zeros the longer number is the larger, so "9" ranks below "10" and no
      // conversion can overflow.
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (x != y) return x < y ? -1 : 1;
    } else if (nx != ny) {
      return nx ? -1 : 1;
    } else if (x != y) {
      return x < y ? -1 : 1;
    }
  }
  // When the shared identifiers are equal, the longer list wins: "beta" is below "beta.2".
  if (a.pre.size() != b.pre.size()) return a.pre.size() < b.pre.size() ? -1 : 1;
  return 0;
}

}  // namespace corvanta::shell::updater

/*
 * Builds the content security policy as text and adapts it to each page served. build_csp writes
 * the base policy from the profile; apply_csp parses such a text into directives, swaps the
 * placeholders in the page for nonces, adds those nonces and the file hashes to the script and
 * style directives, and joins everything back into a header value. No state is kept between calls,
 * and randomness comes in as a function, a shape that random_nonce fits.
 */
#include "lib/csp.h"

#include <sys/random.h>

#include <cerrno>
#include <random>

namespace corvanta::lib {

std::string origin_of(std::string_view url) {
  auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::string(url);
  auto path = url.find_first_of("/?#", scheme_end + 3);
  return std::string(url.substr(0, path));
}

std::string build_csp(const config::Profile& p) {
  std::string connect = "connect-src 'self' blob: ipc:";
  // Empty origins are skipped, and two fields with the same origin yield it twice.
  for (const std::string* o : {&p.app_http_origin, &p.storage_http_origin, &p.realtime_ws_origin, &p.media_ws_origin,
                               &p.app_ws_origin, &p.speech_ws_origin})
    if (!o->empty()) connect += " " + origin_of(*o);
  return "default-src 'self'; object-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
         "img-src 'self' data: blob:; media-src 'self' blob:; " +
         connect + "; font-src 'self'; frame-ancestors 'none'; base-uri 'self'; form-action 'self'";
}

std::vector<CspDirective> parse_csp(std::string_view text) {
  std::vector<CspDirective> out;
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  std::size_t pos = 0;
  // The bound includes text.size(), so a text ending in ";" has one more, empty part; parts
  // without a name are dropped.
  while (pos <= text.size()) {
    auto end = text.find(';', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(pos, end - pos);
    CspDirective d;
    std::size_t i = 0;
    while (i < part.size()) {
      while (i < part.size() && is_space(part[i])) ++i;
      std::size_t j = i;
      while (j < part.size() && !is_space(part[j])) ++j;
      if (j > i) {
        if (d.name.empty()) d.name = std::string(part.substr(i, j - i));
        else d.sources.emplace_back(part.substr(i, j - i));
      }
      i = j;
    }
    if (!d.name.empty()) out.push_back(std::move(d));
    pos = end + 1;
  }
  return out;
}

std::string serialize_csp(const std::vector<CspDirective>& directives) {
  std::string out;
  for (const auto& d : directives) {
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const auto& s : d.sources) out += " " + s;
  }
  return out;
}

namespace {

// Replaces each occurrence of `token` with its own nonce; returns the nonces in page order.
std::vector<std::string> replace_tokens(std::string& page, std::string_view token,
                                        const std::function<std::uint64_t()>& random) {
  std::vector<std::string> nonces;
  std::size_t pos = 0;
  while ((pos = page.find(token, pos)) != std::string::npos) {
    std::string nonce = std::to_string(random());
    page.replace(pos, token.size(), nonce);
    pos += nonce.size();
    nonces.push_back(std::move(nonce));
  }
  return nonces;
}

void extend(std::vector<CspDirective>& policy, const char* name, const std::vector<std::string>& nonces,
            const std::vector<std::string>& hashes) {
  // Without additions the policy keeps its sources, and no directive is created.
  if (nonces.empty() && hashes.empty()) return;
  CspDirective* d = nullptr;
  for (auto& x : policy)
    if (x.name == name) d = &x;
  if (!d) {
    policy.push_back({name, {}});
    d = &policy.back();
  }
  // A directive of its own replaces the default-src fallback, so 'self' is added to keep the
  // application's own files allowed.
  bool has_self = false;
  for (const auto& s : d->sources) has_self |= s == "'self'";
  if (!has_self) d->sources.push_back("'self'");
  for (const auto& n : nonces) d->sources.push_back("'nonce-" + n + "'");
  for (const auto& h : hashes) d->sources.push_back(h);
}

}  // namespace

ServedPage apply_csp(std::string page, std::string_view policy_text, const std::vector<shell::CspHash>& hashes,
                     const std::function<std::uint64_t()>& random) {
  auto policy = parse_csp(policy_text);
  std::vector<std::string> script_hashes, style_hashes;
  for (const auto& h : hashes) (h.kind == shell::CspHash::Kind::Script ? script_hashes : style_hashes).push_back(h.source);
  // Scripts draw before styles: with two script tokens, one style token and a source giving 1, 2,
  // 3, the scripts get 1 and 2 and the style gets 3.
  auto script_nonces = replace_tokens(page, kScriptNonceToken, random);
  auto style_nonces = replace_tokens(page, kStyleNonceToken, random);
  extend(policy, "script-src", script_nonces, script_hashes);
  extend(policy, "style-src", style_nonces, style_hashes);
  return {std::move(page), serialize_csp(policy)};
}

std::uint64_t random_nonce() {
  std::uint64_t v = 0;
  auto* p = reinterpret_cast<unsigned char*>(&v);
  std::size_t got = 0;
  // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop goes on
  // until all eight bytes are filled.
  while (got < sizeof v) {
    ssize_t n = getrandom(p + got, sizeof v - got, 0);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      // Kernels without getrandom: the library's device-backed source.
      std::random_device rd("/dev/urandom");
      return (std::uint64_t(rd()) << 32) | rd();
    }
  }
  return v;
}

}  // namespace corvanta::lib

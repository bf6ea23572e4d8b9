#include "desktop/secure_token.h"

#include <variant>

#include "common/utf8.h"
#include "config/test_settings.h"
#include "desktop/desktop.h"

namespace corvanta::desktop {
namespace {

constexpr std::string_view kHeaderPrefix = "chunked:";
using platform::CredentialError;

bool is_missing(const platform::CredentialRead& r) {
  auto* e = std::get_if<CredentialError>(&r);
  return e && e->kind == CredentialError::Kind::NoEntry;
}

}  // namespace

std::optional<std::uint64_t> parse_chunk_header(std::string_view value) {
  if (value.substr(0, kHeaderPrefix.size()) != kHeaderPrefix) return std::nullopt;
  std::string_view count = value.substr(kHeaderPrefix.size());
  if (!count.empty() && count.front() == '+') count.remove_prefix(1);
  if (count.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : count) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t d = std::uint64_t(c - '0');
    if (n > (UINT64_MAX - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

std::vector<std::string_view> split_token(std::string_view token) {
  std::vector<std::string_view> pieces;
  while (!token.empty()) {
    size_t cut = utf8::boundary_at_or_before(token, kTokenChunkBytes);
    // A lead byte at offset 0 with no boundary before the limit cannot happen in valid UTF-8
    // (characters are at most 4 bytes); guard anyway so the loop always advances.
    if (cut == 0) cut = std::min(token.size(), kTokenChunkBytes);
    pieces.push_back(token.substr(0, cut));
    token.remove_prefix(cut);
  }
  return pieces;
}

std::string chunk_account(const std::string& account, std::uint64_t index) { return account + "#" + std::to_string(index); }

Status store_token(platform::CredentialStore& store, const std::string& service, const std::string& account,
                   const std::string& token) {
  // Count of chunks of whatever was stored before, so chunks the new token no longer uses go.
  std::optional<std::uint64_t> old_count;
  if (auto prev = store.get(service, account); auto* v = std::get_if<std::string>(&prev)) old_count = parse_chunk_header(*v);

  std::uint64_t written = 0;
  // A short token that would read back as a chunk header is stored in chunked form, so the reader
  // cannot mistake it.
  if (token.size() <= kTokenChunkBytes && !parse_chunk_header(token)) {
    if (auto e = store.set(service, account, token)) return err(e->display());
  } else {
    auto pieces = split_token(token);
    // Chunks first, the header last: a reader never sees a header whose chunks are not there yet.
    for (std::uint64_t i = 0; i < pieces.size(); ++i) {
      if (auto e = store.set(service, chunk_account(account, i), std::string(pieces[i]))) {
        for (std::uint64_t k = 0; k < i; ++k) (void)store.remove(service, chunk_account(account, k));
        return err(e->display());
      }
    }
    written = pieces.size();
    if (auto e = store.set(service, account, std::string(kHeaderPrefix) + std::to_string(written))) {
      for (std::uint64_t k = 0; k < written; ++k) (void)store.remove(service, chunk_account(account, k));
      return err(e->display());
    }
  }
  if (old_count) {
    std::uint64_t end = std::min(*old_count, written + kMaxChunkVisits);
    for (std::uint64_t i = written; i < end; ++i) (void)store.remove(service, chunk_account(account, i));
  }
  return {};
}

Result<std::optional<std::string>> get_token(platform::CredentialStore& store, const std::string& service,
                                             const std::string& account) {
  auto main = store.get(service, account);
  if (is_missing(main)) return std::optional<std::string>();
  if (auto* e = std::get_if<CredentialError>(&main)) return err(e->display());
  std::string& value = std::get<std::string>(main);
  auto count = parse_chunk_header(value);
  if (!count) return std::optional<std::string>(std::move(value));
  std::string token;
  for (std::uint64_t i = 0; i < *count; ++i) {
    auto piece = store.get(service, chunk_account(account, i));
    if (auto* e = std::get_if<CredentialError>(&piece)) return err(e->display());
    token += std::get<std::string>(piece);
  }
  return std::optional<std::string>(std::move(token));
}

Status delete_token(platform::CredentialStore& store, const std::string& service, const std::string& account) {
  auto main = store.get(service, account);
  std::optional<std::uint64_t> count;
  if (auto* v = std::get_if<std::string>(&main)) count = parse_chunk_header(*v);
  // The main entry goes first: if that fails the token stays whole and readable.
  if (auto e = store.remove(service, account)) return err(e->display());
  if (count) {
    std::uint64_t absent_run = 0;
    std::uint64_t end = std::min(*count, kMaxChunkVisits);
    for (std::uint64_t i = 0; i < end; ++i) {
      auto e = store.remove(service, chunk_account(account, i));
      absent_run = (e && e->kind == CredentialError::Kind::NoEntry) ? absent_run + 1 : 0;
      if (absent_run >= kMaxAbsentRun) break;
    }
  }
  return {};
}

Status store_secure_token(const std::string& service, const std::string& account, const std::string& token) {
  return store_token(platform::system_credential_store(), config::credential_service(service), account, token);
}
Result<std::optional<std::string>> get_secure_token(const std::string& service, const std::string& account) {
  return get_token(platform::system_credential_store(), config::credential_service(service), account);
}
Status delete_secure_token(const std::string& service, const std::string& account) {
  return delete_token(platform::system_credential_store(), config::credential_service(service), account);
}

}  // namespace corvanta::desktop

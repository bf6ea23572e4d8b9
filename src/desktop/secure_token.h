#pragma once
// Sign-in tokens in the credential store. A token longer than 2,000 UTF-8 bytes is kept as
// numbered chunk entries ("<account>#<i>") with the main entry holding "chunked:<N>".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/credential_store.h"

namespace corvanta::desktop {

inline constexpr size_t kTokenChunkBytes = 2000;
// Deleting visits at most this many chunk indexes, and stops early after this many absent ones
// in a row: a header with a huge count can only come from a foreign writer.
inline constexpr std::uint64_t kMaxChunkVisits = 100000;
inline constexpr std::uint64_t kMaxAbsentRun = 256;

// N when `value` is "chunked:" + optional '+' + ASCII digits fitting in 64 bits.
std::optional<std::uint64_t> parse_chunk_header(std::string_view value);
// Cuts at most kTokenChunkBytes per piece, never inside a character.
std::vector<std::string_view> split_token(std::string_view token);
std::string chunk_account(const std::string& account, std::uint64_t index);

Status store_token(platform::CredentialStore& store, const std::string& service, const std::string& account,
                   const std::string& token);
Result<std::optional<std::string>> get_token(platform::CredentialStore& store, const std::string& service,
                                             const std::string& account);
Status delete_token(platform::CredentialStore& store, const std::string& service, const std::string& account);

}  // namespace corvanta::desktop

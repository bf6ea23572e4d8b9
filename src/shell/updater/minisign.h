#pragma once
// Verification of minisign signatures: Ed25519 over the BLAKE2b-512 hash of the file ("ED") or
// over the file itself (legacy "Ed"), then the global signature over the signature and the
// trusted comment.
#include <string>

#include "common/result.h"

namespace corvanta::shell::updater {

struct MinisignKey {
  std::string key_id;      // 8 bytes
  std::string public_key;  // 32 bytes
};

struct MinisignSignature {
  bool prehashed = true;  // "ED"
  std::string key_id;     // 8 bytes
  std::string signature;  // 64 bytes
  std::string trusted_comment;
  std::string global_signature;  // 64 bytes
};

// `text` is a public-key file ("untrusted comment: ..." then the key line), its Base64, or the
// key line alone.
Result<MinisignKey> parse_public_key(const std::string& text);
// `text` is a signature file or its Base64.
Result<MinisignSignature> parse_signature(const std::string& text);

// Verifies the file at `path`. Nothing of the file is trusted unless this succeeds.
Status verify_file(const MinisignKey& key, const MinisignSignature& sig, const std::string& path);

}  // namespace corvanta::shell::updater

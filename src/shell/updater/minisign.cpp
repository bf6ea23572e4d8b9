/*
 * Parses minisign keys and signatures and checks a file against them with OpenSSL. Both parsers
 * pass their text through unwrap and lines_of, then cut the decoded bytes at fixed offsets.
 * verify_file compares the key ids, picks the file's hash or its whole content as the message
 * according to `prehashed`, and checks two signatures with the same key. The binary fields are
 * kept as raw bytes in std::string, not as Base64 or hex.
 */
#include "shell/updater/minisign.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "common/base64.h"

namespace corvanta::shell::updater {

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // getline removes only the newline. A carriage return left behind would become part of the
    // trusted comment and make the global signature fail.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// The text itself when it already looks like a minisign file, else its Base64 decoding.
std::string unwrap(const std::string& text) {
  std::string t = text;
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' ')) t.pop_back();
  if (t.rfind("untrusted comment:", 0) == 0) return text;
  auto decoded = base64_decode(t);
  if (decoded && decoded->rfind("untrusted comment:", 0) == 0) return *decoded;
  // Text that is neither form is returned unchanged, which is how a bare key line reaches
  // parse_public_key.
  return text;
}

bool ed25519_verify(const std::string& pk, const std::string& sig, const std::string& msg) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(pk.data()), pk.size()),
      EVP_PKEY_free);
  if (!key) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // Ed25519 does its own hashing, so OpenSSL requires a null digest here and the one-shot
  // EVP_DigestVerify below.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  // Only 1 means a valid signature; a mismatch gives 0 and other errors may be negative, so
  // testing for non-zero would be wrong.
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.data()), sig.size(),
                          reinterpret_cast<const unsigned char*>(msg.data()), msg.size()) == 1;
}

Result<std::string> blake2b512_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return err("cannot read the downloaded package");
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_blake2b512(), nullptr) != 1) return err("BLAKE2b-512 is unavailable");
  std::vector<char> buf(1 << 16);
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    // The last read is usually short and sets the stream's fail state, yet its bytes still count.
    // A 100000-byte file is hashed as 65536 and then 34464 bytes.
    if (in.gcount() > 0) EVP_DigestUpdate(ctx.get(), buf.data(), static_cast<size_t>(in.gcount()));
  }
  // Reaching the end also sets failbit, so only bad() marks a real read error.
  if (in.bad()) return err("cannot read the downloaded package");
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_DigestFinal_ex(ctx.get(), md, &n);
  return std::string(reinterpret_cast<const char*>(md), n);
}

Result<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return err("cannot read the downloaded package");
  std::ostringstream s;
  // The legacy form signs the file itself and is verified in one call, so the whole package is
  // held in memory.
  s << in.rdbuf();
  return s.str();
}

}  // namespace

Result<MinisignKey> parse_public_key(const std::string& text) {
  auto lines = lines_of(unwrap(text));
  std::string line;
  for (const auto& l : lines)
    if (!l.empty() && l.rfind("untrusted comment:", 0) != 0) {
      line = l;
      break;
    }
  auto raw = base64_decode(line);
  // The layout is 2 bytes of algorithm, 8 of key id and 32 of key, 42 in all. The size is tested
  // first so the cuts below stay in range.
  if (!raw || raw->size() != 42 || raw->compare(0, 2, "Ed") != 0) return err("invalid minisign public key");
  return MinisignKey{raw->substr(2, 8), raw->substr(10, 32)};
}

Result<MinisignSignature> parse_signature(const std::string& text) {
  auto lines = lines_of(unwrap(text));
  // Unlike a key, a signature line on its own is refused, because the global signature needs the
  // other lines. Lines after the fourth are ignored.
  if (lines.size() < 4 || lines[0].rfind("untrusted comment:", 0) != 0)
    return err("invalid minisign signature: expected four lines");
  auto raw = base64_decode(lines[1]);
  // 2 bytes of algorithm, 8 of key id and 64 of signature make 74.
  if (!raw || raw->size() != 74) return err("invalid minisign signature");
  MinisignSignature s;
  if (raw->compare(0, 2, "ED") == 0) s.prehashed = true;
  else if (raw->compare(0, 2, "Ed") == 0) s.prehashed = false;
  else return err("unsupported minisign signature algorithm");
  s.key_id = raw->substr(2, 8);
  s.signature = raw->substr(10, 64);
  static const std::string kTrusted = "trusted comment: ";
  if (lines[2].rfind(kTrusted, 0) != 0) return err("invalid minisign signature: missing trusted comment");
  // The comment must stay byte for byte as written after the prefix, since verify_file feeds it to
  // the global signature check.
  s.trusted_comment = lines[2].substr(kTrusted.size());
  auto global = base64_decode(lines[3]);
  if (!global || global->size() != 64) return err("invalid minisign signature: bad global signature");
  s.global_signature = *global;
  return s;
}

Status verify_file(const MinisignKey& key, const MinisignSignature& sig, const std::string& path) {
  // A matching id proves nothing by itself; this test gives a clearer error before the package is
  // read.
  if (sig.key_id != key.key_id) return err("the package was signed with a different key than the configured update key");
  auto message = sig.prehashed ? blake2b512_file(path) : read_file(path);
  if (!message) return std::move(message).take_error();
  if (!ed25519_verify(key.public_key, sig.signature, *message)) return err("the package signature is invalid");
  // The signed message is the 64 raw signature bytes followed directly by the comment, which ties
  // the comment to this signature.
  if (!ed25519_verify(key.public_key, sig.global_signature, sig.signature + sig.trusted_comment))
    return err("the signature's trusted comment is invalid");
  return {};
}

}  // namespace corvanta::shell::updater

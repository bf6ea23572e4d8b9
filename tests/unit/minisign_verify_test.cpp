/*
 * Checks minisign verification against real files signed with two freshly made key pairs. Each
 * case goes through the same path: parse the public key, parse the signature, then verify the file
 * on disk. The expected error text shows which of these steps turned the input down.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "common/base64.h"
#include "shell/updater/minisign.h"
#include "support/minisign_keys.h"

namespace {

using namespace corvanta::shell::updater;
using corvanta::Status;
using corvanta::testing::MinisignKeys;
using corvanta::testing::write_text;

// Fixture with a temporary folder, a package file and two signers. The folder is declared before
// the keys because members are initialised in declaration order and the keys are given its path.
class Minisign : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_ + "/package";
    write_text(file_, std::string(200000, 'a') + "payload");
    ASSERT_TRUE(signer_.ok() && other_.ok());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Stops at the first failing step and returns its error unchanged, so a bad key is reported
  // before the signature is even parsed.
  Status verify(const std::string& pubkey, const std::string& signature) {
    auto key = parse_public_key(pubkey);
    if (!key) return std::move(key).take_error();
    auto sig = parse_signature(signature);
    if (!sig) return std::move(sig).take_error();
    return verify_file(*key, *sig, file_);
  }

  std::string dir_ = [] {
    // mkdtemp replaces the X characters in place, so the template must be a writable array.
    char tmpl[] = "/tmp/corvanta-minisign-keys-XXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  std::string file_;
  MinisignKeys signer_{dir_, "signer"};
  MinisignKeys other_{dir_, "other"};
};

TEST_F(Minisign, AcceptsOnlyAnUntouchedFileSignedByTheConfiguredKey) {
  const std::string pub = corvanta::base64_encode(signer_.public_key_file());  // as the profile holds it
  const std::string prehashed = signer_.sign(file_, "timestamp:1 file:package");
  const std::string legacy = signer_.sign(file_, "legacy", /*legacy=*/true);
  const std::string by_other = other_.sign(file_, "timestamp:1 file:package");
  ASSERT_FALSE(prehashed.empty());

  auto edit_comment = [](std::string sig) {
    auto p = sig.find("\ntrusted comment: ");  // not the untrusted one, which nothing covers
    // The searched text is 18 characters long including the line break, so the x lands at the
    // start of the comment itself.
    sig.insert(p + 18, "x");
    return sig;
  };
  auto tamper_signature = [](std::string sig) {
    // This is character 19 of the second line, counted from 0, and it belongs to byte 14 of the
    // decoded data. The algorithm mark and key id fill bytes 0 to 9, so the key still matches and
    // only the signature check fails.
    auto p = sig.find('\n') + 20;  // inside the signature bytes of the second line
    sig[p] = sig[p] == 'A' ? 'B' : 'A';
    return sig;
  };

  struct Case {
    const char* name;
    std::string pubkey;
    std::string signature;
    std::string file_suffix;  // appended to the file before verifying
    std::string error;        // empty: accepted
  };
  const std::vector<Case> cases = {
      {"prehashed", pub, prehashed, "", ""},
      {"prehashed, signature as Base64", pub, corvanta::base64_encode(prehashed), "", ""},
      {"public key file text", signer_.public_key_file(), prehashed, "", ""},
      {"legacy", pub, legacy, "", ""},
      {"file changed", pub, prehashed, "!", "the package signature is invalid"},
      {"legacy, file changed", pub, legacy, "!", "the package signature is invalid"},
      {"other key", pub, by_other, "", "the package was signed with a different key than the configured update key"},
      {"trusted comment edited", pub, edit_comment(prehashed), "", "the signature's trusted comment is invalid"},
      {"signature bytes changed", pub, tamper_signature(prehashed), "", "the package signature is invalid"},
      {"truncated signature", pub, prehashed.substr(0, prehashed.find("trusted")), "",
       "invalid minisign signature: expected four lines"},
      {"not a key", "bm90IGEga2V5", prehashed, "", "invalid minisign public key"},
  };
  const std::string original = corvanta::testing::read_text(file_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is written anew for each case, so a suffix added by an earlier case does not carry
    // over.
    write_text(file_, original + c.file_suffix);
    auto s = verify(c.pubkey, c.signature);
    EXPECT_EQ(s.ok() ? "" : s.error(), c.error);
  }
}

}  // namespace

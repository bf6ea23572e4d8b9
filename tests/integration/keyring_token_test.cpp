// Tokens against the real Secret Service (gnome-keyring of tools/with-test-env.sh).
#include <gtest/gtest.h>

#include "desktop/desktop.h"
#include "desktop/secure_token.h"
#include "platform/credential_store.h"

namespace corvanta::desktop {
namespace {

// Direct access to single entries, bypassing the token functions, to look at or remove individual
// chunks.
auto& store() { return platform::system_credential_store(); }

TEST(KeyringToken, RoundTripsWholeAndChunkedTokens) {
  const std::string euro = "\xE2\x82\xAC";
  std::string three_byte;
  // 667 characters of three bytes make 2001 bytes. A cut at 2000 falls after the second byte of
  // the last character, so the pieces must be joined again byte for byte.
  for (int i = 0; i < 667; ++i) three_byte += euro;
  // The lengths sit just at and just past multiples of 2000. The last token imitates the form of a
  // chunk header and must come back as plain text.
  const std::pair<std::string, std::string> cases[] = {
      {"empty", ""},
      {"2000", std::string(2000, 'a')},
      {"2001", std::string(2001, 'b')},
      {"4001", std::string(4001, 'c')},
      {"three-byte cut", three_byte},
      {"looks like a header", "chunked:2"},
  };
  for (auto& [account, token] : cases) {
    SCOPED_TRACE(account);
    const std::string acct = "kr " + account + " #";  // blanks and '#' reach the store unchanged
    ASSERT_TRUE(store_secure_token("corvanta-test", acct, token).ok());
    auto back = get_secure_token("corvanta-test", acct);
    ASSERT_TRUE(back.ok()) << back.error();
    ASSERT_TRUE(back->has_value());
    EXPECT_EQ(**back, token);
    ASSERT_TRUE(delete_secure_token("corvanta-test", acct).ok());
    // Reading a missing token is a success without a value, not an error.
    auto gone = get_secure_token("corvanta-test", acct);
    ASSERT_TRUE(gone.ok());
    EXPECT_FALSE(gone->has_value());
    // No chunk entry survives the delete.
    auto chunk = store().get("corvanta-test", acct + "#0");
    ASSERT_TRUE(std::holds_alternative<platform::CredentialError>(chunk));
    EXPECT_EQ(std::get<platform::CredentialError>(chunk).kind, platform::CredentialError::Kind::NoEntry);
  }
}

TEST(KeyringToken, MissingEntriesAreToldApart) {
  auto none = get_secure_token("corvanta-test", "never stored");
  ASSERT_TRUE(none.ok()) << none.error();
  EXPECT_FALSE(none->has_value());
  // Unlike a read, deleting something that is not there is reported as an error.
  auto del = delete_secure_token("corvanta-test", "never stored");
  ASSERT_FALSE(del.ok());
  EXPECT_EQ(del.error(), "No matching entry found in secure storage");
}

TEST(KeyringToken, AMissingChunkFailsTheReadAndDeleteStillCleansUp) {
  ASSERT_TRUE(store_secure_token("corvanta-test", "gap", std::string(5000, 'g')).ok());
  // Takes out the middle chunk behind the back of the token functions. The 5000 bytes were stored
  // as gap plus gap#0 to gap#2.
  ASSERT_FALSE(store().remove("corvanta-test", "gap#1"));
  auto r = get_secure_token("corvanta-test", "gap");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "No matching entry found in secure storage");
  ASSERT_TRUE(delete_secure_token("corvanta-test", "gap").ok());
  // gap#1 is already gone, so these three are what the delete had to remove despite the hole.
  for (const char* a : {"gap", "gap#0", "gap#2"})
    EXPECT_TRUE(std::holds_alternative<platform::CredentialError>(store().get("corvanta-test", a))) << a;
}

TEST(KeyringToken, ServicesAreSeparate) {
  ASSERT_TRUE(store_secure_token("corvanta-test-a", "same", "A").ok());
  ASSERT_TRUE(store_secure_token("corvanta-test-b", "same", "B").ok());
  EXPECT_EQ(**get_secure_token("corvanta-test-a", "same"), "A");
  EXPECT_EQ(**get_secure_token("corvanta-test-b", "same"), "B");
  // Deletes one of two entries with the same account name; the other service's token must still be
  // readable afterwards.
  ASSERT_TRUE(delete_secure_token("corvanta-test-a", "same").ok());
  EXPECT_EQ(**get_secure_token("corvanta-test-b", "same"), "B");
  ASSERT_TRUE(delete_secure_token("corvanta-test-b", "same").ok());
}

}  // namespace
}  // namespace corvanta::desktop

/*
 * Checks how long tokens are split over several entries of a credential store and put together
 * again. A token that fits is stored whole under its account; a longer one becomes numbered chunk
 * entries plus a "chunked:N" header in the main entry. The tests run store_token, get_token and
 * delete_token against an in-memory store that logs writes and can fail on demand. The order of
 * calls matters throughout, because the main entry decides which token is readable when an
 * operation stops halfway.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "desktop/secure_token.h"

namespace corvanta::desktop {
namespace {

using platform::CredentialError;

// An in-memory credential store that can be told to fail on chosen accounts.
class MemoryStore : public platform::CredentialStore {
 public:
  // Keyed by service and account, in that order.
  std::map<std::pair<std::string, std::string>, std::string> entries;
  // Accounts on which the matching operation fails; tests fill these between calls.
  std::set<std::string> fail_set, fail_get, fail_remove;
  std::vector<std::string> log;  // "set a", "remove a#0", ... in call order

  // Logged before the failure check, so the log shows attempts, including those that failed.
  std::optional<CredentialError> set(const std::string& s, const std::string& a, const std::string& v) override {
    log.push_back("set " + a);
    if (fail_set.count(a)) return CredentialError{CredentialError::Kind::PlatformFailure, "disk full", "", 0};
    entries[{s, a}] = v;
    return std::nullopt;
  }
  // Reads are not logged, so expected logs list writes and removals alone.
  platform::CredentialRead get(const std::string& s, const std::string& a) override {
    if (fail_get.count(a)) return CredentialError{CredentialError::Kind::BadEncoding, "", "", 0};
    auto it = entries.find({s, a});
    if (it == entries.end()) return CredentialError{CredentialError::Kind::NoEntry, "", "", 0};
    return it->second;
  }
  std::optional<CredentialError> remove(const std::string& s, const std::string& a) override {
    log.push_back("remove " + a);
    if (fail_remove.count(a)) return CredentialError{CredentialError::Kind::NoStorageAccess, "locked", "", 0};
    if (!entries.erase({s, a})) return CredentialError{CredentialError::Kind::NoEntry, "", "", 0};
    return std::nullopt;
  }
  // Looks straight into the map, past fail_get and the header logic, to show what is really
  // stored. Works for the service name "svc" only.
  std::optional<std::string> at(const std::string& a) {
    auto it = entries.find({"svc", a});
    return it == entries.end() ? std::nullopt : std::optional(it->second);
  }
};

std::string repeat(const std::string& unit, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += unit;
  return s;
}

TEST(TokenChunking, StoresByUtf8BytesAndReadsBackUnchanged) {
  // Spelled as bytes to make the lengths plain: two for the first character, three for the second.
  const std::string e_acute = "\xC3\xA9", euro = "\xE2\x82\xAC";
  struct Case {
    const char* what;
    std::string token;
    std::optional<std::string> header;  // nullopt: stored whole
    std::vector<size_t> chunk_sizes;
  } cases[] = {
      {"empty", "", std::nullopt, {}},
      {"2,000 ASCII bytes", std::string(2000, 'a'), std::nullopt, {}},
      {"2,001 ASCII bytes", std::string(2001, 'a'), "chunked:2", {2000, 1}},
      {"4,000 bytes", std::string(4000, 'b'), "chunked:2", {2000, 2000}},
      {"4,001 bytes", std::string(4001, 'c'), "chunked:3", {2000, 2000, 1}},
      {"1,000 two-byte characters", repeat(e_acute, 1000), std::nullopt, {}},
      {"1,001 two-byte characters", repeat(e_acute, 1001), "chunked:2", {2000, 2}},
      // 667 three-byte characters: a cut at 2,000 bytes would split the 667th character.
      {"three-byte character at the cut", repeat(euro, 667), "chunked:2", {1998, 3}},
      {"short token that reads as a header", "chunked:3", "chunked:1", {9}},
  };
  // The limit counts bytes, not characters: 1,000 two-byte characters just fit, one more needs a
  // second chunk. For 667 three-byte characters (2,001 bytes) the cut moves back to 666 * 3 =
  // 1,998, leaving 3. The token "chunked:3" is short, but stored whole it would be read as a
  // header for three chunks, so it is wrapped as one 9-byte chunk.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryStore store;
    ASSERT_TRUE(store_token(store, "svc", "acct", c.token).ok());
    if (!c.header) {
      EXPECT_EQ(store.at("acct"), c.token);
      EXPECT_FALSE(store.at("acct#0"));
    } else {
      EXPECT_EQ(store.at("acct"), *c.header);
      for (size_t i = 0; i < c.chunk_sizes.size(); ++i) {
        auto chunk = store.at("acct#" + std::to_string(i));
        ASSERT_TRUE(chunk);
        EXPECT_EQ(chunk->size(), c.chunk_sizes[i]);
        EXPECT_LE(chunk->size(), kTokenChunkBytes);
      }
      // The entry after the last chunk must be absent, so no extra chunk was written, for instance
      // an empty one at exactly 4,000 bytes.
      EXPECT_FALSE(store.at("acct#" + std::to_string(c.chunk_sizes.size())));
    }
    auto back = get_token(store, "svc", "acct");
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->value_or("<null>"), c.token);
  }
}

TEST(TokenChunking, WritesChunksBeforeTheHeaderAndUndoesAFailedStore) {
  MemoryStore store;
  ASSERT_TRUE(store_token(store, "svc", "acct", "old").ok());
  store.log.clear();
  store.fail_set = {"acct#1"};
  // 4,500 bytes need three chunks. The second write fails, so the third is never tried, and only
  // acct#0, the one chunk written, is taken back.
  auto s = store_token(store, "svc", "acct", std::string(4500, 'x'));
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "Platform secure storage failure: disk full");
  EXPECT_EQ(store.log, (std::vector<std::string>{"set acct#0", "set acct#1", "remove acct#0"}));
  EXPECT_EQ(store.at("acct"), "old");  // the earlier token is still the one read
  EXPECT_FALSE(store.at("acct#0"));

  // Now both chunks succeed and the header fails, so both have to be removed while the main entry
  // still holds "old".
  store.fail_set = {"acct"};
  ASSERT_FALSE(store_token(store, "svc", "acct", std::string(2500, 'y')).ok());
  EXPECT_FALSE(store.at("acct#0"));
  EXPECT_FALSE(store.at("acct#1"));
  EXPECT_EQ(store.at("acct"), "old");
}

TEST(TokenChunking, ReplacingATokenRemovesChunksItNoLongerUses) {
  MemoryStore store;
  ASSERT_TRUE(store_token(store, "svc", "a", std::string(7000, 'x')).ok());  // 4 chunks
  ASSERT_TRUE(store_token(store, "svc", "a", std::string(2500, 'y')).ok());  // 2 chunks
  // The new token overwrites a#0 and a#1; a#2 and a#3 belong to the old one and would stay behind
  // if its count were not taken into account.
  EXPECT_TRUE(store.at("a#1"));
  EXPECT_FALSE(store.at("a#2"));
  EXPECT_FALSE(store.at("a#3"));
  ASSERT_TRUE(store_token(store, "svc", "a", "short").ok());
  // A token stored whole uses no chunks, so the main entry is all that remains.
  EXPECT_EQ(store.entries.size(), 1u);
  EXPECT_EQ(*get_token(store, "svc", "a"), "short");
}

TEST(TokenChunking, ReadsHeadersByTheCountRule) {
  struct Case {
    std::string main;
    std::map<std::string, std::string> chunks;
    std::optional<std::string> expect;  // nullopt: JSON null
    std::string error;
  } cases[] = {
      {"chunked:", {}, "chunked:", ""},
      {"chunked:0", {}, "", ""},
      {"chunked:+2", {{"a#0", "x"}, {"a#1", "y"}}, "xy", ""},
      {"chunked:007",
       {{"a#0", "1"}, {"a#1", "2"}, {"a#2", "3"}, {"a#3", "4"}, {"a#4", "5"}, {"a#5", "6"}, {"a#6", "7"}},
       "1234567",
       ""},
      {"chunked:-1", {}, "chunked:-1", ""},
      {"chunked:++2", {}, "chunked:++2", ""},
      {"chunked:+", {}, "chunked:+", ""},
      {"chunked:2a", {}, "chunked:2a", ""},
      {"chunked: 2", {}, "chunked: 2", ""},
      {"chunked:2 ", {}, "chunked:2 ", ""},
      {"chunked:18446744073709551616", {}, "chunked:18446744073709551616", ""},
      {"Chunked:2", {}, "Chunked:2", ""},
      {"chunked:3", {{"a#0", "x"}, {"a#2", "z"}}, std::nullopt, "No matching entry found in secure storage"},
      {"chunked:1", {{"a#0", "x"}, {"a#1", "left over"}}, "x", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.main);
    MemoryStore store;
    // Written straight into the map, since store_token would wrap a token that looks like a
    // header.
    store.entries[{"svc", "a"}] = c.main;
    for (auto& [acct, v] : c.chunks) store.entries[{"svc", acct}] = v;
    auto r = get_token(store, "svc", "a");
    if (!c.error.empty()) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), c.error);
    } else {
      ASSERT_TRUE(r.ok()) << r.error();
      EXPECT_EQ(*r, c.expect);
    }
  }
}

TEST(TokenChunking, MissingAndFailingEntries) {
  MemoryStore store;
  // Reading an absent token succeeds with no value, whereas deleting one is an error.
  auto none = get_token(store, "svc", "nobody");
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
  auto del = delete_token(store, "svc", "nobody");
  ASSERT_FALSE(del.ok());
  EXPECT_EQ(del.error(), "No matching entry found in secure storage");

  store.entries[{"svc", "bad"}] = "whatever";
  store.fail_get = {"bad"};
  auto bad = get_token(store, "svc", "bad");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "Data is not UTF-8 encoded");
  EXPECT_TRUE(delete_token(store, "svc", "bad").ok());  // an unreadable entry can still be removed
}

TEST(TokenChunking, DeleteRemovesTheMainEntryFirstThenEveryChunk) {
  MemoryStore store;
  ASSERT_TRUE(store_token(store, "svc", "a", std::string(6000, 'x')).ok());
  // The log below still lists "remove a#1": the removal is tried, finds no entry, and the loop
  // goes on.
  store.entries.erase({"svc", "a#1"});  // a chunk already gone does not stop the others
  store.log.clear();
  ASSERT_TRUE(delete_token(store, "svc", "a").ok());
  EXPECT_EQ(store.log, (std::vector<std::string>{"remove a", "remove a#0", "remove a#1", "remove a#2"}));
  EXPECT_TRUE(store.entries.empty());
  auto after = get_token(store, "svc", "a");
  ASSERT_TRUE(after.ok());
  EXPECT_FALSE(after->has_value());

  // When the main entry cannot be removed, the chunks stay and the token stays readable.
  ASSERT_TRUE(store_token(store, "svc", "b", std::string(2500, 'y')).ok());
  store.fail_remove = {"b"};
  auto failed = delete_token(store, "svc", "b");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "Couldn't access platform secure storage: locked");
  // Readable only if the header and both chunks are still there, so nothing may be removed after
  // the main entry has failed.
  EXPECT_EQ(*get_token(store, "svc", "b"), std::string(2500, 'y'));
}

TEST(TokenChunking, DeleteOfAHugeForeignCountStopsAfterARunOfAbsentChunks) {
  MemoryStore store;
  // Trying every index up to this count would take far too long, so the deletion has to give up
  // after enough absent chunks in a row.
  store.entries[{"svc", "a"}] = "chunked:99999999999";
  // Preceded by five absent chunks, a#0 to a#4, so a gap of that length must not end the search.
  store.entries[{"svc", "a#5"}] = "x";
  ASSERT_TRUE(delete_token(store, "svc", "a").ok());
  EXPECT_TRUE(store.entries.empty());
  // One removal for the main entry, six for a#0 to a#5, then at most kMaxAbsentRun misses after
  // the last chunk found.
  EXPECT_LE(store.log.size(), 1 + 6 + kMaxAbsentRun);
}

}  // namespace
}  // namespace corvanta::desktop

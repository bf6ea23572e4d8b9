/*
 * Checks the asset table compiled into the program against itself. Each stored stream is decoded
 * and compared with what the provider serves, and the hash of each script is worked out again and
 * compared with the provider's list for the boot page. A second test feeds the decoder damaged
 * streams.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <algorithm>

#include "lib/asset_table.h"
#include "lib/csp.h"

namespace corvanta::lib {
namespace {

// Builds a CSP source from the data. The 32-byte digest takes 4 * ((32 + 2) / 3) = 44 characters,
// plus one for the NUL that EVP_EncodeBlock writes and resize drops. With the 8 characters before
// it and the closing quote, the source is 53 long, the size checked below.
std::string sha256_source(const std::string& data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(data.data(), data.size(), md, &n, EVP_sha256(), nullptr);
  std::string b64(4 * ((n + 2) / 3) + 1, '\0');
  int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()), md, static_cast<int>(n));
  b64.resize(static_cast<std::size_t>(len));
  return "'sha256-" + b64 + "'";
}

// The table compiled into the program: every entry decodes, the script hashes are exactly those
// of the decoded scripts, and the boot page carries its one style placeholder.
TEST(EmbeddedAssets, TableIsConsistent) {
  const AssetTable& table = embedded_asset_table();
  auto provider = make_table_asset_provider(table, true);
  ASSERT_FALSE(table.entries.empty());
  EXPECT_TRUE(std::is_sorted(table.entries.begin(), table.entries.end(),
                             [](const AssetEntry& a, const AssetEntry& b) { return a.path < b.path; }));

  std::vector<std::string> want_hashes;
  std::size_t visited = 0;
  provider->for_each([&](std::string_view path, std::string_view stored) {
    ++visited;
    EXPECT_TRUE(path.starts_with("/")) << path;
    // Served first: the stored bytes are then read again after the served copy let their pages go.
    auto served = provider->get(path);
    auto decoded = brotli_decode(stored);
    ASSERT_TRUE(decoded.ok()) << path << ": " << decoded.error();
    EXPECT_EQ(served, *decoded) << path;
    if (path.ends_with(".js")) {
      want_hashes.push_back(sha256_source(*decoded));
      EXPECT_EQ(decoded->find(kStyleNonceToken), std::string::npos) << path;
    }
  });
  EXPECT_EQ(visited, table.entries.size());
  // Hashes were collected in path order. The provider's list is compared as it comes, so it has to
  // be sorted already and hold one entry per script.
  std::sort(want_hashes.begin(), want_hashes.end());

  std::vector<std::string> got;
  for (const auto& h : provider->csp_hashes("/index.html")) {
    EXPECT_EQ(h.kind, shell::CspHash::Kind::Script);
    EXPECT_EQ(h.source.size(), 53u) << h.source;
    got.push_back(h.source);
  }
  EXPECT_EQ(got, want_hashes);

  auto index = provider->get("/index.html");
  ASSERT_TRUE(index);
  std::size_t first = index->find(kStyleNonceToken);
  ASSERT_NE(first, std::string::npos);
  // Searching again from just past the first hit proves there is exactly one placeholder.
  EXPECT_EQ(index->find(kStyleNonceToken, first + 1), std::string::npos);
  EXPECT_EQ(index->find(kScriptNonceToken), std::string::npos);
  EXPECT_FALSE(provider->get("/no/such/file").has_value());
}

TEST(EmbeddedAssets, DecoderRejectsDamagedStreams) {
  auto index = embedded_asset_table().entries.front();
  std::string_view stored(reinterpret_cast<const char*>(embedded_asset_table().blob) + index.offset, index.length);
  // Half a stream is valid as far as it goes, so it must be reported as truncated and not returned
  // as a short file.
  EXPECT_EQ(brotli_decode(stored.substr(0, stored.size() / 2)).error(), "truncated Brotli stream");
  EXPECT_FALSE(brotli_decode("\xff\xff\xff\xff").ok());
}

}  // namespace
}  // namespace corvanta::lib

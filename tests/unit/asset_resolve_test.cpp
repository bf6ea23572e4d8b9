/*
 * Checks how a request path becomes a file of the asset table: percent decoding, the fallbacks
 * tried when a name is missing, the content type and the entity tag comparison. FixtureTable
 * compresses a few small files into a blob and wraps it in the same provider type the embedded
 * table uses, and resolve_asset is run against it. One fixture is built on first use and shared
 * read-only; the test that needs a table without a boot page builds its own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <map>

#include "common/url.h"
#include "lib/asset_resolve.h"
#include "lib/asset_table.h"
#include "lib/content_type.h"

namespace corvanta::lib {
namespace {

using namespace std::string_literals;

// The boot page that unknown paths end at. Tests expect it back with the placeholder still in it,
// so resolving must not fill in the nonce.
const std::string kIndex = "<!doctype html><html><style nonce=\"__CORVANTA_STYLE_NONCE__\"></style></html>";

// A small table built the way the embedder builds the real one: Brotli streams in one blob,
// entries sorted by path.
class FixtureTable {
 public:
  // Packs the files one after another, then points the table at the result. The map iterates in
  // path order, which gives the sorted entries the table needs. Keep the object where it was
  // built: a copy's table would still point at the blob of the first one.
  explicit FixtureTable(std::map<std::string, std::string> files) : files_(std::move(files)) {
    for (const auto& [path, data] : files_) {
      std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 16, '\0');
      // Goes in as the room available in out and comes back as the number of bytes written, which
      // is the length stored and appended below.
      std::size_t size = out.size();
      BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, data.size(), reinterpret_cast<const std::uint8_t*>(data.data()),
                            &size, reinterpret_cast<std::uint8_t*>(out.data()));
      // Must come before the append, while blob_.size() is still the offset where this stream will
      // start. The first entry gets offset 0, the second the length of the first stream.
      entries_.push_back({path, blob_.size(), size});
      blob_.append(out, 0, size);
    }
    // Taken only after the loop, because each append may move the blob's memory.
    table_.blob = reinterpret_cast<const unsigned char*>(blob_.data());
    table_.entries = entries_;
    provider_ = make_table_asset_provider(table_);
  }
  const shell::AssetProvider& provider() const { return *provider_; }

 private:
  std::map<std::string, std::string> files_;
  std::string blob_;
  std::vector<AssetEntry> entries_;
  AssetTable table_;
  std::shared_ptr<shell::AssetProvider> provider_;
};

const FixtureTable& fixture() {
  // The binary files use the s suffix because they hold NUL bytes; as plain literals they would
  // end at the first one.
  static const FixtureTable t({
      {"/index.html", kIndex},
      {"/docs.html", "<!DOCTYPE html><p>docs</p>"},
      {"/guide/index.html", "<html><p>guide</p></html>"},
      {"/assets/app-1.js", "export const x = 1;\n"},
      {"/assets/app.css", ":root{--primary:#4f46e5}"},
      {"/logo.svg", "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
      {"/Neon Orbital Wavescape.png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s},
      {"/assets/ai-interviewer.glb", "glTF\x02\0\0\0\x10\0\0\0"s},
      {"/sounds/hang-up-sound.mp3", "ID3\x04\0\0\0\0\0\0"s},
      {"/assets/codicon.ttf", "\0\x01\0\0\0\x0b\0\x80"s},
  });
  return t;
}

// Each row gives the request, the file it should find, its type and the expected log lines. An
// empty log list means the log is not compared, not that nothing is logged.
TEST(AssetResolve, PathResolutionTable) {
  struct Case {
    const char* target;
    const char* found;
    const char* type;
    std::vector<std::string> log;
  } cases[] = {
      {"/", "/index.html", "text/html", {}},
      {"", "/index.html", "text/html", {}},
      {"/index.html", "/index.html", "text/html", {}},
      {"/about",
       "/index.html",
       "text/html",
       {"Asset `about` not found; fallback to about.html", "Asset `about` not found; fallback to about/index.html",
        "Asset `about` not found; fallback to index.html"}},
      {"/docs", "/docs.html", "text/html", {"Asset `docs` not found; fallback to docs.html"}},
      {"/guide/",
       "/guide/index.html",
       "text/html",
       {"Asset `guide` not found; fallback to guide.html", "Asset `guide` not found; fallback to guide/index.html"}},
      {"/assets/ai-interviewer.glb?v=4", "/assets/ai-interviewer.glb", "application/octet-stream", {}},
      {"/Neon%20Orbital%20Wavescape.png", "/Neon Orbital Wavescape.png", "image/png", {}},
      {"/assets/app-1.js", "/assets/app-1.js", "text/javascript", {}},
      {"/assets/app.css#frag", "/assets/app.css", "text/css", {}},
      {"/logo.svg", "/logo.svg", "image/svg+xml", {}},
      {"/sounds/hang-up-sound.mp3", "/sounds/hang-up-sound.mp3", "audio/mpeg", {}},
      {"/assets/codicon.ttf", "/assets/codicon.ttf", "application/font-sfnt", {}},
      // A file the interface refers to but the table lacks: the boot page, typed by its bytes.
      {"/corvanta-background-dark.jpg", "/index.html", "text/html", {}},
      // Only one trailing slash is removed.
      {"/docs//", "/index.html", "text/html", {}},
      // Walking out of the table is just a name that is not there.
      {"/../index.html", "/index.html", "text/html", {}},
      {"/%2e%2e/%2e%2e/etc/passwd", "/index.html", "text/html", {}},
      {"/assets/%2E%2E%2Fapp-1.js", "/index.html", "text/html", {}},
      {"/%00", "/index.html", "text/html", {}},
      {"/index.html%00.js", "/index.html", "text/html", {}},
  };
  // strip_query cuts the query and fragment first, so "?v=4" and "#frag" never become part of the
  // name looked up.
  for (const auto& c : cases) {
    std::vector<std::string> log;
    auto r = resolve_asset(fixture().provider(), strip_query(c.target), [&](const std::string& l) { log.push_back(l); });
    ASSERT_TRUE(r.has_value()) << c.target;
    EXPECT_EQ(r->path, c.found) << c.target;
    EXPECT_EQ(r->content_type, c.type) << c.target;
    // The flag follows the file found and not the request: "/about" counts as HTML because it
    // ended at /index.html.
    EXPECT_EQ(r->html, r->path.ends_with(".html")) << c.target;
    if (!c.log.empty()) EXPECT_EQ(log, c.log) << c.target;
  }
}

TEST(AssetResolve, ServesTheDecodedBytes) {
  auto r = resolve_asset(fixture().provider(), "/nowhere");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->bytes, kIndex);
  auto model = resolve_asset(fixture().provider(), "/assets/ai-interviewer.glb");
  ASSERT_TRUE(model);
  // The s suffix keeps all 12 bytes. Without it the expected text would end at the first NUL,
  // after 5.
  EXPECT_EQ(model->bytes, "glTF\x02\0\0\0\x10\0\0\0"s);
}

TEST(AssetResolve, LogLinesCannotCarryControlCharacters) {
  std::vector<std::string> log;
  (void)resolve_asset(fixture().provider(), "/a%0Afake%00", [&](const std::string& l) { log.push_back(l); });
  ASSERT_FALSE(log.empty());
  // %0A and %00 are decoded for the lookup but written as \x0a and \x00 in the log, so a request
  // cannot start a log line of its own. The last line is the final fallback.
  EXPECT_EQ(log.back(), "Asset `a\\x0afake\\x00` not found; fallback to index.html");
}

TEST(AssetResolve, NothingWithoutABootPage) {
  // Without /index.html the last fallback finds nothing either, and the result is empty.
  FixtureTable empty(std::map<std::string, std::string>{{"/a.js", "1"}});
  EXPECT_FALSE(resolve_asset(empty.provider(), "/b").has_value());
}

TEST(AssetResolve, PercentDecoding) {
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"/Neon%20Orbital", "/Neon Orbital"},
      {"/a+b", "/a+b"},
      {"/%C3%A9t%c3%a9", "/\xC3\xA9t\xC3\xA9"},
      {"/%zz%4", "/%zz%4"},
      {"/%", "/%"},
      {"/%FF", "/\xEF\xBF\xBD"},
      {"/%C3", "/\xEF\xBF\xBD"},
      {"/%ED%A0%80", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // an encoded surrogate is not UTF-8
      {"/%00", "/\0"s},
  };
  // A plus sign stays a plus, and escapes that are not two hex digits stay as written. Bytes that
  // are not valid UTF-8 become U+FFFD, which is EF BF BD; the three bytes of the encoded surrogate
  // give three of them.
  for (const auto& c : cases) EXPECT_EQ(percent_decode_lossy(c.in), c.out) << c.in;
}

TEST(AssetResolve, ValidatorsAndTheirTablePath) {
  struct Tag {
    const char* if_none_match;
    const char* tag;
    bool match;
  } tags[] = {
      {"\"abc\"", "\"abc\"", true},
      {"W/\"abc\"", "\"abc\"", true},  // If-None-Match compares weakly
      {"\"x\", \"abc\"", "\"abc\"", true},
      {"\"x\",\t W/\"abc\" ", "\"abc\"", true},
      {"*", "\"abc\"", true},
      {"\"abd\"", "\"abc\"", false},
      {"abc", "\"abc\"", false},  // an unquoted value is no entity tag
      {"\"abc\"x", "\"abc\"", false},
      {"", "\"abc\"", false},
      {"*", "", false},  // a file without a validator is always sent
      {"\"\"", "", false},
  };
  // The header may hold a list, so one matching tag among several is enough. An empty tag means
  // the file has no validator and matches nothing, not even "*" or an empty quoted tag.
  for (const auto& t : tags) EXPECT_EQ(tag_matches(t.if_none_match, t.tag), t.match) << t.if_none_match << " / " << t.tag;

  struct PathCase {
    const char* request;
    const char* table;
  } paths[] = {{"/", "/index.html"},
               {"", "/index.html"},
               {"/assets/app-1.js", "/assets/app-1.js"},
               {"/guide/", "/guide"},
               {"/Neon%20Orbital%20Wavescape.png", "/Neon Orbital Wavescape.png"}};
  // table_path sees only the request and no table, so it cannot try fallbacks: "/guide/" becomes
  // "/guide", while resolve_asset goes on to /guide/index.html.
  for (const auto& p : paths) EXPECT_EQ(table_path(p.request), p.table) << p.request;
}

TEST(ContentType, LeadingBytesThenExtension) {
  struct Case {
    const char* path;
    std::string bytes;
    const char* type;
  } cases[] = {
      {"x.svg", "<?xml version='1.0'?><svg/>", "image/svg+xml"},
      {"X.SVG", "<svg/>", "image/svg+xml"},
      {"x.svg", kIndex, "image/svg+xml"},  // SVG goes by its name even when the bytes say otherwise
      {"x.png", "\x89PNG\r\n\x1a\nrest", "image/png"},
      {"x.js", "\x89PNG\r\n\x1a\nrest", "image/png"},  // bytes win over the name
      {"about", kIndex, "text/html"},
      {"x.jpg", "\n\n  <!DOCTYPE HTML>", "text/html"},
      {"x.js", "const a = 1;", "text/javascript"},
      {"x.mjs", "export {}", "text/javascript"},
      {"x.css", "body{}", "text/css"},
      {"x.json", "{}", "application/json"},
      {"x.woff2", "wOF2....", "application/font-woff"},
      {"x.jpeg", "\xff\xd8\xff\xe0", "image/jpeg"},
      {"x.wasm", "\0asm\x01\0\0\0"s, "application/wasm"},
      {"x.glb", "glTF\x02\0\0\0"s, "application/octet-stream"},
      {"dir.v2/file", "plain", "application/octet-stream"},
      {"x.unknown", "plain", "application/octet-stream"},
      {"", "", "application/octet-stream"},
  };
  // The rows fix the order: an .svg name in either case, then known leading bytes, then the
  // extension, then application/octet-stream. HTML is recognised after blank space and in either
  // case. The dot in "dir.v2/file" belongs to the directory and gives no extension.
  for (const auto& c : cases) EXPECT_EQ(content_type(c.path, c.bytes), c.type) << c.path << " / " << c.bytes;
}

}  // namespace
}  // namespace corvanta::lib

// Request paths against a small asset table: resolving never fails while "/index.html" exists, the
// decoded path is valid UTF-8, and only table paths come back.
#include <map>

#include "common/percent.h"
#include "common/utf8.h"
#include "fuzz_check.h"
#include "lib/asset_resolve.h"

namespace {

class Table : public corvanta::shell::AssetProvider {
 public:
  // Matches the path exactly as given, with no decoding or index lookup, so anything beyond that
  // has to come from resolve_asset.
  std::optional<std::string> get(std::string_view path) const override {
    auto it = files_.find(std::string(path));
    if (it == files_.end()) return std::nullopt;
    return it->second;
  }
  void for_each(const std::function<void(std::string_view, std::string_view)>& fn) const override {
    for (auto& [p, b] : files_) fn(p, b);
  }
  std::vector<corvanta::shell::CspHash> csp_hashes(std::string_view) const override { return {}; }
  bool has(const std::string& p) const { return files_.count(p) > 0; }

 private:
  // Includes a nested index, a name with a space and one with UTF-8 bytes: \xc3\xbc is %C3%BC in
  // an encoded request path.
  std::map<std::string, std::string> files_ = {
      {"/index.html", "<!doctype html><p>app</p>"},
      {"/assets/app.js", "console.log(1)"},
      {"/docs/index.html", "<p>docs</p>"},
      {"/about.html", "<p>about</p>"},
      {"/a b.txt", "space"},
      {"/\xc3\xbc.png", "\x89PNG\r\n\x1a\n"},
  };
};

}  // namespace

// The table is built once and shared by all runs in the process. Encoding and then decoding must
// give back the exact input, even when it is not UTF-8, whereas the lossy decoder must turn the
// same bytes into valid UTF-8.
FUZZ_ENTRY {
  static const Table table;
  std::string_view in = fuzz_text(data, size);
  FUZZ_CHECK(corvanta::utf8::valid(corvanta::lib::percent_decode_lossy(in)));
  (void)corvanta::percent_decode(in, true);
  FUZZ_CHECK(corvanta::percent_decode(corvanta::percent_encode(in)) == in);
  auto r = corvanta::lib::resolve_asset(table, in, [](const std::string& line) {
    // Lines passed to the callback may not contain control characters, so a newline in the request
    // path cannot split one.
    for (unsigned char c : line) FUZZ_CHECK(c >= 0x20 && c != 0x7f);
  });
  FUZZ_CHECK(r && table.has(r->path));
  return 0;
}

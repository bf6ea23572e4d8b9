#include "lib/asset_table.h"

#include <algorithm>
#include <cstdio>

#include <brotli/decode.h>

#include "platform/memory.h"

namespace corvanta::lib {

Result<std::string> brotli_decode(std::string_view compressed) {
  BrotliDecoderState* st = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!st) return err("out of memory");
  std::string out;
  // Text compresses 3-5x; start near the decoded size to avoid most regrowth.
  out.resize(std::max<std::size_t>(compressed.size() * 4, 4096));
  std::size_t avail_in = compressed.size();
  const auto* next_in = reinterpret_cast<const std::uint8_t*>(compressed.data());
  std::size_t total = 0;
  for (;;) {
    std::size_t avail_out = out.size() - total;
    auto* next_out = reinterpret_cast<std::uint8_t*>(out.data() + total);
    BrotliDecoderResult r = BrotliDecoderDecompressStream(st, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    total = out.size() - avail_out;
    if (r == BROTLI_DECODER_RESULT_SUCCESS) break;
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      out.resize(out.size() * 2);
      continue;
    }
    std::string text = r == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT
                           ? "truncated Brotli stream"
                           : std::string("invalid Brotli stream: ") +
                                 BrotliDecoderErrorString(BrotliDecoderGetErrorCode(st));
    BrotliDecoderDestroyInstance(st);
    return err(text);
  }
  BrotliDecoderDestroyInstance(st);
  out.resize(total);
  return out;
}

namespace {

class TableAssetProvider : public shell::AssetProvider {
 public:
  TableAssetProvider(const AssetTable& t, bool blob_in_executable) : t_(t) {
    if (blob_in_executable)
      for (const auto& e : t_.entries) droppable_ = std::max(droppable_, e.offset + e.length);
  }

  std::optional<std::string> get(std::string_view path) const override {
    const AssetEntry* e = find(path);
    if (!e) return std::nullopt;
    auto decoded = brotli_decode(stored(*e));
    // The compressed bytes serve only the decoding, and a read maps whole runs of the file around
    // them: an idle host keeps none of the blob resident.
    if (droppable_) platform::drop_file_pages(t_.blob, droppable_);
    if (!decoded) {
      // Only a damaged build can get here; the file is then as good as missing.
      std::fprintf(stderr, "corvanta: embedded asset %.*s: %s\n", static_cast<int>(e->path.size()), e->path.data(),
                   decoded.error().c_str());
      return std::nullopt;
    }
    return std::move(decoded).value();
  }

  void for_each(const std::function<void(std::string_view, std::string_view)>& fn) const override {
    for (const auto& e : t_.entries) fn(e.path, stored(e));
  }

  std::string tag(std::string_view path) const override {
    const AssetEntry* e = find(path);
    return e ? std::string(e->tag) : std::string();
  }

  std::vector<shell::CspHash> csp_hashes(std::string_view path) const override {
    std::vector<shell::CspHash> out;
    for (auto h : t_.script_hashes) out.push_back({shell::CspHash::Kind::Script, std::string(h)});
    for (const auto& p : t_.pages) {
      if (p.page != path) continue;
      for (auto h : p.hashes) {
        // Page-specific sources name their kind by prefix: style hashes are stored as "style:'sha256-…'".
        if (h.starts_with("style:")) out.push_back({shell::CspHash::Kind::Style, std::string(h.substr(6))});
        else out.push_back({shell::CspHash::Kind::Script, std::string(h)});
      }
    }
    return out;
  }

 private:
  const AssetEntry* find(std::string_view path) const {
    auto it = std::lower_bound(t_.entries.begin(), t_.entries.end(), path,
                               [](const AssetEntry& e, std::string_view p) { return e.path < p; });
    if (it == t_.entries.end() || it->path != path) return nullptr;
    return &*it;
  }
  std::string_view stored(const AssetEntry& e) const {
    return {reinterpret_cast<const char*>(t_.blob) + e.offset, e.length};
  }

  const AssetTable& t_;
  std::size_t droppable_ = 0;  // the blob's size when its pages may be dropped
};

}  // namespace

std::shared_ptr<shell::AssetProvider> make_table_asset_provider(const AssetTable& table, bool blob_in_executable) {
  return std::make_shared<TableAssetProvider>(table, blob_in_executable);
}

}  // namespace corvanta::lib

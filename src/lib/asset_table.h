#pragma once
// The asset table the build generates from dist/: every file as one raw Brotli stream inside a
// single blob, looked up by exact path; plus the script hashes the served policy must allow.
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "shell/assets.h"

namespace corvanta::lib {

struct AssetEntry {
  std::string_view path;  // "/assets/index-….js"; entries are sorted byte-wise by path
  std::size_t offset = 0;
  std::size_t length = 0;
  std::string_view tag;  // the file's validator ("\"<hash of the decoded bytes>\""); empty when none
};

struct PageHashes {
  std::string_view page;
  std::span<const std::string_view> hashes;
};

struct AssetTable {
  const unsigned char* blob = nullptr;
  std::span<const AssetEntry> entries;
  std::span<const std::string_view> script_hashes;  // "'sha256-…'", sorted byte-wise
  std::span<const PageHashes> pages;
};

// The table compiled into this executable (generated code in the corvanta_assets library).
const AssetTable& embedded_asset_table();

// Decodes one complete raw Brotli stream.
Result<std::string> brotli_decode(std::string_view compressed);

// An AssetProvider over a table; the table must outlive it. When the blob is the executable's own
// read-only data (the embedded table), its pages are let go after each read.
std::shared_ptr<shell::AssetProvider> make_table_asset_provider(const AssetTable& table, bool blob_in_executable = false);

}  // namespace corvanta::lib

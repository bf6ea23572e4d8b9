// Build-time embedder: compresses every file of the built interface with Brotli and writes
//   <out>/assets.S          one .incbin per compressed file, all inside one read-only blob
//   <out>/asset_table.cpp   path -> (offset, length), the script hash list and the page hash map
// Compressed files are cached under <out>/cache by content hash, so a rebuild only recompresses
// what changed. Quality 11 runs at about 1-2 MB/s per core, so files over 8 MiB (images, the 3-D
// model) use quality 9: ten times faster for a few per cent of size.
// Usage: corvanta_embed <dist-dir> <out-dir> [--quality N] [--large-quality N] [--jobs N]
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <brotli/encode.h>
#include <openssl/evp.h>

namespace fs = std::filesystem;

namespace {

struct File {
  std::string path;  // "/assets/x.js"
  fs::path source;
  std::string sha256;  // raw digest of the decoded bytes
  fs::path blob;
  std::size_t blob_size = 0;
  std::size_t offset = 0;
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool write_if_changed(const fs::path& p, const std::string& text) {
  if (fs::exists(p) && read_file(p) == text) return true;
  // Files with the same content share a cache entry and may be written by two workers at once:
  // each writes its own temporary file, and the last rename wins with identical bytes.
  static std::atomic<unsigned> serial{0};
  fs::path tmp = p;
  tmp += "." + std::to_string(serial.fetch_add(1)) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(tmp, p, ec);
  if (ec) fs::remove(tmp, ec);
  return fs::exists(p);
}

std::string sha256(const std::string& data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(data.data(), data.size(), md, &n, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<char*>(md), n);
}

std::string hex(const std::string& bytes) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (unsigned char c : bytes) {
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

std::string base64(const std::string& in) {
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    std::uint32_t v = (std::uint8_t(in[i]) << 16) | (std::uint8_t(in[i + 1]) << 8) | std::uint8_t(in[i + 2]);
    out += a[v >> 18];
    out += a[(v >> 12) & 63];
    out += a[(v >> 6) & 63];
    out += a[v & 63];
  }
  if (i + 1 == in.size()) {
    std::uint32_t v = std::uint8_t(in[i]) << 16;
    out += a[v >> 18];
    out += a[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    std::uint32_t v = (std::uint8_t(in[i]) << 16) | (std::uint8_t(in[i + 1]) << 8);
    out += a[v >> 18];
    out += a[(v >> 12) & 63];
    out += a[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

bool compress(const std::string& in, int quality, std::string& out) {
  std::size_t size = BrotliEncoderMaxCompressedSize(in.size());
  if (size == 0) size = in.size() + 1024;
  out.resize(size);
  int lgwin = BROTLI_MAX_WINDOW_BITS;  // 24: the widest window a standard decoder accepts
  if (!BrotliEncoderCompress(quality, lgwin, BROTLI_MODE_GENERIC, in.size(),
                             reinterpret_cast<const std::uint8_t*>(in.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    return false;
  out.resize(size);
  return true;
}

// A C++ string literal for any byte string (octal escapes never swallow the next character).
std::string cpp_literal(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out += char(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

std::string asm_string(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool ends_with(const std::string& s, const char* suffix) {
  std::string x(suffix);
  return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <dist-dir> <out-dir> [--quality N] [--jobs N]\n", argv[0]);
    return 2;
  }
  fs::path dist = argv[1], out = argv[2];
  int quality = 11, large_quality = 9;
  constexpr std::uintmax_t kLarge = 8u << 20;
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  for (int i = 3; i + 1 < argc; i += 2) {
    std::string k = argv[i];
    if (k == "--quality") quality = std::clamp(std::atoi(argv[i + 1]), 0, 11);
    if (k == "--large-quality") large_quality = std::clamp(std::atoi(argv[i + 1]), 0, 11);
    if (k == "--jobs") jobs = std::max(1, std::atoi(argv[i + 1]));
  }
  if (!fs::is_directory(dist)) {
    std::fprintf(stderr, "corvanta_embed: %s is not a directory; run `make web` first\n", dist.c_str());
    return 1;
  }
  fs::path cache = out / "cache";
  fs::create_directories(cache);

  std::vector<File> files;
  for (const auto& e : fs::recursive_directory_iterator(dist)) {
    if (!e.is_regular_file()) continue;
    File f;
    f.source = e.path();
    f.path = "/" + fs::relative(e.path(), dist).generic_string();
    files.push_back(std::move(f));
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.path < b.path; });
  if (files.empty()) {
    std::fprintf(stderr, "corvanta_embed: %s is empty; run `make web` first\n", dist.c_str());
    return 1;
  }

  // Largest first, so the slowest file does not start last.
  std::vector<std::size_t> order(files.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return fs::file_size(files[a].source) > fs::file_size(files[b].source); });

  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex log_mutex;
  std::vector<std::string> script_hashes(files.size());
  auto worker = [&] {
    for (std::size_t n; (n = next++) < files.size();) {
      std::size_t i = order[n];
      File& f = files[i];
      std::string data = read_file(f.source);
      int q = data.size() > kLarge ? std::min(quality, large_quality) : quality;
      f.sha256 = sha256(data);
      if (ends_with(f.path, ".js")) script_hashes[i] = "'sha256-" + base64(f.sha256) + "'";
      f.blob = cache / (hex(f.sha256) + "-q" + std::to_string(q) + ".br");
      if (!fs::exists(f.blob)) {
        std::string packed;
        if (!compress(data, q, packed) || !write_if_changed(f.blob, packed)) {
          std::lock_guard l(log_mutex);
          std::fprintf(stderr, "corvanta_embed: cannot compress %s\n", f.path.c_str());
          failed = true;
          continue;
        }
      }
      f.blob_size = fs::file_size(f.blob);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned j = 0; j < std::min<std::size_t>(jobs, files.size()); ++j) pool.emplace_back(worker);
  for (auto& t : pool) t.join();
  if (failed) return 1;

  std::size_t offset = 0, decoded_total = 0;
  for (auto& f : files) {
    f.offset = offset;
    offset += f.blob_size;
    decoded_total += fs::file_size(f.source);
  }

  std::ostringstream s;
  s << "# Generated by corvanta_embed: the compressed interface files, one after another.\n"
    << "\t.section .rodata.corvanta_assets,\"a\",@progbits\n"
    << "\t.globl corvanta_asset_blob\n\t.type corvanta_asset_blob, @object\n"
    << "corvanta_asset_blob:\n";
  for (const auto& f : files)
    s << "\t# " << hex(f.sha256) << "\n\t.incbin " << asm_string(fs::absolute(f.blob).string()) << "\n";
  // One trailing byte so the symbol is never empty.
  s << "\t.byte 0\n\t.size corvanta_asset_blob, " << offset + 1 << "\n"
    << "\t.section .note.GNU-stack,\"\",@progbits\n";

  std::vector<std::string> hashes;
  for (auto& h : script_hashes)
    if (!h.empty()) hashes.push_back(h);
  std::sort(hashes.begin(), hashes.end());

  std::ostringstream t;
  t << "// Generated by corvanta_embed from the built interface; do not edit.\n"
    << "#include \"lib/asset_table.h\"\n\n"
    << "extern \"C\" const unsigned char corvanta_asset_blob[];\n\n"
    << "namespace corvanta::lib {\nnamespace {\n\n"
    << "using namespace std::string_view_literals;\n\n"
    << "// " << files.size() << " files, " << offset << " bytes stored, " << decoded_total << " bytes decoded.\n"
    << "constexpr AssetEntry kEntries[] = {\n";
  for (const auto& f : files)
    t << "    {" << cpp_literal(f.path) << "sv, " << f.offset << "u, " << f.blob_size << "u, "
      << cpp_literal("\"" + hex(f.sha256).substr(0, 32) + "\"") << "sv},\n";
  t << "};\n\nconstexpr std::string_view kScriptHashes[] = {\n";
  for (const auto& h : hashes) t << "    " << cpp_literal(h) << "sv,\n";
  if (hashes.empty()) t << "    \"\"sv,\n";
  t << "};\n\n";
  // Pages carry no hash sources of their own.
  t << "constexpr std::span<const std::string_view> kNoHashes{};\n"
    << "constexpr PageHashes kPages[] = {\n";
  std::size_t pages = 0;
  for (const auto& f : files)
    if (ends_with(f.path, ".html")) {
      t << "    {" << cpp_literal(f.path) << "sv, kNoHashes},\n";
      ++pages;
    }
  if (pages == 0) t << "    {\"\"sv, kNoHashes},\n";
  t << "};\n\n}  // namespace\n\n"
    << "const AssetTable& embedded_asset_table() {\n"
    << "  static const AssetTable table{corvanta_asset_blob, kEntries,\n"
    << "                                std::span(kScriptHashes, " << hashes.size() << "),\n"
    << "                                std::span(kPages, " << pages << ")};\n"
    << "  return table;\n}\n\n}  // namespace corvanta::lib\n";

  if (!write_if_changed(out / "assets.S", s.str()) || !write_if_changed(out / "asset_table.cpp", t.str())) {
    std::fprintf(stderr, "corvanta_embed: cannot write into %s\n", out.c_str());
    return 1;
  }
  // The build compares times: mark both outputs as fresh even when their text did not change.
  for (const char* name : {"assets.S", "asset_table.cpp"})
    fs::last_write_time(out / name, fs::file_time_type::clock::now());

  // Drop cached blobs no file uses any more.
  std::set<fs::path> used;
  for (const auto& f : files) used.insert(f.blob);
  for (const auto& e : fs::directory_iterator(cache))
    if (!used.count(e.path())) fs::remove(e.path());

  std::printf("corvanta_embed: %zu files, %zu bytes -> %zu bytes (quality %d)\n", files.size(), decoded_total,
              offset, quality);
  return 0;
}

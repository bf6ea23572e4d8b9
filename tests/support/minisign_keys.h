#pragma once
// Key pairs and signatures made with the real `minisign` tool, for the updater's tests.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace corvanta::testing {

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class MinisignKeys {
 public:
  // Creates a password-less key pair named `name` in `dir`.
  MinisignKeys(std::string dir, const std::string& name)
      : dir_(std::move(dir)), pub_(dir_ + "/" + name + ".pub"), sec_(dir_ + "/" + name + ".key") {
    std::filesystem::create_directories(dir_);
    ok_ = run("minisign -G -W -f -p '" + pub_ + "' -s '" + sec_ + "'");
  }
  bool ok() const { return ok_; }
  std::string public_key_file() const { return read_text(pub_); }

  // The signature file's text for `file` (prehashed unless `legacy`).
  std::string sign(const std::string& file, const std::string& trusted_comment, bool legacy = false) const {
    const std::string sig = file + ".minisig";
    std::filesystem::remove(sig);
    if (!run("minisign -S " + std::string(legacy ? "-l " : "") + "-s '" + sec_ + "' -m '" + file + "' -x '" + sig +
             "' -t '" + trusted_comment + "'"))
      return {};
    return read_text(sig);
  }

 private:
  static bool run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1 </dev/null").c_str()) == 0; }
  std::string dir_, pub_, sec_;
  bool ok_ = false;
};

}  // namespace corvanta::testing

#pragma once
// Reads a whole file as bytes (empty when it cannot be opened).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace corvanta::testing {

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace corvanta::testing

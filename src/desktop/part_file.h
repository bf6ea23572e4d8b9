#pragma once
// A file being written where the user chose to save: the bytes go to a hidden file beside the
// target, which replaces the target only once every byte is written. A failed write leaves the
// old file as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/result.h"

namespace corvanta::desktop {

class PartFile {
 public:
  explicit PartFile(std::string target) : target_(std::move(target)) {}
  ~PartFile() { discard(); }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  bool is_open() const { return fd_ >= 0; }

  // Creates the hidden file (with the mode of the file it will replace, if any).
  Status open();
  Status write(const char* data, std::size_t len);
  // Appends `size` bytes read from `fd` at offset 0.
  Status copy_from(int fd, std::uint64_t size);
  // Closes the file and moves it over the target.
  Status commit();
  // Removes the hidden file; the target is untouched.
  void discard();

 private:
  std::string target_;
  std::string path_;
  int fd_ = -1;
};

}  // namespace corvanta::desktop

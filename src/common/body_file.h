#pragma once
// A request body kept on disk instead of in memory: an unlinked temporary file that disappears
// with its last reference.
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/result.h"

namespace corvanta {

class BodyFile {
 public:
  // An anonymous file in $TMPDIR (else /tmp), open for reading and writing.
  static Result<std::shared_ptr<BodyFile>> create();
  ~BodyFile();
  BodyFile(const BodyFile&) = delete;
  BodyFile& operator=(const BodyFile&) = delete;

  // Appends every byte; the error is the system's text.
  Status append(std::string_view bytes);
  int fd() const { return fd_; }
  std::uint64_t size() const { return size_; }

 private:
  explicit BodyFile(int fd) : fd_(fd) {}
  int fd_;
  std::uint64_t size_ = 0;
};

}  // namespace corvanta

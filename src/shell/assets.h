#pragma once
// The embedded interface files as the shell sees them: decoded on request, never copied up front.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta::shell {

// A content-security hash source that applies to a page, e.g. "'sha256-…'".
struct CspHash {
  enum class Kind { Script, Style };
  Kind kind = Kind::Script;
  std::string source;
};

class AssetProvider {
 public:
  virtual ~AssetProvider() = default;
  // The decoded bytes of the file at `path` ("/index.html"); nothing when no such file exists.
  virtual std::optional<std::string> get(std::string_view path) const = 0;
  // Every stored file: its path and its stored (compressed) bytes, in path order.
  virtual void for_each(const std::function<void(std::string_view path, std::string_view stored)>& fn) const = 0;
  // The validator of the stored file at exactly `path` (an entity tag that changes with its bytes);
  // empty when the file has none.
  virtual std::string tag(std::string_view /*path*/) const { return {}; }
  // Hash sources the policy of a page must allow: the global ones, then the page's own.
  virtual std::vector<CspHash> csp_hashes(std::string_view path) const = 0;
};

}  // namespace corvanta::shell

#pragma once
// The page's request description ("clientConfig" of "plugin:http|fetch").
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/body_file.h"
#include "common/result.h"

namespace corvanta::shell::http {

struct FetchConfig {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;                // bytes; none when `data` was null or empty
  std::shared_ptr<const BodyFile> body_file;      // instead of `body`: a large body kept on disk
  std::optional<std::uint32_t> max_redirections;  // none: the default limit
  std::optional<std::uint64_t> connect_timeout_ms;
};

inline constexpr std::uint32_t kDefaultMaxRedirections = 10;

// Headers a browser never lets a page set (the Fetch standard's forbidden request headers): they
// steer the connection, the target host or the request's origin, so the page's values are dropped
// and the HTTP client sets its own. Names are compared case-insensitively.
bool is_forbidden_request_header(const std::string& name, const std::string& value);

// Parses clientConfig; forbidden request headers are left out. `danger` (switching off TLS checks) is accepted and ignored:
// certificates and host names are always verified. A proxy is refused: connections go only where the scope allows.
Result<FetchConfig> parse_fetch_config(const nlohmann::ordered_json& client_config);

}  // namespace corvanta::shell::http

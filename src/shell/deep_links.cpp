#include "shell/deep_links.h"

#include <cctype>
#include <mutex>
#include <string_view>

#include "common/url.h"

namespace corvanta::shell {

namespace {
std::mutex g_mutex;
bool g_recorded = false;
std::vector<std::string> g_links;
constexpr char kPrefix[] = "corvanta://";
}  // namespace

std::vector<std::string> current_deep_links() {
  std::lock_guard lock(g_mutex);
  return g_links;
}

bool record_deep_links(std::vector<std::string> links) {
  std::lock_guard lock(g_mutex);
  if (g_recorded) return false;
  g_recorded = true;
  g_links = std::move(links);
  return true;
}

bool is_deep_link(const std::string& arg) { return arg.rfind(kPrefix, 0) == 0; }

std::vector<std::string> deep_link_args(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (const auto& a : args)
    if (is_deep_link(a)) out.push_back(a);
  return out;
}

}  // namespace corvanta::shell

namespace corvanta::shell {

// The WHATWG parser is the one URL parser of the host, so a link is recorded exactly as the page's
// own URL parsing would read it (IPv6 hosts, opaque hosts, dot segments, escapes).
std::string parse_scheme_url(const std::string& raw) {
  auto url = parse_url(raw);
  if (!url || url->scheme != "corvanta") return {};
  return url->href();
}

std::vector<std::string> startup_deep_links(const std::vector<std::string>& argv) {
  std::vector<std::string> args;
  for (std::size_t i = 1; i < argv.size(); ++i)
    if (argv[i] != "--test-mode") args.push_back(argv[i]);
  if (args.size() != 1) return {};
  std::string url = parse_scheme_url(args[0]);
  if (url.empty()) return {};
  return {url};
}

}  // namespace corvanta::shell

// "opener": addresses and files handed to the desktop's default applications, and (optionally) the
// page script that sends clicked external links there instead of into a browser window.
#include <memory>

#include "common/task_pool.h"
#include "common/url.h"
#include "platform/opener.h"
#include "shell/app.h"
#include "shell/services/factories.h"
#include "shell/url_pattern.h"

namespace corvanta::shell {
namespace {

constexpr char kLinkScript[] = R"JS((() => {
  const external = ['http:', 'https:', 'mailto:', 'tel:'];
  // On window in the bubble phase, so every page handler has had its chance to cancel the click.
  window.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const start = e.composedPath ? e.composedPath()[0] : e.target;
    const a = start instanceof Element ? start.closest('a') : null;
    if (!a) return;
    const raw = typeof a.href === 'string' ? a.href : (a.href && a.href.baseVal) || a.getAttribute('href');
    if (!raw) return;
    const target = a.getAttribute('target') || '';
    if (target !== '_blank' && !e.ctrlKey && !e.shiftKey) return;
    let url;
    try { url = new URL(raw, document.baseURI); } catch { return; }
    if (!external.includes(url.protocol)) return;
    const host = window.__CORVANTA_HOST__;
    if (!host) return;
    e.preventDefault();
    host.invoke('plugin:opener|open_url', { url: url.href }).catch(() => {});
  });
})();
)JS";

// The only schemes ever handed to the desktop: anything else (file:, custom handlers, javascript:)
// could start programs or open local files on a page's say-so.
bool openable_scheme(const std::string& scheme) {
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

class OpenerService : public Service {
 public:
  explicit OpenerService(bool intercept_links) : intercept_links_(intercept_links) {}
  std::string name() const override { return "opener"; }
  std::string page_script() const override { return intercept_links_ ? kLinkScript : ""; }

  bool handle(App& app, const std::string& command, Invoke& invoke, Responder reply) override {
    const Json& body = invoke.body.json;
    if (command == "open_url") {
      auto it = body.find("url");
      if (invoke.body.raw || it == body.end() || !it->is_string()) {
        reply.reject_text("invalid args `url` for command `open_url`: command open_url missing required key url");
        return true;
      }
      std::string url = it->get<std::string>();
      auto parsed = parse_url(url);
      if (!parsed || !openable_scheme(parsed->scheme) || !scope_allows(invoke.scope, url)) {
        reply.reject_text("Not allowed to open url " + url);
        return true;
      }
      // "with" (a program to open it with) is not honoured: the page does not pick programs.
      std::string href = parsed->href();
      app.tasks().spawn([href, reply] {
        auto s = platform::open_uri(href);
        if (s) reply.resolve(nullptr);
        else reply.reject_text(s.error());
      });
      return true;
    }
    if (command == "reveal_item_in_dir") {
      auto it = body.find("path");
      if (invoke.body.raw || it == body.end() || !it->is_string()) {
        reply.reject_text(
            "invalid args `path` for command `reveal_item_in_dir`: command reveal_item_in_dir missing required key path");
        return true;
      }
      std::string path = it->get<std::string>();
      app.tasks().spawn([path, reply] {
        auto s = platform::reveal_in_folder(path);
        if (s) reply.resolve(nullptr);
        else reply.reject_text(s.error());
      });
      return true;
    }
    return false;
  }

 private:
  bool intercept_links_;
};

}  // namespace

ServicePtr make_opener_service(bool intercept_links) { return std::make_unique<OpenerService>(intercept_links); }

}  // namespace corvanta::shell

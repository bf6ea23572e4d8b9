// The shell's own small services: application identity, path helpers, and the image, menu, tray,
// resources and web-view services whose commands mostly have no meaning in this host.
#include <glib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "shell/app.h"
#include "shell/context.h"
#include "shell/services/factories.h"

namespace corvanta::shell {

namespace {

namespace fs = std::filesystem;

// Shared rejection text; it uses up the reply, so callers must not answer again afterwards.
void unsupported(const std::string& service, const std::string& command, const Responder& reply) {
  reply.reject_text("plugin:" + service + "|" + command + " is not supported by this desktop shell");
}

// Answers every command with the unsupported error.
class UnsupportedService : public Service {
 public:
  explicit UnsupportedService(std::string name) : name_(std::move(name)) {}
  std::string name() const override { return name_; }
  bool handle(App&, const std::string& command, Invoke&, Responder reply) override {
    unsupported(name_, command, reply);
    return true;
  }

 private:
  std::string name_;
};

// Answers identity queries from the context, with a built-in text where the context's value is
// empty. Unknown commands also return true, because the rejection has already answered them.
class AppService : public Service {
 public:
  std::string name() const override { return "app"; }
  bool handle(App& app, const std::string& command, Invoke&, Responder reply) override {
    const Context& ctx = app.context();
    auto or_default = [](const std::string& v, const char* d) { return v.empty() ? std::string(d) : v; };
    if (command == "version") {
      reply.resolve(or_default(ctx.package.version, "1.3.9"));
    } else if (command == "name") {
      reply.resolve(or_default(ctx.package.name, "Corvanta"));
    } else if (command == "identifier") {
      reply.resolve(or_default(ctx.config.identifier, "com.vorlumex.corvanta"));
    } else if (command == "bundle_type") {
      reply.resolve(nullptr);  // not installed from a bundle format this shell knows
    } else if (command == "shell_version") {
      // Unlike "version", this does not look at the context.
      reply.resolve(CORVANTA_VERSION);
    } else if (command == "supports_multiple_windows") {
      reply.resolve(false);
    } else if (command == "register_listener" || command == "remove_listener") {
      // Acknowledged without registering anything, so the page's call succeeds.
      reply.resolve(nullptr);
    } else {
      unsupported(name(), command, reply);
    }
    return true;
  }
};

// Base folders by their names; empty when unknown.
std::string base_directory(const App& app, const std::string& name) {
  const AppPaths& p = app.paths();
  // GLib returns null for a user folder that is not configured, and a std::string must not be
  // built from null. The empty string used instead makes resolve_directory report an unknown path.
  auto special = [](GUserDirectory d) {
    const char* v = g_get_user_special_dir(d);
    return std::string(v ? v : "");
  };
  std::string home = g_get_home_dir();
  if (name == "AppConfig") return p.config_dir;
  // Same folder as AppConfig; data_dir is reached through AppLocalData and, with a subfolder,
  // AppLog.
  if (name == "AppData") return p.config_dir;
  if (name == "AppLocalData") return p.data_dir;
  if (name == "AppCache") return p.cache_dir;
  if (name == "AppLog") return p.data_dir + "/logs";
  if (name == "Audio") return special(G_USER_DIRECTORY_MUSIC);
  if (name == "Cache") return g_get_user_cache_dir();
  if (name == "Config") return g_get_user_config_dir();
  if (name == "Data" || name == "LocalData") return g_get_user_data_dir();
  if (name == "Desktop") return special(G_USER_DIRECTORY_DESKTOP);
  if (name == "Document") return special(G_USER_DIRECTORY_DOCUMENTS);
  if (name == "Download") return special(G_USER_DIRECTORY_DOWNLOAD);
  if (name == "Executable") return home + "/.local/bin";
  if (name == "Home") return home;
  if (name == "Picture") return special(G_USER_DIRECTORY_PICTURES);
  if (name == "Public") return special(G_USER_DIRECTORY_PUBLIC_SHARE);
  if (name == "Runtime") return g_get_user_runtime_dir();
  if (name == "Template") return special(G_USER_DIRECTORY_TEMPLATES);
  if (name == "Video") return special(G_USER_DIRECTORY_VIDEOS);
  // The folder that holds the executable.
  if (name == "Resource") return fs::path(p.executable).parent_path().string();
  if (name == "Temp") return fs::temp_directory_path().string();
  return {};
}

// Works on the text alone: the path need not exist and symbolic links are not followed.
// "/a/b/../c/" becomes "/a/c/" and then loses its trailing slash. The size test keeps "/" intact,
// and an empty path becomes ".".
std::string normalized(const fs::path& p) {
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s.empty() ? "." : s;
}

// Path helpers for the page. Each command fetches its arguments through one of the two lambdas or
// its own check, computes the result and resolves it. Apart from resolve and resolve_directory,
// the commands depend on nothing but their arguments.
class PathService : public Service {
 public:
  std::string name() const override { return "path"; }
  bool handle(App& app, const std::string& command, Invoke& invoke, Responder reply) override {
    const Json& body = invoke.body.json;
    // On a bad argument this has already rejected the reply, so the caller just returns true: the
    // command was handled, though with an error.
    auto text = [&](const char* key, std::string& out) {
      if (invoke.body.raw || !body.is_object() || !body.contains(key) || !body[key].is_string()) {
        reply.reject_text("invalid args `" + std::string(key) + "` for command `" + command + "`: expected a string");
        return false;
      }
      out = body[key].get<std::string>();
      return true;
    };
    // Same contract as text: false means the reply is used up. An empty list is valid; join then
    // gives "." and resolve the working directory.
    auto list = [&](std::vector<std::string>& out) {
      if (invoke.body.raw || !body.is_object() || !body.contains("paths") || !body["paths"].is_array()) {
        reply.reject_text("invalid args `paths` for command `" + command + "`: expected a list of strings");
        return false;
      }
      for (const auto& v : body["paths"]) {
        if (!v.is_string()) {
          reply.reject_text("invalid args `paths` for command `" + command + "`: expected a list of strings");
          return false;
        }
        out.push_back(v.get<std::string>());
      }
      return true;
    };
    std::string path;
    std::vector<std::string> paths;
    if (command == "basename") {
      if (!text("path", path)) return true;
      // Normalizing first removes a trailing slash, which would otherwise leave an empty file
      // name: "/a/b/" gives "b".
      std::string base = fs::path(normalized(path)).filename().string();
      if (body.contains("ext") && body["ext"].is_string()) {
        std::string ext = body["ext"].get<std::string>();
        // Lets the page pass the extension with or without its dot: "txt" and ".txt" both turn
        // "notes.txt" into "notes".
        if (!ext.empty() && ext[0] != '.') ext = "." + ext;
        // The strict size comparison keeps a name that consists of the extension alone, so ".txt"
        // is not cut down to nothing.
        if (!ext.empty() && base.size() > ext.size() && base.ends_with(ext)) base.resize(base.size() - ext.size());
      }
      reply.resolve(base);
    } else if (command == "dirname") {
      if (!text("path", path)) return true;
      fs::path parent = fs::path(normalized(path)).parent_path();
      // A single relative name such as "a" has no parent and is rejected, while "/" is its own
      // parent. The comma operator sends the rejection and then returns true; the same form is
      // used further down.
      if (parent.empty()) return reply.reject_text("Couldn't get the parent directory of " + path), true;
      reply.resolve(parent.string());
    } else if (command == "extname") {
      if (!text("path", path)) return true;
      // Takes the part from the last dot: "a.tar.gz" gives "gz". A leading dot does not start an
      // extension, so ".bashrc" is rejected, whereas "a." has the extension "." and resolves to an
      // empty string.
      std::string ext = fs::path(path).extension().string();
      if (ext.empty()) return reply.reject_text("Couldn't get the extension of " + path), true;
      reply.resolve(ext.substr(1));
    } else if (command == "is_absolute") {
      if (!text("path", path)) return true;
      reply.resolve(fs::path(path).is_absolute());
    } else if (command == "normalize") {
      if (!text("path", path)) return true;
      reply.resolve(normalized(path));
    } else if (command == "join") {
      if (!list(paths)) return true;
      fs::path out;
      // Appending an absolute part discards what came before: ["a", "/b"] gives "/b", while ["/a",
      // "b", "../c"] gives "/a/c" after normalizing.
      for (const auto& p : paths) out /= p;
      reply.resolve(normalized(out));
    } else if (command == "resolve") {
      if (!list(paths)) return true;
      // Starting from the process's working directory makes the result absolute: in /home/u, ["x",
      // "../y"] gives "/home/u/y".
      fs::path out = fs::current_path();
      for (const auto& p : paths) out /= p;  // an absolute part starts over
      reply.resolve(normalized(out));
    } else if (command == "resolve_directory") {
      // Falls back to a null Json when the body is no object or lacks the key, so the one
      // is_string test below covers every bad case.
      const Json dir = body.is_object() && body.contains("directory") ? body["directory"] : Json();
      if (!dir.is_string()) {
        reply.reject_text("invalid args `directory` for command `resolve_directory`: expected a directory name");
        return true;
      }
      std::string base = base_directory(app, dir.get<std::string>());
      // Empty stands both for a name missing from the table and for a user folder that is not
      // configured.
      if (base.empty()) return reply.reject_text("unknown path: " + dir.get<std::string>()), true;
      fs::path out = base;
      // The extra part is optional; without it the folder itself is returned.
      if (body.contains("path") && body["path"].is_string()) out /= body["path"].get<std::string>();
      reply.resolve(normalized(out));
    } else {
      unsupported(name(), command, reply);
    }
    return true;
  }
};

// Describes a single web view, "main" in window "main". Its position is fixed at the origin and
// its size is read from the window on each call.
class WebviewService : public Service {
 public:
  std::string name() const override { return "webview"; }
  bool handle(App& app, const std::string& command, Invoke&, Responder reply) override {
    if (command == "get_all_webviews") {
      // Json::array keeps the outer list around the single object; the page gets a list with one
      // entry.
      reply.resolve(Json::array({Json{{"label", "main"}, {"windowLabel", "main"}}}));
    } else if (command == "webview_position") {
      reply.resolve(Json{{"x", 0}, {"y", 0}});
    } else if (command == "webview_size") {
      Window* w = app.window("main");
      if (!w) return reply.reject_text("window not found: main"), true;
      // The size query can fail even when the window exists, so its error text is passed on
      // separately.
      auto size = w->inner_size();
      if (!size) return reply.reject_text(size.error()), true;
      reply.resolve(Json{{"width", size->width}, {"height", size->height}});
    } else if (command == "internal_toggle_devtools") {
      // Developer tools stay closed in the shipped program.
      reply.reject_text("plugin:webview|internal_toggle_devtools is refused: developer tools are disabled");
    } else {
      unsupported(name(), command, reply);
    }
    return true;
  }
};

}  // namespace

// The four names in the loop have no class of their own; registering them means their commands get
// a clear rejection. The vector's order is the order in which the caller receives the services.
std::vector<ServicePtr> make_core_services() {
  std::vector<ServicePtr> v;
  v.push_back(std::make_unique<AppService>());
  v.push_back(std::make_unique<PathService>());
  for (const char* n : {"image", "menu", "tray", "resources"}) v.push_back(std::make_unique<UnsupportedService>(n));
  v.push_back(std::make_unique<WebviewService>());
  return v;
}

}  // namespace corvanta::shell

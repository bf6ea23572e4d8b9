// The updater: "plugin:updater|check|download|install|download_and_install". Progress events are
// described in shell/updater/progress_events.h.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include "common/task_pool.h"
#include "config/profile.h"
#include "shell/app.h"
#include "shell/http/fetch_config.h"
#include "shell/services/factories.h"
#include "shell/updater/download.h"
#include "shell/updater/feed.h"
#include "shell/updater/install.h"
#include "shell/updater/minisign.h"
#include "shell/updater/progress_events.h"
#include "shell/updater/updater.h"

namespace corvanta::shell::updater {

namespace {

// The receive callback in check answers false once the collected body exceeds this size; a body of
// exactly 1,048,576 bytes still passes.
constexpr std::size_t kMaxFeedBytes = 1 << 20;
// Progress events are batched so a large package does not flood the page.
constexpr std::uint64_t kProgressStep = 64 * 1024;

// One release that check offered, kept under the rid the page received. While busy is set, the
// operation that claimed it works on entry and package without holding the mutex.
struct Pending {
  FeedEntry entry;
  std::string package;  // downloaded and verified file, empty until then
  // Set by claim. Each way out of download and install after that must clear it or erase the
  // entry, or later calls for this rid are refused.
  bool busy = false;
};

// Carries an update through steps linked by a number: check stores a newer release in pending_ and
// answers its rid, download fetches and verifies the package for that rid, and install verifies it
// again before handing it to install_executable. The command download_and_install runs the last
// two in one task.
class UpdaterService : public Service {
 public:
  explicit UpdaterService(UpdaterSettings s) : settings_(std::move(s)) {}
  std::string name() const override { return "updater"; }

  bool handle(App& app, const std::string& command, Invoke& invoke, Responder reply) override {
    if (command != "check" && command != "download" && command != "install" && command != "download_and_install")
      return false;
    Json args = invoke.body.raw ? Json::object() : invoke.body.json;
    // Network and disk work is left to a task. It copies command, args and reply but refers to
    // this service and to app, so both must outlive it.
    app.tasks().spawn([this, &app, command, args = std::move(args), reply] {
      if (command == "check") return check(reply);
      auto rid = args.find("rid");
      if (rid == args.end() || !rid->is_number_integer())
        return reply.reject_text("command " + command + " missing required key rid");
      const auto id = rid->get<std::int64_t>();
      std::string channel;
      if (command != "install") {
        auto on = args.find("onEvent");
        if (on == args.end() || !on->is_string() || !valid_event_name(on->get<std::string>()))
          return reply.reject_text("command " + command + " needs onEvent: the name of the progress event");
        channel = on->get<std::string>();
      }
      Status s;
      // A default Status counts as success, so a plain install skips the download and still
      // reaches the next line. After a failed download s is false, and download_and_install stops
      // with that error.
      if (command != "install") s = download(app, id, channel);
      if (s && command != "download") s = install(app, id);
      if (!s) return reply.reject_text(s.error());
      reply.resolve(nullptr);
    });
    return true;
  }

  void shutdown() override {
    std::lock_guard l(m_);
    for (auto& [id, p] : pending_)
      if (!p.package.empty()) std::remove(p.package.c_str());
    pending_.clear();
  }

 private:
  void check(const Responder& reply) {
    if (settings_.endpoints.empty()) return reply.reject_text("no update endpoint is configured");
    std::string last_error;
    // Endpoints are tried in order, and the first readable feed settles the answer, even when it
    // offers nothing newer. If all fail, the page gets the error of the last one.
    for (const auto& ep : settings_.endpoints) {
      std::string body;
      auto s = http_get(expand_endpoint(ep, settings_.current_version), settings_.allow_insecure_transport,
                        {nullptr, [&](const char* d, std::size_t n) {
                           body.append(d, n);
                           return body.size() <= kMaxFeedBytes;
                         }});
      if (!s) {
        last_error = s.error();
        continue;
      }
      auto entry = parse_feed(body, settings_.platform);
      if (!entry) {
        last_error = entry.error();
        continue;
      }
      auto current = parse_version(settings_.current_version);
      // With 1.4.0 running, a feed offering 1.4.0 or 1.3.9 is answered with null. If the running
      // version cannot be parsed, the comparison is skipped and the release is offered.
      if (current && compare(entry->parsed, *current) <= 0) return reply.resolve(nullptr);
      Json answer = {{"currentVersion", settings_.current_version},
                     {"version", entry->version},
                     {"date", entry->pub_date.empty() ? Json(nullptr) : Json(entry->pub_date)},
                     {"body", entry->notes.empty() ? Json(nullptr) : Json(entry->notes)},
                     {"rawJson", entry->raw}};
      std::lock_guard l(m_);
      auto id = next_id_++;
      pending_[id] = Pending{std::move(*entry), {}, false};
      answer["rid"] = id;
      return reply.resolve(std::move(answer));
    }
    reply.reject_text(last_error);
  }

  // Claims the update for one operation at a time.
  Result<Pending*> claim(std::int64_t id) {
    // The pointer handed out stays valid after the lock is dropped, because a std::map does not
    // move its elements when others are added or erased; it ends when this entry itself is erased.
    std::lock_guard l(m_);
    auto it = pending_.find(id);
    if (it == pending_.end()) return err("no update with resource id " + std::to_string(id));
    if (it->second.busy) return err("this update is already being downloaded or installed");
    it->second.busy = true;
    return &it->second;
  }
  void release(Pending* p) {
    std::lock_guard l(m_);
    p->busy = false;
  }

  Status download(App& app, std::int64_t id, const std::string& channel) {
    auto key = parse_public_key(settings_.pubkey);
    // Tested before the parse result so that a missing key gets its own message.
    if (settings_.pubkey.empty()) return err("no update signing key is configured; updates cannot be verified");
    if (!key) return err("the configured update key is invalid: " + key.error());
    auto claimed = claim(id);
    if (!claimed) return std::move(claimed).take_error();
    Pending* p = *claimed;
    auto sig = parse_signature(p->entry.signature);
    if (!sig) return release(p), std::move(sig).take_error();

    const std::string dir = app.paths().cache_dir + "/updates";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    ::chmod(dir.c_str(), 0700);
    const std::string path = dir + "/corvanta-" + p->entry.version + "-" + std::to_string(id) + ".part";
    // Numbering restarts at 1 with each service object, so a file of this name may remain from an
    // earlier run. Unlinking it makes the stream create a new file instead of reusing the old one
    // and its permissions.
    std::remove(path.c_str());
    Status s;
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      ::chmod(path.c_str(), 0600);
      std::uint64_t unreported = 0;
      s = http_get(p->entry.url, settings_.allow_insecure_transport,
                   {[&](std::uint64_t len) { app.emit(channel, started_event(len)); },
                    [&](const char* d, std::size_t n) {
                      out.write(d, static_cast<std::streamsize>(n));
                      unreported += n;
                      // Each event carries the bytes since the previous one, not a total. Chunks
                      // of 40, 40 and 20 KiB give one event for 80 KiB after the second chunk, and
                      // the remaining 20 KiB are reported after the transfer.
                      if (unreported >= kProgressStep) {
                        app.emit(channel, progress_event(unreported));
                        unreported = 0;
                      }
                      return static_cast<bool>(out);
                    }});
      if (s && unreported) app.emit(channel, progress_event(unreported));
      // Buffered bytes can still fail to reach the file here, for example on a full disk, so the
      // stream is tested again after the flush.
      out.flush();
      if (s && !out) s = err("cannot write the downloaded update to " + path);
    }
    if (s) {
      // Marks the end of the transfer only; whether the package verified is told by the command's
      // reply.
      app.emit(channel, finished_event());
      // A package that does not verify is deleted at once and never run.
      s = verify_file(*key, *sig, path);
    }
    if (!s) {
      std::remove(path.c_str());
      release(p);
      return s;
    }
    std::lock_guard l(m_);
    if (!p->package.empty() && p->package != path) std::remove(p->package.c_str());
    p->package = path;
    p->busy = false;
    return {};
  }

  Status install(App& app, std::int64_t id) {
    auto claimed = claim(id);
    if (!claimed) return std::move(claimed).take_error();
    Pending* p = *claimed;
    if (p->package.empty()) return release(p), err("the update has not been downloaded yet");
    // Checked again: the file sat in the cache folder since the download.
    auto key = parse_public_key(settings_.pubkey);
    auto sig = parse_signature(p->entry.signature);
    Status s = !key   ? Status(std::move(key).take_error())
               : !sig ? Status(std::move(sig).take_error())
                      : verify_file(*key, *sig, p->package);
    if (s) s = install_executable(p->package, app.paths().executable);
    // The package goes whether or not the install worked, which is why the failure branch below
    // also clears its path.
    std::remove(p->package.c_str());
    std::lock_guard l(m_);
    if (s) {
      pending_.erase(id);
    } else {  // kept, so the page can download it again
      p->package.clear();
      p->busy = false;
    }
    return s;
  }

  UpdaterSettings settings_;
  // Guards pending_, next_id_ and the busy flags. Transfers and signature checks run without it,
  // so they do not hold up other commands.
  std::mutex m_;
  std::int64_t next_id_ = 1;
  std::map<std::int64_t, Pending> pending_;
};

}  // namespace

ServicePtr make_updater_service_with(UpdaterSettings settings) {
  return std::make_unique<UpdaterService>(std::move(settings));
}

}  // namespace corvanta::shell::updater

namespace corvanta::shell {

// Without an endpoint in the profile the list stays empty, and check answers with an error.
ServicePtr make_updater_service() {
  const auto& p = config::profile();
  updater::UpdaterSettings s;
  if (!p.updater_endpoint.empty()) s.endpoints.push_back(p.updater_endpoint);
  s.pubkey = p.updater_pubkey;
  s.allow_insecure_transport = p.allow_insecure_transport;
  return updater::make_updater_service_with(std::move(s));
}

}  // namespace corvanta::shell

#include "desktop/dialog_host.h"
#include "desktop/file_names.h"
#include "config/test_settings.h"

#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>

namespace corvanta::desktop {
namespace {

std::mutex g_hook_mutex;
DialogHook g_hook;

DialogHook current_hook() {
  std::lock_guard l(g_hook_mutex);
  return g_hook;
}

std::uint64_t main_window_handle(shell::App& app) {
  shell::Window* w = app.window("main");
  return w ? w->native_handle() : 0;
}

// With --test-mode, CORVANTA_TEST_SAVE_PATH answers the Save dialog ("cancel" cancels; a path
// ending in "/" is a folder where the suggested name is taken), so end-to-end tests can save
// without a person at the screen.
std::optional<platform::DialogChoice> test_save_choice(const std::string& suggested_name) {
  const char* path = std::getenv("CORVANTA_TEST_SAVE_PATH");
  if (!path || !running_in_test_mode()) return std::nullopt;
  platform::DialogChoice c;
  std::string answer = path;
  if (answer != "cancel") {
    c.kind = platform::DialogChoice::Kind::Path;
    c.path = answer.ends_with('/') ? answer + std::string(split_last_path_segment(suggested_name)) : answer;
  }
  return c;
}

}  // namespace

bool running_in_test_mode() { return config::test_mode(); }

void set_dialog_hook(DialogHook hook) {
  std::lock_guard l(g_hook_mutex);
  g_hook = std::move(hook);
}

void run_on_main_and_wait(shell::App& app, const std::function<void()>& fn) {
  // On the main thread itself App::post runs fn at once, so the wait below ends at once too.
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  app.post([fn, done] {
    fn();
    done->set_value();
  });
  finished.wait();
}

platform::DialogChoice choose_save_location(shell::App& app, const std::string& suggested_name) {
  if (auto hook = current_hook()) return hook(true, suggested_name);
  if (auto seam = test_save_choice(suggested_name)) return *seam;
  platform::DialogChoice choice;
  run_on_main_and_wait(app, [&] {
    platform::FileDialogOptions o;
    o.file_name = suggested_name;
    o.parent = main_window_handle(app);
    choice = platform::save_file_dialog(o);
  });
  return choice;
}

platform::DialogChoice choose_file_to_open(shell::App& app) {
  if (auto hook = current_hook()) return hook(false, "");
  platform::DialogChoice choice;
  run_on_main_and_wait(app, [&] {
    platform::FileDialogOptions o;
    o.parent = main_window_handle(app);
    choice = platform::open_file_dialog(o).front();
  });
  return choice;
}

}  // namespace corvanta::desktop

// show_notification: hands the notification over and answers at once.
#include <unistd.h>

#include <climits>

#include "common/os_error.h"
#include "common/task_pool.h"
#include "desktop/desktop.h"
#include "platform/notifier.h"

namespace corvanta::desktop {

Status show_notification(shell::App& app, const std::string& title, const std::string& body) {
  // The notification names the program by its executable; without one nothing is shown.
  char exe[PATH_MAX];
  if (::readlink("/proc/self/exe", exe, sizeof exe) < 0) return err(last_os_error_text());
  platform::DesktopNotification n{title, body, ""};
  app.tasks().spawn([n = std::move(n)] { platform::send_notification(n); });
  return {};
}

}  // namespace corvanta::desktop

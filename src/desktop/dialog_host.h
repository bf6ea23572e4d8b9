#pragma once
// How the desktop commands reach the file dialogs: on the main thread (hopping there from a
// worker), above the main window, with a seam for tests.
#include <functional>
#include <string>

#include "platform/dialogs.h"
#include "shell/app.h"

namespace corvanta::desktop {

// Blocks until the dialog closes. Safe from any thread: off the main thread the dialog is posted
// to it and the caller waits.
platform::DialogChoice choose_save_location(shell::App& app, const std::string& suggested_name);
platform::DialogChoice choose_file_to_open(shell::App& app);

// Runs fn on the main thread and waits for it (inline when already there).
void run_on_main_and_wait(shell::App& app, const std::function<void()>& fn);

// Replaces the dialogs in tests: called with (save?, suggested name). Pass nullptr to restore.
using DialogHook = std::function<platform::DialogChoice(bool save, const std::string& name)>;
void set_dialog_hook(DialogHook hook);

// True when the process was started with --test-mode.
bool running_in_test_mode();

}  // namespace corvanta::desktop

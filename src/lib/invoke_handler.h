#pragma once
// The command dispatcher: maps the application's 20 command names to the desktop, media and
// screen-share functions, extracts their arguments and answers with JSON or the error text.
#include "shell/app.h"
#include "shell/ipc.h"

namespace corvanta::lib {

// Returns false for a name that is not one of the 20 (the shell then answers "not found");
// otherwise answers `reply` exactly once (download_file later, from the worker pool) and returns
// true.
bool invoke_handler(shell::App& app, shell::Invoke& invoke, shell::Responder reply);

}  // namespace corvanta::lib

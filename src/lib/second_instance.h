#pragma once
// What the running instance does when the program is launched again: bring the main window
// forward and hand the new launch's deep links to the interface.
#include <string>
#include <vector>

#include "shell/app.h"

namespace corvanta::lib {

// Main thread only. `args` is the second launch's command line (program path first).
void on_second_instance(shell::App& app, const std::vector<std::string>& args, const std::string& cwd);

}  // namespace corvanta::lib

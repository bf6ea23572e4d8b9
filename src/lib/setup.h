#pragma once
// The setup hook: the tray icon with its Quit item and the registration of the "corvanta" scheme for
// the current user, then the main window on the local asset server (its browser starts last).
#include <cstdint>
#include <string>

#include "common/result.h"
#include "shell/app.h"

namespace corvanta::lib {

Status setup_app(shell::App& app, std::uint16_t port);

}  // namespace corvanta::lib

namespace corvanta::lib {

// The tray menu's handler: "quit" exits with code 0; other ids are ignored.
void on_tray_menu_event(shell::App& app, const std::string& id);

}  // namespace corvanta::lib

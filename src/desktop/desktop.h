#pragma once
// The desktop commands the dispatcher calls: tokens, file pick and save, download, application
// information, deep links and notifications. Each returns its value or the exact error text.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.h"
#include "shell/app.h"
#include "shell/ipc.h"

namespace corvanta::desktop {

// {"name", "version", shell-version key}, keys in sorted order. Never fails.
shell::Json get_app_info(shell::App& app);
Result<std::vector<std::string>> get_deep_link(shell::App& app);

Status store_secure_token(const std::string& service, const std::string& account, const std::string& token);
Result<std::optional<std::string>> get_secure_token(const std::string& service, const std::string& account);
Status delete_secure_token(const std::string& service, const std::string& account);

// Answers without waiting for the notification server.
Status show_notification(shell::App& app, const std::string& title, const std::string& body);

std::optional<std::string> pick_file(shell::App& app);
// `request` carries the raw body and the "x-file-name" header.
Result<std::optional<std::string>> save_blob(shell::App& app, const shell::Invoke& request);
// Blocking; the dispatcher runs it on the worker pool.
Result<std::optional<std::string>> download_file(shell::App& app, const std::string& url, const std::string& file_name);

}  // namespace corvanta::desktop

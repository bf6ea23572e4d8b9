#pragma once
// The local asset server: the embedded interface over HTTP/1.1 on 127.0.0.1, for the app's own
// window only (requests must name localhost:PORT or 127.0.0.1:PORT as their Host).
#include <cstdint>
#include <memory>
#include <string>

#include "common/result.h"
#include "shell/assets.h"
#include "shell/service.h"

namespace corvanta::lib {

class AssetServer {
 public:
  // Binds the listener on 127.0.0.1:port at once, so nothing can take the port before start().
  static Result<std::shared_ptr<AssetServer>> bind(std::uint16_t port);
  ~AssetServer();
  AssetServer(const AssetServer&) = delete;
  AssetServer& operator=(const AssetServer&) = delete;

  // Starts answering on its own thread; `policy` is the configured content security policy.
  Status start(std::shared_ptr<const shell::AssetProvider> assets, std::string policy);
  // Stops accepting and waits for the connections in progress. Safe to call twice.
  void stop();
  std::uint16_t port() const { return port_; }

 private:
  AssetServer() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::uint16_t port_ = 0;
};

// Registers the server in the shell's service list: starts it with the context's assets and
// policy when the services initialise, stops it on the way out. It answers no commands.
shell::ServicePtr make_asset_server_service(std::shared_ptr<AssetServer> server);

}  // namespace corvanta::lib

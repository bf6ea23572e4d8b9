#pragma once
// Placeholder for a service whose commands are not built yet: every command answers a clear error.
#include <string>

#include "shell/service.h"

namespace corvanta::shell {

class StubService : public Service {
 public:
  explicit StubService(std::string name) : name_(std::move(name)) {}
  std::string name() const override { return name_; }
  bool handle(App&, const std::string& command, Invoke&, Responder reply) override {
    reply.reject_text("plugin:" + name_ + "|" + command + " is not available in this build");
    return true;
  }

 private:
  std::string name_;
};

}  // namespace corvanta::shell

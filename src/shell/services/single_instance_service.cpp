// Single-instance guard: registered first, so a second launch hands its command line to the
// running instance and ends before any other service starts.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "config/test_settings.h"
#include "platform/instance_guard.h"
#include "shell/app.h"
#include "shell/services/factories.h"

namespace corvanta::shell {

namespace {

// Test runs get their own socket per private data folder so parallel test apps never meet.
std::string socket_name(const std::vector<std::string>& args) {
  std::string name = "corvanta-" + std::to_string(::getuid());
  bool test_mode = false;
  for (const auto& a : args) test_mode = test_mode || a == "--test-mode";
  if (!test_mode) return name;
  return name + config::test_home_key();
}

class SingleInstanceService : public Service {
 public:
  SingleInstanceService(int argc, char** argv, SecondInstanceHandler on_second) : on_second_(std::move(on_second)) {
    for (int i = 0; i < argc; ++i) args_.emplace_back(argv[i]);
  }
  std::string name() const override { return "single-instance"; }

  Status init(App& app) override {
    platform::LaunchRequest request;
    request.args = args_;
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd)) request.cwd = cwd;
    auto claim = platform::claim_instance(socket_name(args_), request);
    if (!claim) return std::move(claim).take_error();
    if (claim->handed_over) {
      // The running instance has the launch; end here without running anything else.
      std::fflush(nullptr);
      std::_Exit(0);
    }
    if (claim->foreign_holder) {
      // Someone else took the name: run on our own and hand them nothing.
      std::fprintf(stderr, "corvanta: the single-instance channel is held by another user; starting on its own\n");
      return {};
    }
    listener_ = std::move(claim->listener);
    if (!listener_) return {};
    listener_->start([&app, on_second = on_second_](platform::LaunchRequest launch) {
      app.post([&app, on_second, launch = std::move(launch)] {
        if (on_second) on_second(app, launch.args, launch.cwd);
      });
    });
    return {};
  }

  bool handle(App&, const std::string&, Invoke&, Responder) override { return false; }

  void shutdown() override {
    if (listener_) listener_->close();
  }

 private:
  std::vector<std::string> args_;
  SecondInstanceHandler on_second_;
  std::unique_ptr<platform::InstanceListener> listener_;
};

}  // namespace

ServicePtr make_single_instance_service(int argc, char** argv, SecondInstanceHandler on_second_instance) {
  return std::make_unique<SingleInstanceService>(argc, argv, std::move(on_second_instance));
}

}  // namespace corvanta::shell

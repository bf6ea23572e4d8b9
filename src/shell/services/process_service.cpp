// Process control for the interface: exit with a code, or restart the program.
#include <limits>
#include <memory>

#include "shell/app.h"
#include "shell/services/factories.h"

namespace corvanta::shell {

namespace {

class ProcessService : public Service {
 public:
  std::string name() const override { return "process"; }

  bool handle(App& app, const std::string& command, Invoke& invoke, Responder reply) override {
    if (command == "exit") {
      int code = 0;
      const Json& body = invoke.body.json;
      // An absent or null code leaves the default of 0, as does a raw body.
      if (!invoke.body.raw && body.is_object() && body.contains("code") && !body["code"].is_null()) {
        const Json& v = body["code"];
        // The range is tested on the 64-bit value before narrowing: 2147483648 is refused here,
        // where get<int> would turn it into a different exit code.
        if (!v.is_number_integer() || v.get<std::int64_t>() < std::numeric_limits<int>::min() ||
            v.get<std::int64_t>() > std::numeric_limits<int>::max()) {
          reply.reject_text("invalid args `code` for command `exit`: expected a 32-bit integer");
          return true;
        }
        code = v.get<int>();
      }
      // Resolved before the exit is requested, so the page's call is not left pending while the
      // program ends.
      reply.resolve(nullptr);
      app.exit(code);
      return true;
    }
    if (command == "restart") {
      reply.resolve(nullptr);
      app.restart();
      return true;
    }
    return false;
  }
};

}  // namespace

ServicePtr make_process_service() { return std::make_unique<ProcessService>(); }

}  // namespace corvanta::shell

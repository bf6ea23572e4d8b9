// Placeholder authority that refuses everything; delete this file when the real one lands.
#include "shell/authority.h"

namespace corvanta::shell {

namespace {
class DenyAll : public Authority {
 public:
  Result<CommandScope> check(const AccessRequest& r) const override {
    return err("Command " + r.command + " not allowed by ACL");
  }
};
}  // namespace

std::shared_ptr<Authority> build_authority(const config::Profile&) { return std::make_shared<DenyAll>(); }

}  // namespace corvanta::shell

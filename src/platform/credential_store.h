#pragma once
// The user's credential store, addressed by (service, account), each entry holding one secret text.
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace corvanta::platform {

struct CredentialError {
  enum class Kind {
    PlatformFailure,  // "Platform secure storage failure: {}"
    NoStorageAccess,  // "Couldn't access platform secure storage: {}"
    NoEntry,          // "No matching entry found in secure storage"
    BadEncoding,      // "Data is not UTF-8 encoded"
    TooLong,          // "Attribute '{}' is longer than platform limit of {} chars"
    Invalid,          // "Attribute {} is invalid: {}"
    Ambiguous,        // "Entry is matched by {} credentials: {}"
  };
  Kind kind = Kind::PlatformFailure;
  std::string detail;       // store description / attribute name / matching entries "[a, b]"
  std::string detail2;      // limit / reason
  unsigned long count = 0;  // Ambiguous: number of matches

  // The text the interface receives.
  std::string display() const;
};

using CredentialRead = std::variant<std::string, CredentialError>;

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // Creates or replaces the entry's secret.
  virtual std::optional<CredentialError> set(const std::string& service, const std::string& account,
                                             const std::string& secret) = 0;
  virtual CredentialRead get(const std::string& service, const std::string& account) = 0;
  // Removing an absent entry fails with Kind::NoEntry.
  virtual std::optional<CredentialError> remove(const std::string& service, const std::string& account) = 0;
};

// The session's store (Secret Service on Linux). Shared, thread-safe.
CredentialStore& system_credential_store();

}  // namespace corvanta::platform

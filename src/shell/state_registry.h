#pragma once
// Managed state: one shared instance per type for the life of the application.
#include <any>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace corvanta::shell {

class StateRegistry {
 public:
  // Registers the instance; a second registration of the same type is ignored (returns false).
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard l(m_);
    return map_.emplace(std::type_index(typeid(T)), std::move(value)).second;
  }
  // The registered instance, or nullptr.
  template <class T>
  std::shared_ptr<T> get() const {
    std::lock_guard l(m_);
    auto it = map_.find(std::type_index(typeid(T)));
    if (it == map_.end()) return nullptr;
    return std::any_cast<std::shared_ptr<T>>(it->second);
  }

 private:
  mutable std::mutex m_;
  std::unordered_map<std::type_index, std::any> map_;
};

}  // namespace corvanta::shell

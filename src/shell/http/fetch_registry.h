#pragma once
// Requests and responses of the HTTP bridge by resource id. A request id is handed out by fetch
// and a response id by fetch_send; both lead to the same Fetch until its body is done.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "shell/http/fetch.h"

namespace corvanta::shell::http {

class FetchRegistry {
 public:
  std::uint32_t add(std::shared_ptr<Fetch> f) {
    std::lock_guard l(m_);
    auto rid = next_++;
    if (next_ >= kPageIds) next_ = 1;
    entries_[rid] = std::move(f);
    return rid;
  }
  // Ids from here up are chosen by the page (so it can cancel before any answer); below, by add().
  static constexpr std::int64_t kPageIds = 0x80000000LL;
  // Registers `f` under the page's id; false when the id is in use or not a page id.
  bool add_as(std::uint32_t rid, std::shared_ptr<Fetch> f) {
    std::lock_guard l(m_);
    if (rid < kPageIds) return false;
    return entries_.emplace(rid, std::move(f)).second;
  }
  std::shared_ptr<Fetch> find(std::uint32_t rid) {
    std::lock_guard l(m_);
    auto it = entries_.find(rid);
    return it == entries_.end() ? nullptr : it->second;
  }
  // Removes every id that leads to `f`.
  void forget(const Fetch* f) {
    std::lock_guard l(m_);
    for (auto it = entries_.begin(); it != entries_.end();) it = it->second.get() == f ? entries_.erase(it) : std::next(it);
  }
  std::vector<std::shared_ptr<Fetch>> all() {
    std::lock_guard l(m_);
    std::vector<std::shared_ptr<Fetch>> v;
    for (auto& [rid, f] : entries_) v.push_back(f);
    return v;
  }
  std::size_t size() {
    std::lock_guard l(m_);
    return entries_.size();
  }

 private:
  std::mutex m_;
  std::uint32_t next_ = 1;
  std::map<std::uint32_t, std::shared_ptr<Fetch>> entries_;
};

}  // namespace corvanta::shell::http

#include "shell/bridge/bounded_json.h"

#include <string>
#include <utility>
#include <vector>

namespace corvanta::shell::bridge {

namespace {

// Builds the value from the reader's events. Members are gathered with keys that may move and
// the object is made once they are all in: an ordered object that grows copies every member it
// holds (its keys are const), which made reading a call cost more than answering it.
class Builder {
 public:
  // Ready for a new text; the frames keep their room from the last one.
  void reset(int max_depth) {
    max_depth_ = max_depth;
    used_ = 0;
    skipping_ = 0;
    too_deep_ = false;
    root_ = Json();
  }

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool v) { return put(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
  bool number_float(Json::number_float_t v, const std::string&) { return put(Json(v)); }
  bool string(std::string& v) { return put(Json(std::move(v))); }
  bool binary(Json::binary_t&) { return false; }  // JSON text has none

  bool start_object(std::size_t) { return open(true); }
  bool key(std::string& k) {
    if (skipping_ == 0) open_[used_ - 1].key = std::move(k);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(false); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  bool too_deep() const { return too_deep_; }
  Json take() { return std::move(root_); }

 private:
  struct Open {
    bool object = false;
    std::vector<std::pair<std::string, Json>> members;  // an object's
    Json items = Json::array();                         // an array's
    std::string key;                                    // the key of the next member
  };

  bool open(bool object) {
    if (skipping_ > 0 || depth() >= max_depth_) {
      too_deep_ = true;
      ++skipping_;
      return true;
    }
    // Frames are reused: a frame's buffers keep their room for the next container at that depth.
    if (used_ == open_.size()) open_.emplace_back();
    Open& o = open_[used_++];
    o.object = object;
    o.members.clear();
    o.items = Json::array();
    return true;
  }

  bool close() {
    if (skipping_ > 0) {
      --skipping_;
      // What was left out is not put into its parent, nor is its key.
      return true;
    }
    Open& o = open_[--used_];
    Json value;
    if (o.object) {
      value = Json::object();
      auto& members = value.get_ref<Json::object_t&>();
      members.reserve(o.members.size());
      for (auto& [k, v] : o.members) {
        auto [at, added] = members.emplace(k, std::move(v));
        if (!added) at->second = std::move(v);
      }
      o.members.clear();
    } else {
      value = std::move(o.items);
    }
    return put(std::move(value));
  }

  bool put(Json v) {
    if (skipping_ > 0) return true;
    if (used_ == 0) {
      root_ = std::move(v);
      return true;
    }
    Open& o = open_[used_ - 1];
    if (o.object) o.members.emplace_back(std::move(o.key), std::move(v));
    else o.items.get_ref<Json::array_t&>().push_back(std::move(v));
    return true;
  }

  int depth() const { return static_cast<int>(used_) + skipping_; }

  int max_depth_ = 0;
  std::vector<Open> open_;
  std::size_t used_ = 0;
  int skipping_ = 0;
  bool too_deep_ = false;
  Json root_;
};

}  // namespace

Json read_bounded_json(std::string_view text, int max_depth, bool& too_deep) {
  // One builder per thread: the page's calls come in bursts of small texts.
  thread_local Builder b;
  b.reset(max_depth);
  const bool ok = Json::sax_parse(text.begin(), text.end(), &b);
  too_deep = b.too_deep();
  if (!ok) return Json(Json::value_t::discarded);
  return b.take();
}

}  // namespace corvanta::shell::bridge

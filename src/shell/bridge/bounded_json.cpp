#include "shell/bridge/bounded_json.h"

#include "common/ascii.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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

  void value(Json v) { put(std::move(v)); }
  void start(bool object) {
    if (skipping_ > 0 || depth() >= max_depth_) {
      too_deep_ = true;
      ++skipping_;
      return;
    }
    // Frames are reused: a frame's buffers keep their room for the next container at that depth.
    if (used_ == open_.size()) open_.emplace_back();
    Open& o = open_[used_++];
    o.object = object;
    o.members.clear();
    o.items = Json::array();
  }
  void key(std::string& k) {
    if (skipping_ == 0) open_[used_ - 1].key = std::move(k);
  }
  void end() {
    if (skipping_ > 0) {
      --skipping_;
      // What was left out is not put into its parent, nor is its key.
      return;
    }
    Open& o = open_[--used_];
    Json value;
    if (o.object) {
      value = Json::object();
      auto& members = value.get_ref<Json::object_t&>();
      members.reserve(o.members.size());
      for (auto& [k, v] : o.members) {
        auto [at, added] = members.emplace(k, std::move(v));
        // The ordered object's emplace leaves v alone when the key is already there.
        if (!added) at->second = std::move(v);  // NOLINT(bugprone-use-after-move)
      }
      o.members.clear();
    } else {
      value = std::move(o.items);
    }
    put(std::move(value));
  }

  bool too_deep() const { return too_deep_; }
  Json take() { return std::move(root_); }

 private:
  struct Open {
    bool object = false;
    std::vector<std::pair<std::string, Json>> members;  // an object's
    Json items = Json::array();                         // an array's
    std::string key;                                    // the key of the next member
  };

  void put(Json v) {
    if (skipping_ > 0) return;
    if (used_ == 0) {
      root_ = std::move(v);
      return;
    }
    Open& o = open_[used_ - 1];
    if (o.object) o.members.emplace_back(std::move(o.key), std::move(v));
    else o.items.get_ref<Json::array_t&>().push_back(std::move(v));
  }

  int depth() const { return static_cast<int>(used_) + skipping_; }

  int max_depth_ = 0;
  std::vector<Open> open_;
  std::size_t used_ = 0;
  int skipping_ = 0;
  bool too_deep_ = false;
  Json root_;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Strict JSON (RFC 8259, UTF-8 checked, a leading byte order mark skipped), read without
// recursion so any nesting is safe. The library's own reader copies every character it reads into
// a buffer for its error texts, and the page's calls are many small texts: this one only copies
// what ends up in a value.
class Reader {
 public:
  Reader(std::string_view text, Builder& b) : p_(text.data()), end_(text.data() + text.size()), b_(b) {}

  bool run() {
    if (end_ - p_ >= 3 && static_cast<unsigned char>(p_[0]) == 0xEF && static_cast<unsigned char>(p_[1]) == 0xBB &&
        static_cast<unsigned char>(p_[2]) == 0xBF)
      p_ += 3;
    thread_local std::vector<bool> objects;  // the open containers: true for an object
    objects.clear();
    enum { Value, Key, After } state = Value;
    for (;;) {
      skip_space();
      switch (state) {
        case Value:
          if (p_ == end_) return false;
          if (*p_ == '{' || *p_ == '[') {
            const bool object = *p_++ == '{';
            b_.start(object);
            skip_space();
            if (p_ < end_ && *p_ == (object ? '}' : ']')) {
              ++p_;
              b_.end();
              state = After;
            } else {
              objects.push_back(object);
              state = object ? Key : Value;
            }
            break;
          }
          if (!scalar()) return false;
          state = After;
          break;
        case Key:
          if (p_ == end_ || *p_ != '"' || !string()) return false;
          b_.key(text_);
          skip_space();
          if (p_ == end_ || *p_ != ':') return false;
          ++p_;
          state = Value;
          break;
        case After:
          // As the library reads: a NUL byte ends the text.
          if (objects.empty()) return p_ == end_ || *p_ == '\0';
          if (p_ == end_) return false;
          if (*p_ == ',') {
            ++p_;
            state = objects.back() ? Key : Value;
          } else if (*p_ == (objects.back() ? '}' : ']')) {
            ++p_;
            objects.pop_back();
            b_.end();
          } else {
            return false;
          }
          break;
      }
    }
  }

 private:
  void skip_space() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  bool scalar() {
    switch (*p_) {
      case '"':
        if (!string()) return false;
        b_.value(Json(std::move(text_)));
        return true;
      case 't':
        if (!literal("true")) return false;
        b_.value(Json(true));
        return true;
      case 'f':
        if (!literal("false")) return false;
        b_.value(Json(false));
        return true;
      case 'n':
        if (!literal("null")) return false;
        b_.value(Json(nullptr));
        return true;
      default: return number();
    }
  }

  // As the library reads numbers: a plain non-negative integer is unsigned, a negative one signed,
  // and one that does not fit, or has a fraction or an exponent, is a double (finite only).
  bool number() {
    const char* start = p_;
    bool fraction = false;
    if (p_ < end_ && *p_ == '-') ++p_;
    if (p_ == end_ || !is_digit(*p_)) return false;
    if (*p_ == '0') ++p_;
    else
      while (p_ < end_ && is_digit(*p_)) ++p_;
    if (p_ < end_ && *p_ == '.') {
      fraction = true;
      if (++p_ == end_ || !is_digit(*p_)) return false;
      while (p_ < end_ && is_digit(*p_)) ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      fraction = true;
      if (++p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !is_digit(*p_)) return false;
      while (p_ < end_ && is_digit(*p_)) ++p_;
    }
    if (!fraction) {
      if (*start == '-') {
        std::int64_t v = 0;
        if (auto r = std::from_chars(start, p_, v); r.ec == std::errc() && r.ptr == p_) {
          b_.value(Json(v));
          return true;
        }
      } else {
        std::uint64_t v = 0;
        if (auto r = std::from_chars(start, p_, v); r.ec == std::errc() && r.ptr == p_) {
          b_.value(Json(v));
          return true;
        }
      }
    }
    // The C locale's reader: the toolkit may set a locale whose decimal mark is a comma.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string token(start, p_);
    const double d = strtod_l(token.c_str(), nullptr, c_locale);
    if (!std::isfinite(d)) return false;
    b_.value(Json(d));
    return true;
  }

  // A string at the opening quote into `text_`.
  bool string() {
    ++p_;
    text_.clear();
    for (;;) {
      const char* run = p_;
      while (p_ < end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++p_;
      }
      text_.append(run, p_);
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        if (!escape()) return false;
      } else if (!utf8()) {
        return false;
      }
    }
  }

  bool hex4(std::uint32_t& v) {
    if (end_ - p_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) {
      const int d = hex_digit(p_[i]);
      if (d < 0) return false;
      v = v * 16 + static_cast<std::uint32_t>(d);
    }
    p_ += 4;
    return true;
  }

  bool escape() {
    if (++p_ == end_) return false;
    const char e = *p_++;
    switch (e) {
      case '"': text_ += '"'; return true;
      case '\\': text_ += '\\'; return true;
      case '/': text_ += '/'; return true;
      case 'b': text_ += '\b'; return true;
      case 'f': text_ += '\f'; return true;
      case 'n': text_ += '\n'; return true;
      case 'r': text_ += '\r'; return true;
      case 't': text_ += '\t'; return true;
      case 'u': break;
      default: return false;
    }
    std::uint32_t cp = 0;
    if (!hex4(cp)) return false;
    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low surrogate alone
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      std::uint32_t low = 0;
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
      p_ += 2;
      if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(text_, cp);
    return true;
  }

  // One multi-byte UTF-8 sequence, checked as RFC 3629 draws it (no overlong forms, no
  // surrogates, nothing past U+10FFFF).
  bool utf8() {
    const auto b0 = static_cast<unsigned char>(*p_);
    int n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) n = 1;
    else if (b0 == 0xE0) n = 2, lo = 0xA0;
    else if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) n = 2;
    else if (b0 == 0xED) n = 2, hi = 0x9F;
    else if (b0 == 0xF0) n = 3, lo = 0x90;
    else if (b0 >= 0xF1 && b0 <= 0xF3) n = 3;
    else if (b0 == 0xF4) n = 3, hi = 0x8F;
    else return false;
    if (end_ - p_ <= n) return false;
    for (int i = 1; i <= n; ++i) {
      const auto c = static_cast<unsigned char>(p_[i]);
      if (c < (i == 1 ? lo : 0x80) || c > (i == 1 ? hi : 0xBF)) return false;
    }
    text_.append(p_, p_ + n + 1);
    p_ += n + 1;
    return true;
  }

  const char* p_;
  const char* end_;
  Builder& b_;
  std::string text_;
};

}  // namespace

Json read_bounded_json(std::string_view text, int max_depth, bool& too_deep) {
  // One builder per thread: the page's calls come in bursts of small texts.
  thread_local Builder b;
  b.reset(max_depth);
  const bool ok = Reader(text, b).run();
  too_deep = b.too_deep();
  if (!ok) return Json(Json::value_t::discarded);
  return b.take();
}

}  // namespace corvanta::shell::bridge

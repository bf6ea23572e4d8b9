// The page's JSON as the bridge reads it: the same value the library's own reader builds, with
// containers past the depth limit left out.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "shell/bridge/bounded_json.h"

using corvanta::shell::Json;
using corvanta::shell::bridge::read_bounded_json;

TEST(BoundedJson, ReadsWhatTheLibraryReads) {
  const char* cases[] = {
      "0",
      "-1.5e3",
      "18446744073709551615",
      "true",
      "null",
      R"("a\u00e9\ud83d\ude00")",
      "[]",
      "{}",
      "[[],{},[{}]]",
      // Objects after objects at the same depth, inside arrays and objects, keys of every size.
      R"({"kind":"invoke","id":7,"cmd":"x","args":{"a":[1,{"b":2},{"c":{"d":[]}}],"e":{}},"headers":{"X-A":"1"}})",
      R"([{"a":1},{"b":{"c":2}},{"d":3,"e":[{"f":4},{"g":5}]}])",
      R"({"a long key that does not fit a short string":"v","":""})",
      // A repeated key keeps its first place and its last value.
      R"({"a":1,"b":2,"a":{"x":[3]}})",
      // Numbers at the edges: what overflows an integer is a double, and a double must be finite.
      "-0",
      "-0.0",
      "1E+2",
      "1e-400",
      "18446744073709551616",
      "-9223372036854775808",
      "-9223372036854775809",
      // Escapes, text past ASCII, a byte order mark before the value.
      R"("\"\\\/\b\f\n\r\t\u0000\u20ac")",
      "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"",
      "\xEF\xBB\xBF[1]",
      " \t\r\n[ 1 , {\"a\" : 2 } ] ",
      // Not JSON.
      "",
      "[1,]",
      R"({"a"})",
      R"({"a":1}x)",
      R"("\ud800")",
      "[1",
      R"({"a":1,})",
      "01",
      "1.",
      ".5",
      "-",
      "1e",
      "1e400",
      "+1",
      "nul",
      "truex",
      "[1 2]",
      R"({"a" 1})",
      R"({1:2})",
      "\"a\x01\"",
      R"("\x")",
      R"("\u12")",
      R"("\udc00")",
      R"("\ud800\u0041")",
      "\"\xC0\x80\"",
      "\"\xED\xA0\x80\"",
      "\"\xF4\x90\x80\x80\"",
      "\"\xE2\x82\"",
      "\"\xFF\"",
      "\xEF\xBB[1]",
      "\"abc",
  };
  std::vector<std::string> texts(std::begin(cases), std::end(cases));
  texts.push_back(std::string("[2]\0x", 5));  // the library stops at a NUL byte
  texts.push_back(std::string("[2\0]", 4));
  for (const std::string& text : texts) {
    bool deep = true;
    const Json got = read_bounded_json(text, 256, deep);
    const Json want = Json::parse(text, nullptr, false);
    EXPECT_FALSE(deep) << text;
    ASSERT_EQ(got.is_discarded(), want.is_discarded()) << text;
    if (!want.is_discarded()) EXPECT_EQ(got.dump(), want.dump()) << text;
  }
  // Integers keep the library's types: commands read "a non-negative integer" as unsigned.
  bool deep = false;
  EXPECT_TRUE(read_bounded_json("7", 256, deep).is_number_unsigned());
  EXPECT_TRUE(read_bounded_json("-7", 256, deep).is_number_integer());
  EXPECT_FALSE(read_bounded_json("-7", 256, deep).is_number_unsigned());
  EXPECT_TRUE(read_bounded_json("7.0", 256, deep).is_number_float());
}

TEST(BoundedJson, LeavesOutWhatNestsTooDeep) {
  struct Case {
    const char* text;
    int limit;
    const char* want;
    bool deep;
  } cases[] = {
      {R"({"a":[1],"b":2})", 2, R"({"a":[1],"b":2})", false},
      {R"({"a":[[1]],"b":2})", 2, R"({"a":[],"b":2})", true},
      {R"({"a":{"x":{"y":1}},"b":[{"z":[]}],"c":3})", 2, R"({"a":{},"b":[],"c":3})", true},
      {R"([[[[[[1]]]]],2])", 1, "[2]", true},
  };
  for (auto& c : cases) {
    bool deep = false;
    EXPECT_EQ(read_bounded_json(c.text, c.limit, deep).dump(), c.want) << c.text;
    EXPECT_EQ(deep, c.deep) << c.text;
  }
  // Far past any stack: read without recursion, and still refused when broken.
  bool deep = false;
  const std::string very = std::string(200000, '[') + std::string(200000, ']');
  EXPECT_EQ(read_bounded_json(very, 256, deep).dump().size(), 512u);
  EXPECT_TRUE(deep);
  EXPECT_TRUE(read_bounded_json(std::string(200000, '['), 256, deep).is_discarded());
}

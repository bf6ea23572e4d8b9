#include <gtest/gtest.h>

#include "desktop/file_names.h"

namespace corvanta::desktop {
namespace {

TEST(HeaderFileName, DecodesTheXFileNameHeader) {
  struct Case {
    std::optional<std::string> header;
    std::string name;
  } cases[] = {
      {std::nullopt, "download"},
      {"", "download"},
      {"caf\xC3\xA9.txt", "download"},  // raw non-ASCII byte
      {"a\x01.txt", "download"},        // control character other than TAB
      {"%20%20", "download"},
      {"+", "download"},
      {"%09", "download"},
      {"%C2%A0", "download"},
      {"\t", "download"},
      {"%20report.pdf", "report.pdf"},  // trimmed like a download's name
      {"a+b.txt", "a b.txt"},
      {"a%2Bb.txt", "a+b.txt"},
      {"100%.txt", "100%.txt"},
      {"50%", "50%"},
      {"%4g", "%4g"},
      {"%2541", "%41"},
      {"%e2%82%AC.txt", "\xE2\x82\xAC.txt"},
      {"%FF.txt", "\xEF\xBF\xBD.txt"},
      // The page names a file, never a folder: only the last path segment reaches the dialog, and
      // characters that hide or disguise part of the name are dropped.
      {"dir%2Fname.txt", "name.txt"},
      {"..%2F..%2Fx.txt", "x.txt"},
      {"..%5C..%5Cx.txt", "x.txt"},
      {"a\tb.txt", "ab.txt"},
      {"invoice%E2%80%AEfdp.exe", "invoicefdp.exe"},  // RLO
      {"a%0Ab%1B.txt", "ab.txt"},                     // LF, ESC
      {"%E2%81%A6x%E2%80%8F.txt", "x.txt"},           // U+2066, U+200F
      {"x%C2%85y.txt", "xy.txt"},                     // U+0085
      {"%2F", "download"},
      {"Quarterly%20Report%20(final).xlsx", "Quarterly Report (final).xlsx"},
  };
  for (auto& c : cases) {
    std::map<std::string, std::string> headers{{"content-type", "application/octet-stream"}};
    if (c.header) headers["x-file-name"] = *c.header;
    EXPECT_EQ(suggested_file_name(headers), c.name) << (c.header ? *c.header : "<absent>");
  }
}

TEST(DownloadFileName, KeepsTheTrimmedLastSegment) {
  const std::pair<std::string, std::string> cases[] = {
      {"reports/2024/summary.pdf", "summary.pdf"},
      {"C:\\Users\\me\\summary.pdf", "summary.pdf"},
      {"  notes.txt  ", "notes.txt"},
      {"a/b\\c", "c"},
      {"a/ b.txt ", "b.txt"},
      {"", "download"},
      {"   ", "download"},
      {"folder/", "download"},
      {"name.txt/", "download"},
      {"a:b?.txt", "a:b?.txt"},
      {"\xE2\x82\xAC/\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xE6\x97\xA5\xE6\x9C\xAC.txt"},
      // Controls and bidirectional overrides go, so the shown name is the real one.
      {"invoice\xE2\x80\xAE"
       "fdp.exe",
       "invoicefdp.exe"},
      {"a\x07"
       "b\x1b.txt",
       "ab.txt"},
      {"\xE2\x80\x8F", "download"},
  };
  for (auto& [in, out] : cases) EXPECT_EQ(download_file_name(in), out) << in;
}

}  // namespace
}  // namespace corvanta::desktop

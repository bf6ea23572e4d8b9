/*
 * Checks how the program registers itself as the handler of its URL scheme: the desktop entry it
 * writes and the default-handler line it puts into mimeapps.list. Tests that touch files first
 * create a TempXdg, which redirects the XDG variables to a temporary folder, then register and
 * compare the text read back from disk. The remaining cases call the text helpers
 * mimeapps_with_default and exec_line directly. TempXdg changes the environment of the whole
 * process, so it has to exist before the registration runs and outlive the checks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/scheme_registration.h"

namespace corvanta::platform {
namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so it shows up as a failed content check.
std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Points the XDG folders at a fresh temporary home for one test.
class TempXdg {
 public:
  TempXdg() {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/corvanta-scheme-XXXXXX";
    root_ = mkdtemp(tmpl);
    for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      const char* old = std::getenv(v);
      // Copied at once, because the setenv calls below may invalidate the pointer from getenv.
      // nullopt keeps "was not set" apart from "was set to an empty value", which the destructor
      // restores differently.
      saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
    }
    // Neither folder is created here, so the first test also requires the registration to create
    // them.
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
  }
  ~TempXdg() {
    for (const auto& [k, v] : saved_) v ? setenv(k.c_str(), v->c_str(), 1) : unsetenv(k.c_str());
    fs::remove_all(root_);
  }
  fs::path desktop_file() const { return root_ / "data/applications/corvanta.desktop"; }
  fs::path mimeapps() const { return root_ / "config/mimeapps.list"; }

 private:
  fs::path root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

SchemeRegistration reg(std::string exe) { return {"corvanta", "corvanta.desktop", "Corvanta", std::move(exe), ""}; }

TEST(SchemeRegistration, WritesDesktopEntryAndDefaultHandler) {
  TempXdg xdg;
  ASSERT_TRUE(register_url_scheme(reg("/opt/Corvanta/corvanta")).ok());
  std::string entry = read(xdg.desktop_file());
  EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
  // The line breaks at both ends make this match a whole line, not a part of some longer key or
  // value.
  EXPECT_NE(entry.find("\nExec=\"/opt/Corvanta/corvanta\" %u\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nMimeType=x-scheme-handler/corvanta;\n"), std::string::npos) << entry;
  EXPECT_EQ(read(xdg.mimeapps()), "[Default Applications]\nx-scheme-handler/corvanta=corvanta.desktop\n");
}

TEST(SchemeRegistration, RewritesAtEveryStartKeepingOtherLines) {
  TempXdg xdg;
  // An ofstream does not create missing folders.
  fs::create_directories(xdg.mimeapps().parent_path());
  std::ofstream(xdg.mimeapps()) << "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
                                   "text/html=browser.desktop\nx-scheme-handler/corvanta=old.desktop\n"
                                   "x-scheme-handler/https=browser.desktop\n";
  ASSERT_TRUE(register_url_scheme(reg("/old/place/corvanta")).ok());
  ASSERT_TRUE(register_url_scheme(reg("/new/place/corvanta")).ok());
  // The old handler line is replaced where it stood, between the text/html and https lines, and
  // the second registration adds no duplicate.
  EXPECT_EQ(read(xdg.mimeapps()),
            "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\ntext/html=browser.desktop\n"
            "x-scheme-handler/corvanta=corvanta.desktop\nx-scheme-handler/https=browser.desktop\n");
  std::string entry = read(xdg.desktop_file());
  EXPECT_NE(entry.find("Exec=\"/new/place/corvanta\" %u"), std::string::npos);
  EXPECT_EQ(entry.find("/old/place"), std::string::npos);
}

TEST(SchemeRegistration, AddsTheSectionWhenMissing) {
  // In turn: an empty file gets just the section; a file without the section gets it after a blank
  // line; a new key goes after a=b, ahead of the blank line that ends the section; two old lines
  // for the same key collapse into one.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "[Default Applications]\nm=c.desktop\n"},
      {"[Added Associations]\nx=y;\n", "[Added Associations]\nx=y;\n\n[Default Applications]\nm=c.desktop\n"},
      {"[Default Applications]\na=b\n\n[Other]\nq=r\n", "[Default Applications]\na=b\nm=c.desktop\n\n[Other]\nq=r\n"},
      {"[Default Applications]\nm=old\nm=older\n", "[Default Applications]\nm=c.desktop\n"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(mimeapps_with_default(in, "m", "c.desktop"), out) << in;
}

TEST(SchemeRegistration, QuotesUnusualProgramPaths) {
  // Escaping happens twice, once for the quoted argument and once for the string value. A $
  // becomes \$ and then \\$ in the file; a single backslash becomes two and then four. A percent
  // sign is doubled because %u and its like are field codes. The C++ literals double each
  // backslash once more.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/home/a b/corvanta", "\"/home/a b/corvanta\" %u"},
      {"/opt/100%/corvanta", "\"/opt/100%%/corvanta\" %u"},
      {"/opt/$x/\"q\"/corvanta", "\"/opt/\\\\$x/\\\\\"q\\\\\"/corvanta\" %u"},
      {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\" %u"},
  };
  for (const auto& [path, exec] : cases) EXPECT_EQ(exec_line(path), exec) << path;
  // A line break would start a new key in the entry.
  TempXdg xdg;
  auto s = register_url_scheme(reg("/tmp/evil\nExec=/bin/sh"));
  EXPECT_FALSE(s.ok());
  // The path has to be refused before anything is written, so that no partial entry stays behind.
  EXPECT_FALSE(fs::exists(xdg.desktop_file()));
}

}  // namespace
}  // namespace corvanta::platform

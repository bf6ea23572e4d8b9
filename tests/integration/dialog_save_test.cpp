// pick_file and save_blob through the real GTK file chooser (under Xvfb), with a timer playing
// the user; and their handling of every dialog outcome through the dialog hook.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>

#include "common/body_file.h"
#include "desktop/desktop.h"
#include "desktop/dialog_host.h"
#include "platform/dialogs.h"
#include "support/fake_app.h"
#include "support/read_file.h"

namespace corvanta::desktop {
namespace {

namespace fs = std::filesystem;

using testing::read_file;

// Tests save_blob and pick_file in two ways. GtkDialogTest opens real GTK dialogs; since the
// tested call returns only once its dialog is answered, a 50 ms GLib timer finds the visible
// window and responds from inside the running main loop. DialogOutcomeTest replaces the dialog
// with a hook returning a fixed choice, so errors, odd paths and a full disk can be checked
// without a window. raw_request() builds the request for both: raw bytes as the body and, when
// given, a name in the x-file-name header.
shell::Invoke raw_request(std::string bytes, std::optional<std::string> name) {
  shell::Invoke inv;
  inv.command = "save_blob";
  inv.body.raw = true;
  inv.body.bytes = std::move(bytes);
  if (name) inv.headers["x-file-name"] = *name;
  return inv;
}

// Plays the user of the next file chooser that appears.
struct User {
  enum class Action { Cancel, SaveIn, Pick } action;
  // The folder to save into for SaveIn, the full file path for Pick, and unused for Cancel.
  std::string folder_or_file;
  std::string seen_name;  // the name the Save dialog suggested
  // Set once the choice is made. Tests assert it to prove that a dialog really appeared, and act()
  // uses it to switch from choosing to just repeating the response.
  bool acted = false;
};

// Timer callback that looks for a visible file chooser on each tick. Every path returns
// G_SOURCE_CONTINUE, so the source stays valid until with_user() removes it; returning
// G_SOURCE_REMOVE would make that later removal fail.
gboolean act(gpointer data) {
  auto* user = static_cast<User*>(data);
  GList* tops = gtk_window_list_toplevels();
  GtkWidget* dialog = nullptr;
  for (GList* l = tops; l; l = l->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) dialog = GTK_WIDGET(l->data);
  // Frees only the list; the windows belong to GTK, so dialog stays usable.
  g_list_free(tops);
  if (!dialog) return G_SOURCE_CONTINUE;
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  // The chooser checks a typed name asynchronously and may swallow the first response: set the
  // choice once, then keep answering until the dialog is gone.
  if (user->acted) {
    gtk_dialog_response(GTK_DIALOG(dialog),
                        user->action == User::Action::Cancel ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_ACCEPT);
    return G_SOURCE_CONTINUE;
  }
  if (user->action == User::Action::Cancel) {
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  } else if (user->action == User::Action::SaveIn) {
    char* name = gtk_file_chooser_get_current_name(chooser);
    user->seen_name = name ? name : "";
    g_free(name);
    gtk_file_chooser_set_current_folder(chooser, user->folder_or_file.c_str());
    // Puts the suggested name back after the folder change, so the file is saved under exactly the
    // name recorded in seen_name.
    gtk_file_chooser_set_current_name(chooser, user->seen_name.c_str());
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  } else {
    // Selecting waits for the folder to load: try again on the next tick until it took.
    gtk_file_chooser_select_filename(chooser, user->folder_or_file.c_str());
    char* selected = gtk_file_chooser_get_filename(chooser);
    // The filename is null or different while the folder is still loading. Returning early leaves
    // acted false, so the next tick selects again instead of accepting an unfinished choice.
    bool ready = selected && user->folder_or_file == selected;
    g_free(selected);
    if (!ready) return G_SOURCE_CONTINUE;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  }
  user->acted = true;
  return G_SOURCE_CONTINUE;
}

// Runs fn while `user` answers the dialogs it opens.
template <class Fn>
auto with_user(User& user, Fn fn) {
  // The timer holds a pointer to user, so it is removed before returning, while the caller's
  // object is still alive. It fires only because fn runs the main loop while its dialog is open.
  guint timer = g_timeout_add(50, act, &user);
  auto result = fn();
  g_source_remove(timer);
  return result;
}

class GtkDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") || !gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "needs an X display";
    // With this variable set, GTK may hand the chooser to a desktop portal in another process,
    // where act() could not find it among this program's windows.
    unsetenv("GTK_USE_PORTAL");
    dir_ = fs::path(app_.root()) / "saves";
    fs::create_directories(dir_);
  }
  testing::FakeApp app_;
  fs::path dir_;
};

// Answers the next message dialog with `response`, noting its title and text.
struct Reader {
  gint response;
  std::string title, text;
};

// Records and answers each visible message dialog, again on every tick until the test removes the
// timer. The text property comes back as a copy that must be freed, while the title belongs to the
// window and must not be.
gboolean answer_message(gpointer data) {
  auto* reader = static_cast<Reader*>(data);
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l; l = l->next) {
    if (!GTK_IS_MESSAGE_DIALOG(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
    gchar* text = nullptr;
    g_object_get(l->data, "text", &text, nullptr);
    reader->text = text ? text : "";
    g_free(text);
    const char* title = gtk_window_get_title(GTK_WINDOW(l->data));
    reader->title = title ? title : "";
    gtk_dialog_response(GTK_DIALOG(l->data), reader->response);
  }
  g_list_free(tops);
  return G_SOURCE_CONTINUE;
}

TEST_F(GtkDialogTest, MessageDialogShowsItsTextAsWrittenAndAnswersTheButton) {
  struct Case {
    gint response;
    bool with_cancel;
    bool confirmed;
  };
  // The third case closes the window without pressing a button, on a dialog with no cancel button;
  // that must not count as confirmation.
  for (const Case& c : {Case{GTK_RESPONSE_OK, true, true}, Case{GTK_RESPONSE_CANCEL, true, false},
                        Case{GTK_RESPONSE_DELETE_EVENT, false, false}}) {
    Reader reader{c.response, "", ""};
    platform::MessageOptions o;
    o.title = "Export";
    // Format characters in the text are the user's, never a format.
    o.message = "100% done: %s %d %n";
    o.with_cancel = c.with_cancel;
    guint timer = g_timeout_add(50, answer_message, &reader);
    const bool confirmed = platform::message_dialog(o);
    g_source_remove(timer);
    EXPECT_EQ(confirmed, c.confirmed) << c.response;
    EXPECT_EQ(reader.title, "Export");
    EXPECT_EQ(reader.text, "100% done: %s %d %n");
  }
}

// The header is decoded before it is offered: both %20 and + become spaces, giving "Quarterly
// report (final).txt". The body is built with an explicit length of 3, because a plain literal
// would stop at the zero byte and hide a truncated write.
TEST_F(GtkDialogTest, SaveBlobWritesWhereTheUserSaves) {
  User user{User::Action::SaveIn, dir_.string()};
  auto r = with_user(user,
                     [&] { return save_blob(app_, raw_request(std::string("a\0b", 3), "Quarterly%20report+(final).txt")); });
  ASSERT_TRUE(user.acted);
  EXPECT_EQ(user.seen_name, "Quarterly report (final).txt");
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_TRUE(r->has_value());
  EXPECT_EQ(**r, (dir_ / "Quarterly report (final).txt").string());
  EXPECT_EQ(read_file(**r), std::string("a\0b", 3));
}

// Whatever the page suggests, the real chooser offers a bare name in the folder the user is in.
TEST_F(GtkDialogTest, SuggestedNamesNeverLeaveTheChosenFolder) {
  // Each header is percent-decoded, then reduced to a bare name: "..%2F..%2Fx.txt" becomes
  // "../../x.txt" and ends as "x.txt". Control characters are dropped, as is the right-to-left
  // override %E2%80%AE, which would make "fdp.exe" display as "exe.pdf".
  struct Case {
    const char* header;
    const char* offered;
  } cases[] = {
      {"..%2F..%2Fx.txt", "x.txt"},
      {"%2Ftmp%2Fabs.txt", "abs.txt"},
      {"invoice%E2%80%AEfdp.exe", "invoicefdp.exe"},
      {"a%0Ab%1B.txt", "ab.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    User user{User::Action::SaveIn, dir_.string()};
    auto r = with_user(user, [&] { return save_blob(app_, raw_request("x", std::string(c.header))); });
    ASSERT_TRUE(user.acted);
    EXPECT_EQ(user.seen_name, c.offered);
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_TRUE(r->has_value());
    EXPECT_EQ(**r, (dir_ / c.offered).string());
    EXPECT_EQ(read_file(**r), "x");
  }
  // Saves go to root/saves, so "../../x.txt" taken literally would land beside the root, two
  // levels up.
  EXPECT_FALSE(fs::exists(dir_.parent_path().parent_path() / "x.txt"));
}

TEST_F(GtkDialogTest, CancellingEitherDialogAnswersNull) {
  User user{User::Action::Cancel, ""};
  auto r = with_user(user, [&] { return save_blob(app_, raw_request("data", std::nullopt)); });
  ASSERT_TRUE(r.ok());
  // Cancelling is a success without a value, distinct from an error.
  EXPECT_FALSE(r->has_value());
  EXPECT_TRUE(fs::is_empty(dir_));

  User again{User::Action::Cancel, ""};
  EXPECT_FALSE(with_user(again, [&] { return pick_file(app_); }).has_value());
}

TEST_F(GtkDialogTest, PickFileAnswersThePickedPath) {
  auto file = dir_ / "picked.txt";
  // The file must exist before the dialog opens, since the chooser can only select what it finds
  // in the folder.
  std::ofstream(file) << "x";
  User user{User::Action::Pick, file.string()};
  EXPECT_EQ(with_user(user, [&] { return pick_file(app_); }), file.string());
}

// Outcomes the toolkit rarely produces, through the hook.
class DialogOutcomeTest : public ::testing::Test {
 protected:
  // The hook captures this fixture, so it must be cleared before the fixture is destroyed.
  void TearDown() override { set_dialog_hook(nullptr); }
  void answer(platform::DialogChoice::Kind kind, const std::string& path = "") {
    // Captures kind and path by value, because the hook runs after answer() has returned. Counting
    // calls lets a test prove that no dialog was shown.
    set_dialog_hook([this, kind, path](bool, const std::string& name) {
      ++shown_;
      suggested_ = name;
      return platform::DialogChoice{kind, path};
    });
  }
  testing::FakeApp app_;
  int shown_ = 0;
  std::string suggested_;
};

TEST_F(DialogOutcomeTest, SaveBlobOutcomes) {
  auto target = fs::path(app_.root()) / "existing.bin";
  // A non-empty error selects the failure branch below; otherwise expect holds the answered path.
  // "new" over the 29-byte old content must leave 3 bytes, not a mix of both.
  struct Case {
    const char* what;
    platform::DialogChoice::Kind kind;
    std::string path;
    std::string body;
    std::optional<std::string> expect;  // path answer, or nullopt for null
    std::string error;
  } cases[] = {
      {"existing file is truncated", platform::DialogChoice::Kind::Path, target.string(), "new", target.string(), ""},
      {"empty body empties it", platform::DialogChoice::Kind::Path, target.string(), "", target.string(), ""},
      {"not a path", platform::DialogChoice::Kind::NotPath, "sftp://host/f", "x", std::nullopt,
       "Picked location is not a filesystem path"},
      {"missing folder", platform::DialogChoice::Kind::Path, app_.root() + "/no/such/dir/f", "x", std::nullopt,
       "No such file or directory (os error 2)"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Rewritten every round, so each case starts from the same content whatever the previous one
    // saved.
    std::ofstream(target) << "a much longer earlier content";
    answer(c.kind, c.path);
    auto r = save_blob(app_, raw_request(c.body, "f.bin"));
    if (!c.error.empty()) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), c.error);
      EXPECT_EQ(read_file(target), "a much longer earlier content");
    } else {
      ASSERT_TRUE(r.ok()) << r.error();
      EXPECT_EQ(*r, c.expect);
      EXPECT_EQ(read_file(target), c.body);
    }
  }
}

// A body the server kept on disk is written the same way.
TEST_F(DialogOutcomeTest, SaveBlobWritesABodyKeptOnDisk) {
  auto target = fs::path(app_.root()) / "from-disk.bin";
  auto file = BodyFile::create();
  ASSERT_TRUE(file.ok()) << file.error();
  // 3 MiB plus 7 bytes is 3145735, an odd length, so a copy in even-sized blocks has to handle a
  // short last one.
  std::string bytes(3 * 1024 * 1024 + 7, 'z');
  ASSERT_TRUE((*file)->append(bytes).ok());
  shell::Invoke inv = raw_request("", "f.bin");
  inv.body.file = *file;
  answer(platform::DialogChoice::Kind::Path, target.string());
  auto r = save_blob(app_, inv);
  ASSERT_TRUE(r.ok()) << r.error();
  // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of content.
  EXPECT_TRUE(read_file(target) == bytes);
}

// A write that fails midway (a full disk) leaves the file it was to replace as it was, and no
// hidden leftovers. Needs root for the small tmpfs.
TEST_F(DialogOutcomeTest, SaveBlobOnAFullDiskKeepsTheOldFile) {
  auto mnt = fs::path(app_.root()) / "small";
  fs::create_directories(mnt);
  // On a 1 MiB filesystem the 200 KiB old file fits and the 2 MiB replacement cannot, so the write
  // is bound to run out of space.
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  // Unmounts on every exit, including an early return from a failed ASSERT. MNT_DETACH detaches
  // the mount even if something in it is still open.
  struct Unmount {
    fs::path p;
    ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
  } unmount{mnt};
  auto target = mnt / "report.bin";
  std::string old(200 * 1024, 'o');
  std::ofstream(target, std::ios::binary) << old;

  auto on_disk = BodyFile::create();
  ASSERT_TRUE(on_disk.ok());
  std::string big(2 * 1024 * 1024, 'n');
  ASSERT_TRUE((*on_disk)->append(big).ok());
  shell::Invoke from_disk = raw_request("", "report.bin");
  from_disk.body.file = *on_disk;
  struct Case {
    const char* what;
    shell::Invoke request;
  } cases[] = {{"body in memory", raw_request(big, "report.bin")}, {"body on disk", from_disk}};
  // The old file is written only once, so the second round also relies on the first having left it
  // intact.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    answer(platform::DialogChoice::Kind::Path, target.string());
    auto r = save_blob(app_, c.request);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "No space left on device (os error 28)");
    EXPECT_TRUE(read_file(target) == old);
    std::vector<std::string> names;
    // directory_iterator skips only "." and "..", so a leftover temporary file with a leading dot
    // would show up here too.
    for (const auto& e : fs::directory_iterator(mnt)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"report.bin"});
  }
}

TEST_F(DialogOutcomeTest, JsonBodyIsRefusedBeforeAnyDialog) {
  // Installed although no dialog is expected: if save_blob did ask, the hook would raise shown_ to
  // 1 instead of a real chooser waiting for a user.
  answer(platform::DialogChoice::Kind::Cancelled);
  for (const shell::Json& body : {shell::Json::object(), shell::Json::array({1, 2, 3})}) {
    shell::Invoke inv;
    inv.body.json = body;
    inv.headers["x-file-name"] = "a.txt";
    auto r = save_blob(app_, inv);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "expected a raw body");
  }
  EXPECT_EQ(shown_, 0);
}

TEST_F(DialogOutcomeTest, PickFileTreatsANonPathAsNull) {
  answer(platform::DialogChoice::Kind::NotPath, "https://example.com/f");
  EXPECT_FALSE(pick_file(app_).has_value());
  // The byte FF is not valid UTF-8, so the answered path carries the replacement character, bytes
  // EF BF BD, in its place.
  answer(platform::DialogChoice::Kind::Path, "/tmp/x\xFF");
  EXPECT_EQ(pick_file(app_), "/tmp/x\xEF\xBF\xBD");
}

}  // namespace
}  // namespace corvanta::desktop

// The microphone against a real PulseAudio server whose default source is a 48 kHz mono 440 Hz
// sine (tools/with-test-env.sh).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/base64.h"
#include "media/media.h"
#include "media/microphone_commands.h"

namespace corvanta::media {
namespace {

using namespace std::chrono_literals;

bool have_pulse() { return std::getenv("CORVANTA_PULSE_PID") != nullptr; }

std::vector<float> decode(const std::string& text) {
  auto bytes = base64_decode(text);
  EXPECT_TRUE(bytes);
  // Four bytes make one float sample, so 8192 decoded bytes give 2048 samples.
  std::vector<float> out(bytes->size() / 4);
  // this host is little-endian; an empty chunk has no buffer to copy into
  if (!out.empty()) std::memcpy(out.data(), bytes->data(), out.size() * 4);
  return out;
}

TEST(MicrophonePulse, ListMarksTheDefaultAndLeavesOutMonitors) {
  if (!have_pulse()) GTEST_SKIP() << "run inside tools/with-test-env.sh";
  auto list = list_microphones_checked();
  ASSERT_TRUE(list) << list.error();
  ASSERT_FALSE(list->empty());
  int defaults = 0;
  for (std::size_t i = 0; i < list->size(); ++i) {
    // The id is the position in the list written as text, so it has to count up from 0 without
    // gaps.
    EXPECT_EQ((*list)[i].id, std::to_string(i));
    EXPECT_EQ((*list)[i].name.find("Monitor"), std::string::npos) << (*list)[i].name;
    // Adds 1 for a device marked as default, so the sum shows that exactly one is marked.
    defaults += (*list)[i].is_default;
  }
  EXPECT_EQ(defaults, 1);
}

TEST(MicrophonePulse, SineToneArrivesInChunksAndTheBufferStaysBounded) {
  if (!have_pulse()) GTEST_SKIP() << "run inside tools/with-test-env.sh";
  MicrophoneState state;
  // Past the end of the list: the default source.
  auto format = start_microphone(state, 1000);
  ASSERT_TRUE(format) << format.error();
  EXPECT_EQ(format->sample_rate, 48000u);
  EXPECT_EQ(format->channels, 1);

  std::vector<float> samples;
  // Collects one second of mono sound, 48000 samples, and gives up after 1000 rounds, about 20
  // seconds of sleeping, if too little arrives.
  for (int i = 0; i < 1000 && samples.size() < 48000; ++i) {
    auto chunk = get_microphone_chunk(state, std::nullopt);
    ASSERT_TRUE(chunk);
    auto part = decode(*chunk);
    // A chunk holds at most 2048 samples. In 20 ms about 960 new ones arrive, so the polling can
    // keep up with the source.
    EXPECT_LE(part.size(), 2048u);
    samples.insert(samples.end(), part.begin(), part.end());
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_GE(samples.size(), 48000u);
  // Rising zero crossings over one second of consecutive chunks give the tone's frequency.
  int crossings = 0;
  // A sine rises through zero once per period, so a second of it has about 440 such crossings.
  // Lost or repeated chunks would break the wave and shift the count.
  for (std::size_t i = 1; i < 48000; ++i) crossings += samples[i - 1] < 0 && samples[i] >= 0;
  EXPECT_NEAR(crossings, 440, 5);
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  // Rules out near silence, which the count of crossings alone would not.
  EXPECT_GT(peak, 0.01f);

  // Nobody drains for longer than five seconds: only the newest five seconds stay.
  std::this_thread::sleep_for(5500ms);
  // Five seconds at 48000 samples are 240000, while the pause alone produces about 264000, so old
  // samples must have been dropped. The lower bound shows that the buffer was trimmed and not
  // emptied.
  EXPECT_LE(state.sample_buffer->lock()->size(), 240000u);
  EXPECT_GT(state.sample_buffer->lock()->size(), 200000u);

  ASSERT_TRUE(stop_microphone_checked(state));
  // After stopping, the next chunk is an empty string rather than leftover sound or an error.
  EXPECT_EQ(get_microphone_chunk(state, std::nullopt).value(), "");
}

// A private server of our own, so stopping it disturbs nobody else.
TEST(MicrophonePulse, ServerGoingAwayGivesOneStreamErrorLine) {
  if (!have_pulse()) GTEST_SKIP() << "run inside tools/with-test-env.sh";
  auto dir = std::filesystem::temp_directory_path() / ("corvanta-pulse-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto socket = (dir / "native").string();
  {
    // The inner block closes the file, so its content is on disk before the server process reads
    // it.
    std::ofstream pa(dir / "server.pa");
    pa << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket << "\n"
       << "load-module module-sine-source source_name=tone rate=48000 frequency=440\n"
       << "set-default-source tone\n";
  }
  pid_t daemon = fork();
  ASSERT_GE(daemon, 0);
  if (daemon == 0) {
    // These changes happen after the fork and affect only the child, not the test process.
    setenv("PULSE_RUNTIME_PATH", dir.c_str(), 1);
    setenv("PULSE_STATE_PATH", dir.c_str(), 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");  // the shared server already owns the bus name
    execlp("pulseaudio", "pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "-F", (dir / "server.pa").c_str(),
           "--system=false", "--use-pid-file=no", "--log-target=stderr", "--log-level=0", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Kills and collects the server when a failing ASSERT leaves the test early.
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
    }
  } reaper{daemon};
  // Waits up to 4 seconds for the socket to appear, as the server needs a moment to load its
  // modules.
  for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(std::filesystem::exists(socket));

  const char* old = std::getenv("PULSE_SERVER");
  // The value is copied because setenv() may invalidate the pointer from getenv(). Afterwards that
  // pointer only tells whether the variable was set.
  std::string saved = old ? old : "";
  setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
  MicrophoneState state;
  auto format = start_microphone(state, 0);
  // Waits up to 5 seconds for the first samples while the variable still points at the private
  // server, so the stream is known to run before the server is killed.
  for (int i = 0; i < 500 && state.sample_buffer->lock()->empty(); ++i) std::this_thread::sleep_for(10ms);
  // Restored before the assertions, so a failure here does not send later tests to the private
  // server.
  if (old) setenv("PULSE_SERVER", saved.c_str(), 1);
  else unsetenv("PULSE_SERVER");
  ASSERT_TRUE(format) << format.error();
  EXPECT_FALSE(state.sample_buffer->lock()->empty());

  ::testing::internal::CaptureStderr();
  kill(daemon, SIGKILL);
  waitpid(daemon, nullptr, 0);
  // The process has been collected and its id may be reused, so the reaper must not signal it
  // again.
  reaper.pid = 0;
  std::this_thread::sleep_for(300ms);  // the client notices the closed socket
  ASSERT_TRUE(stop_microphone_checked(state));
  auto lines = ::testing::internal::GetCapturedStderr();
  // rfind() with position 0 only matches at the start, so this is a prefix check. Together with
  // the single newline it shows that the failure was reported once and not for every callback.
  EXPECT_EQ(lines.rfind("PulseAudio microphone error: ", 0), 0u) << lines;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace corvanta::media

// Microphone thread, commands, device list and chunks over a fake audio host.
#include <gtest/gtest.h>

#include <bit>
#include <condition_variable>
#include <cstring>
#include <stdexcept>

#include "common/base64.h"
#include "media/microphone_commands.h"
#include "media/microphone_thread.h"
#include "support/poison.h"

namespace corvanta::media {
namespace {

using namespace std::chrono_literals;
using platform::AudioConfigRange;
using platform::SampleFormat;

// A latch a fake device can wait on, so a test decides when a slow device answers.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  // Open from the start, so tests that never touch the gate are not held up.
  bool open = true;
  void wait() {
    std::unique_lock l(m);
    // The predicate lets a caller through at once when the gate is already open, and sends
    // spurious wake-ups back to waiting.
    cv.wait(l, [&] { return open; });
  }
  void set(bool v) {
    std::lock_guard l(m);
    open = v;
    cv.notify_all();
  }
};

// What one fake device answers. The defaults describe a working mono device with a float range up
// to 48000 Hz, so a test changes only the field it is about. An empty error string means that step
// succeeds.
struct DeviceSpec {
  Result<std::string> name = std::string("Mic");
  Result<std::vector<AudioConfigRange>> ranges = std::vector<AudioConfigRange>{{1, 8000, 48000, SampleFormat::kF32}};
  std::string build_error, play_error;
  std::vector<std::vector<float>> packets;  // delivered once the stream plays
};

// Counters shared by the host, its devices and their streams. The shared pointer keeps them
// readable after the capture thread has destroyed its stream, and the mutex is needed because
// builds and releases can happen on another thread.
struct HostLog {
  std::mutex m;
  int builds = 0, releases = 0;
};

// A stream whose play() starts a worker that hands over the packets in order and then reports one
// error. Even a stream without packets therefore ends with "device unplugged".
class FakeStream : public platform::AudioInputStream {
 public:
  FakeStream(DeviceSpec spec, platform::AudioDataCallback data, platform::AudioErrorCallback error,
             std::shared_ptr<HostLog> log)
      : spec_(std::move(spec)), data_(std::move(data)), error_(std::move(error)), log_(std::move(log)) {}
  ~FakeStream() override {
    // The worker uses the callbacks and the packets held in this object, so it must finish before
    // the members go. It is not joinable when play() failed or was never called.
    if (worker_.joinable()) worker_.join();
    std::lock_guard l(log_->m);
    ++log_->releases;
  }
  Status play() override {
    // A failing play() returns before the worker exists, so no packet and no stream error follow
    // it.
    if (!spec_.play_error.empty()) return err(spec_.play_error);
    worker_ = std::thread([this] {
      for (auto& p : spec_.packets) data_(p);
      error_("device unplugged");
    });
    return {};
  }

 private:
  DeviceSpec spec_;
  platform::AudioDataCallback data_;
  platform::AudioErrorCallback error_;
  std::shared_ptr<HostLog> log_;
  std::thread worker_;
};

class FakeDevice : public platform::AudioInputDevice {
 public:
  FakeDevice(DeviceSpec spec, std::shared_ptr<Gate> gate, std::shared_ptr<HostLog> log)
      : spec_(std::move(spec)), gate_(std::move(gate)), log_(std::move(log)) {}
  Result<std::string> name() override { return spec_.name; }
  Result<std::vector<AudioConfigRange>> supported_input_configs() override {
    // Holding the configuration query here keeps the capture thread at a point before it has
    // chosen a format.
    gate_->wait();
    return spec_.ranges;
  }
  Result<std::unique_ptr<platform::AudioInputStream>> build_input_stream(const platform::AudioStreamConfig&,
                                                                         platform::AudioDataCallback data,
                                                                         platform::AudioErrorCallback error) override {
    {
      // The call is counted before the error check, so a refused build counts as an attempt too. A
      // count of zero thus proves that no build was tried.
      std::lock_guard l(log_->m);
      ++log_->builds;
    }
    if (!spec_.build_error.empty()) return err(spec_.build_error);
    return std::unique_ptr<platform::AudioInputStream>(new FakeStream(spec_, std::move(data), std::move(error), log_));
  }

 private:
  DeviceSpec spec_;
  std::shared_ptr<Gate> gate_;
  std::shared_ptr<HostLog> log_;
};

// A host that makes new device objects from the stored specs on each call. All of them share one
// gate and one log, so a test can hold or observe devices it never sees.
class FakeHost : public platform::AudioHost {
 public:
  std::vector<DeviceSpec> devices;
  std::optional<DeviceSpec> default_device;
  bool listing_fails = false;
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();
  std::shared_ptr<HostLog> log = std::make_shared<HostLog>();

  // This name shows up as the prefix of the stream error line checked in
  // StreamErrorLineAndSamplesKept.
  std::string name() const override { return "FakeAudio"; }
  std::unique_ptr<platform::AudioInputDevice> default_input_device() override {
    if (!default_device) return nullptr;
    return std::make_unique<FakeDevice>(*default_device, gate, log);
  }
  Result<std::vector<std::unique_ptr<platform::AudioInputDevice>>> input_devices() override {
    if (listing_fails) return err("host unavailable");
    std::vector<std::unique_ptr<platform::AudioInputDevice>> out;
    for (auto& d : devices) out.push_back(std::make_unique<FakeDevice>(d, gate, log));
    return out;
  }
};

// Turns chunk text back into samples: Base64 to bytes, then four bytes per float with the lowest
// first. For example, the bytes 00 00 80 3F give 0x3F800000, which is 1.0f.
std::vector<float> decode_chunk(const std::string& text) {
  auto bytes = base64_decode(text);
  EXPECT_TRUE(bytes);
  std::vector<float> out(bytes->size() / 4);
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::uint32_t bits = 0;
    // The cast to an unsigned byte comes before the widening; otherwise a byte such as 0x80 could
    // be sign-extended and overwrite the higher bits.
    for (int k = 0; k < 4; ++k) bits |= std::uint32_t(static_cast<std::uint8_t>((*bytes)[4 * i + k])) << (8 * k);
    out[i] = std::bit_cast<float>(bits);
  }
  return out;
}

using corvanta::testing::poison;

// Fixture with one fake host and one capture state. Start goes through start_microphone_with, so
// no real audio device is touched.
struct Microphone : ::testing::Test {
  ~Microphone() override {
    // The gate opens before the stop, because the stop joins the capture thread and a thread still
    // waiting at the gate would never end.
    host->gate->set(true);
    stop_microphone(state);
  }
  Result<MicrophoneFormat> start(std::size_t index, std::chrono::milliseconds wait = 5000ms) {
    return start_microphone_with(state, index, host, wait);
  }
  // Stops and returns what the thread printed.
  std::string stop_and_capture_lines(const std::function<void()>& body) {
    ::testing::internal::CaptureStderr();
    body();
    // The stop joins the thread before the captured text is fetched, so lines printed late by the
    // thread are included.
    EXPECT_TRUE(stop_microphone_checked(state));
    return ::testing::internal::GetCapturedStderr();
  }
  std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
  MicrophoneState state;
};

// The 16-bit range is skipped, and the first float range wins with its upper rate of 48000. The
// later float range is not taken although it offers 192000 Hz and more channels.
TEST_F(Microphone, ChoosesTheFirstFloatRangeAtItsHighestRate) {
  DeviceSpec d;
  d.ranges = std::vector<AudioConfigRange>{
      {2, 8000, 96000, SampleFormat::kI16}, {2, 44100, 48000, SampleFormat::kF32}, {6, 8000, 192000, SampleFormat::kF32}};
  host->devices = {d};
  auto f = start(0);
  ASSERT_TRUE(f) << f.error();
  EXPECT_EQ(f->sample_rate, 48000u);
  EXPECT_EQ(f->channels, 2);
}

TEST_F(Microphone, IndexPastTheListUsesTheDefaultDevice) {
  DeviceSpec listed, fallback;
  fallback.ranges = std::vector<AudioConfigRange>{{1, 8000, 16000, SampleFormat::kF32}};
  host->devices = {listed};
  host->default_device = fallback;
  // In the first round index 1 is one past a list of one device. In the second the listing itself
  // fails, so even index 0 leads to the default device. The second start also runs without a stop
  // in between.
  for (bool listing_fails : {false, true}) {
    host->listing_fails = listing_fails;
    auto f = start(listing_fails ? 0 : 1);
    ASSERT_TRUE(f) << f.error();
    EXPECT_EQ(f->sample_rate, 16000u) << "listing fails: " << listing_fails;
  }
}

// Each case ends the thread before it has a format to report. The caller gets one general error,
// while the exact reason appears only in the line printed by the thread.
TEST_F(Microphone, FailuresBeforeTheReport) {
  struct Case {
    const char* what;
    std::optional<DeviceSpec> device;
    const char* line;
  };
  DeviceSpec query_fails, no_ranges, no_float;
  query_fails.ranges = err("device no longer available");
  no_ranges.ranges = std::vector<AudioConfigRange>{};
  no_float.ranges = std::vector<AudioConfigRange>{{2, 8000, 48000, SampleFormat::kI16}};
  const Case cases[] = {
      {"no device", std::nullopt, "No microphone available\n"},
      {"config query fails", query_fails, "Failed to get microphone configs: device no longer available\n"},
      {"no configs", no_ranges, "No supported microphone configs\n"},
      {"no float config", no_float, "No F32 microphone config available\n"},
  };
  for (const auto& c : cases) {
    host->devices.clear();
    if (c.device) host->devices.push_back(*c.device);
    Result<MicrophoneFormat> f = err("");
    // A 60 s wait shows the start answers as soon as the thread ends, not at the time-out.
    auto lines = stop_and_capture_lines([&] { f = start(0, 60000ms); });
    ASSERT_FALSE(f) << c.what;
    EXPECT_EQ(f.error(), "Microphone failed to start") << c.what;
    EXPECT_EQ(lines, c.line) << c.what;
  }
  // The log is shared by all the cases, so this shows that none of them got as far as building a
  // stream.
  EXPECT_EQ(host->log->builds, 0);
}

// The format is reported before the stream is built and played. A failure in those later steps
// therefore no longer reaches the caller of start and shows only as a printed line.
TEST_F(Microphone, FailuresAfterTheReport) {
  DeviceSpec build_fails, play_fails;
  build_fails.build_error = "configuration not supported";
  play_fails.play_error = "device no longer available";
  struct Case {
    DeviceSpec device;
    const char* line;
  };
  const Case cases[] = {{build_fails, "Failed to build microphone stream: configuration not supported\n"},
                        {play_fails, "Failed to play microphone stream: device no longer available\n"}};
  for (const auto& c : cases) {
    host->devices = {c.device};
    Result<MicrophoneFormat> f = err("");
    auto lines = stop_and_capture_lines([&] {
      f = start(0);
      // The thread ends by itself; wait for that before the stop.
      auto handle = state.capture_thread.lock();
      (*handle)->join();
      *handle = std::thread();
    });
    EXPECT_EQ(get_microphone_chunk(state, std::nullopt).value(), "");
    EXPECT_TRUE(f) << "the start succeeds once the format was reported";
    EXPECT_EQ(lines, c.line);
  }
}

TEST_F(Microphone, StreamErrorLineAndSamplesKept) {
  DeviceSpec d;
  d.packets = {{0.5f, -0.5f}, {0.25f}};
  host->devices = {d};
  std::string chunk;
  auto lines = stop_and_capture_lines([&] {
    // A failed ASSERT here leaves only the lambda, so the stop and the end of the stderr capture
    // still run.
    ASSERT_TRUE(start(0));
    // Delivery happens on another thread, so the test polls for all three samples, for at least a
    // second (500 times 2 ms) before giving up.
    for (int i = 0; i < 500 && state.sample_buffer->lock()->size() < 3; ++i) std::this_thread::sleep_for(2ms);
    chunk = get_microphone_chunk(state, std::nullopt).value();
  });
  // The two packets join into one run in arrival order, and the stream error that follows them
  // does not discard the samples.
  EXPECT_EQ(decode_chunk(chunk), (std::vector<float>{0.5f, -0.5f, 0.25f}));
  EXPECT_EQ(lines, "FakeAudio microphone error: device unplugged\n");
}

TEST_F(Microphone, GivenUpStartNeverOpensTheDevice) {
  host->devices = {DeviceSpec{}};
  host->gate->set(false);  // the device does not answer its configuration query yet
  // The query is held past the 30 ms wait, so start gives up and leaves the stop flag raised. Once
  // the gate opens, the late thread must notice the flag and end without building a stream.
  auto f = start(0, 30ms);
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error(), "Microphone failed to start");
  EXPECT_TRUE(state.stop_flag->load());
  host->gate->set(true);
  EXPECT_TRUE(stop_microphone_checked(state));  // joins the late thread
  EXPECT_EQ(host->log->builds, 0);
}

TEST_F(Microphone, RestartEmptiesTheBufferAndReportsItsOwnFormat) {
  DeviceSpec a, b;
  a.packets = {{1, 1, 1}};
  b.ranges = std::vector<AudioConfigRange>{{2, 8000, 44100, SampleFormat::kF32}};
  host->devices = {a, b};
  ASSERT_TRUE(start(0));
  // Waiting for a first sample makes sure the restart has something to clear; otherwise the last
  // check could pass on a buffer that was never filled.
  for (int i = 0; i < 500 && state.sample_buffer->lock()->empty(); ++i) std::this_thread::sleep_for(2ms);
  ::testing::internal::CaptureStderr();
  auto second = start(1);
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->sample_rate, 44100u);
  EXPECT_EQ(second->channels, 2);
  // The second device delivers no packets, so any sample found here could only come from the first
  // capture.
  EXPECT_EQ(get_microphone_chunk(state, std::nullopt).value(), "") << "samples of the first capture are gone";
}

// The commands refuse to work with a marked slot, whichever slot it is. The first part marks the
// sample buffer, the second only the thread slot of a new state.
TEST_F(Microphone, PoisonedSlots) {
  host->devices = {DeviceSpec{}};
  poison(*state.sample_buffer);
  // Locking a marked slot directly still works, so samples can be put in to show that the refused
  // chunk call removes nothing.
  state.sample_buffer.get()->lock()->assign({1.0f, 2.0f});
  auto chunk = get_microphone_chunk(state, 1);
  ASSERT_FALSE(chunk);
  EXPECT_EQ(chunk.error(), "poisoned lock: another task failed inside");
  EXPECT_EQ(state.sample_buffer->lock()->size(), 2u) << "samples kept";
  auto f = start(0);
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error(), "poisoned lock: another task failed inside");
  // The refused start must not leave the flag lowered, which would make the state look like a
  // running capture.
  EXPECT_TRUE(state.stop_flag->load());
  EXPECT_FALSE(stop_microphone_checked(state));

  MicrophoneState other;
  poison(other.capture_thread);
  auto g = start_microphone_with(other, 0, host, 5000ms);
  ASSERT_FALSE(g);
  EXPECT_EQ(g.error(), "poisoned lock: another task failed inside");
}

// Old samples make room for new ones. In the first case 479520 + 960 = 480480, which is 480 over
// the bound, so the oldest kept sample is number 480. In the third, 10 + 30 = 40 against a bound
// of 20 drops all the old samples and the first ten of the packet.
TEST(MicrophoneData, BoundedAppend) {
  struct Case {
    const char* what;
    std::size_t before;
    std::size_t packet;
    std::uint64_t max;
    std::size_t after;
    float first;  // value of the oldest kept sample (samples are numbered in arrival order)
  };
  const Case cases[] = {
      {"trimmed to five seconds", 479520, 960, 480000, 480000, 480},
      {"exactly full keeps all", 479040, 960, 480000, 480000, 0},
      {"packet longer than the bound", 10, 30, 20, 20, 20},
      {"empty packet", 5, 0, 20, 5, 0},
      {"zero bound", 5, 3, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SampleSlot buffer;
    std::vector<float> packet(c.packet);
    {
      auto b = buffer.lock();
      for (std::size_t i = 0; i < c.before; ++i) b->push_back(float(i));
    }
    // Numbering goes on from the buffered samples, so front and back alone show where the cut
    // fell. The numbers stay far below 2^24, up to which a float holds every whole number exactly.
    for (std::size_t i = 0; i < c.packet; ++i) packet[i] = float(c.before + i);
    std::atomic<bool> flag{false};
    on_microphone_data(flag, buffer, c.max, packet);
    auto b = buffer.lock();
    ASSERT_EQ(b->size(), c.after) << c.what;
    if (!b->empty()) {
      EXPECT_EQ(b->front(), c.first) << c.what;
      EXPECT_EQ(b->back(), float(c.before + c.packet - 1)) << c.what;
    }
  }
  // The bound is rate times channels times five seconds: 48000 * 2 * 5 = 480000 samples.
  EXPECT_EQ(max_samples_for(48000, 2), 480000u);
  // The product no longer fits 32 bits, so it has to be computed in 64 bits from the first
  // multiplication on.
  EXPECT_EQ(max_samples_for(4294967295u, 65535), 4294967295ull * 65535 * 5);
}

// A raised flag drops the packet, so late callbacks add nothing after a stop. A marked buffer
// still takes samples and keeps its mark; it is the commands that report it.
TEST(MicrophoneData, RaisedFlagDropsAndPoisonDoesNotStop) {
  SampleSlot buffer;
  std::atomic<bool> flag{true};
  std::vector<float> packet{1, 2};
  on_microphone_data(flag, buffer, 100, packet);
  EXPECT_TRUE(buffer.lock()->empty());
  poison(buffer);
  flag = false;
  on_microphone_data(flag, buffer, 100, packet);
  EXPECT_EQ(buffer.lock()->size(), 2u);
  EXPECT_TRUE(buffer.poisoned());
}

// The 5000 samples leave in three reads: 2048 by default, then 3 as asked, then the remaining
// 2949, because a count above the fill is cut down to what is there.
TEST(MicrophoneChunk, DrainsOldestFirst) {
  MicrophoneState state;
  std::vector<float> all(5000);
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = float(i) * 0.001f;
  state.sample_buffer->lock()->assign(all.begin(), all.end());

  EXPECT_EQ(get_microphone_chunk(state, 0).value(), "") << "a zero count leaves the buffer whole";
  auto first = decode_chunk(get_microphone_chunk(state, std::nullopt).value());
  ASSERT_EQ(first.size(), 2048u);
  auto second = decode_chunk(get_microphone_chunk(state, 3).value());
  auto rest = decode_chunk(get_microphone_chunk(state, 1'000'000).value());
  std::vector<float> joined = first;
  joined.insert(joined.end(), second.begin(), second.end());
  joined.insert(joined.end(), rest.begin(), rest.end());
  EXPECT_EQ(joined, all) << "no repeat, no gap";
  EXPECT_EQ(get_microphone_chunk(state, std::nullopt).value(), "");
}

TEST(MicrophoneChunk, LittleEndianBitsAndPadding) {
  struct Case {
    std::vector<float> samples;
    std::string text;
  };
  // One sample is four bytes and needs two padding signs, two samples are eight bytes and need
  // one, and three are twelve bytes and need none.
  const Case cases[] = {
      {{1.0f}, "AACAPw=="},
      {{1.0f, -2.0f}, "AACAPwAAAMA="},
      {{0.0f, 0.0f, 0.0f}, "AAAAAAAAAAAAAAAA"},
  };
  for (const auto& c : cases) {
    MicrophoneState state;
    state.sample_buffer->lock()->assign(c.samples.begin(), c.samples.end());
    EXPECT_EQ(get_microphone_chunk(state, std::nullopt).value(), c.text);
  }
  // Bits pass unchanged: NaN payloads and infinities included.
  const float odd[] = {std::bit_cast<float>(0x7FC12345u), -std::numeric_limits<float>::infinity()};
  auto bytes = samples_to_le_bytes(odd);
  // The explicit length is needed because the expected text contains zero bytes, at which a plain
  // C string would end. 0x7FC12345 is stored as 45 23 C1 7F.
  EXPECT_EQ(bytes, std::string("\x45\x23\xC1\x7F\x00\x00\x80\xFF", 8));
}

// The default device is recognised by its name alone, so both entries called "Built-in" carry the
// mark. A device whose name cannot be read is still listed, as "Microphone", and keeps its index
// as id.
TEST(MicrophoneList, NamesAndDefaultMark) {
  FakeHost host;
  DeviceSpec a, b, unnamed, c;
  a.name = std::string("Built-in");
  b.name = std::string("USB \"Pro\"");
  unnamed.name = err("no name");
  c.name = std::string("Built-in");
  host.devices = {a, b, unnamed, c};
  DeviceSpec def;
  def.name = std::string("Built-in");
  host.default_device = def;
  auto list = list_microphones_with(host);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 4u);
  const std::pair<const char*, bool> expected[] = {
      {"Built-in", true}, {"USB \"Pro\"", false}, {"Microphone", false}, {"Built-in", true}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ((*list)[i].id, std::to_string(i));
    EXPECT_EQ((*list)[i].name, expected[i].first);
    EXPECT_EQ((*list)[i].is_default, expected[i].second) << i;
  }

  def.name = std::string("Microphone");  // the fallback name can be the default's name
  host.default_device = def;
  EXPECT_TRUE(list_microphones_with(host).value()[2].is_default);
  def.name = err("unreadable");
  host.default_device = def;
  // The result is kept in a variable because a range loop over value() of a temporary could walk a
  // list that is already destroyed.
  auto unreadable_default = list_microphones_with(host);
  for (auto& d : unreadable_default.value()) EXPECT_FALSE(d.is_default);
  host.default_device.reset();
  auto no_default = list_microphones_with(host);
  for (auto& d : no_default.value()) EXPECT_FALSE(d.is_default);

  // Unlike start, which falls back to the default device, the list passes the host's error on.
  host.listing_fails = true;
  auto failed = list_microphones_with(host);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "host unavailable");
}

}  // namespace
}  // namespace corvanta::media

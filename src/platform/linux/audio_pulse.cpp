// Audio input through the PulseAudio client library (a threaded main loop per connection).
#include <pulse/pulseaudio.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/audio_input.h"

namespace corvanta::platform {
namespace {

// Lists the sources of a PulseAudio server and records from them, turning the library's
// asynchronous calls into blocking ones. PulseHost opens a Connection per query and passes it to
// the devices it returns, which use it for later lookups; a device opens a fresh one for each
// PulseStream. A caller starts an operation under the loop lock and sleeps until a callback on the
// event thread signals it. Samples go from on_read through deliver to the data callback, and a
// failure after connecting goes through report to the error callback. A stream connects corked, so
// samples flow only after play().
constexpr char kClientName[] = "Corvanta";

std::string pulse_error(pa_context* ctx) { return pa_strerror(pa_context_errno(ctx)); }

SampleFormat to_sample_format(pa_sample_format_t f) {
  switch (f) {
    case PA_SAMPLE_U8: return SampleFormat::kU8;
    case PA_SAMPLE_S16LE:
    case PA_SAMPLE_S16BE: return SampleFormat::kI16;
    case PA_SAMPLE_S24LE:
    case PA_SAMPLE_S24BE:
    case PA_SAMPLE_S24_32LE:
    case PA_SAMPLE_S24_32BE: return SampleFormat::kI24;
    case PA_SAMPLE_S32LE:
    case PA_SAMPLE_S32BE: return SampleFormat::kI32;
    case PA_SAMPLE_FLOAT32LE:
    case PA_SAMPLE_FLOAT32BE: return SampleFormat::kF32;
    default: return SampleFormat::kOther;
  }
}

// One connection to the server with its own event thread. Every libpulse call on it happens with
// the loop locked.
class Connection {
 public:
  // Returns only once the server has accepted or refused the client. The state is read under the
  // lock before each wait, so a change that arrives between starting the thread and taking the
  // lock is not missed.
  static Result<std::shared_ptr<Connection>> open() {
    auto c = std::shared_ptr<Connection>(new Connection());
    if (!c->loop_ || !c->ctx_) return err("Failed to create a PulseAudio client");
    pa_context_set_state_callback(c->ctx_, &Connection::on_state, c.get());
    // With this flag a server that is not running is an error; the library does not start one.
    if (pa_context_connect(c->ctx_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return err(pulse_error(c->ctx_));
    if (pa_threaded_mainloop_start(c->loop_) < 0) return err("Failed to start the PulseAudio event thread");
    // From here on the destructor has to lock the loop and stop its thread. After an earlier
    // return there is no thread, and it does neither.
    c->running_ = true;
    // Declared after `c`, so an error return unlocks the loop before the last reference goes and
    // the destructor locks it again.
    Lock lock(*c);
    for (;;) {
      auto s = pa_context_get_state(c->ctx_);
      if (s == PA_CONTEXT_READY) break;
      if (!PA_CONTEXT_IS_GOOD(s)) return err(pulse_error(c->ctx_));
      pa_threaded_mainloop_wait(c->loop_);
    }
    return c;
  }

  ~Connection() {
    if (ctx_) {
      if (running_) pa_threaded_mainloop_lock(loop_);
      // Cleared first, because disconnecting changes the context's state and would otherwise call
      // on_state on an object being destroyed.
      pa_context_set_state_callback(ctx_, nullptr, nullptr);
      pa_context_disconnect(ctx_);
      pa_context_unref(ctx_);
      if (running_) pa_threaded_mainloop_unlock(loop_);
    }
    if (loop_) {
      // The loop has to be unlocked by now: the event thread needs the lock to finish, and
      // stopping waits for that thread.
      if (running_) pa_threaded_mainloop_stop(loop_);  // waits for the event thread
      pa_threaded_mainloop_free(loop_);
    }
  }

  // Not for use on the event thread, which already holds the loop while it runs callbacks.
  struct Lock {
    explicit Lock(Connection& c) : c_(c) { pa_threaded_mainloop_lock(c_.loop_); }
    ~Lock() { pa_threaded_mainloop_unlock(c_.loop_); }
    Connection& c_;
  };

  // Runs an operation started by `start` (with the loop locked) to its end.
  template <class Start>
  bool run(Start start) {
    // The wait below gives the lock up so the event thread can work and takes it back before the
    // state is read again. The result is false when the operation could not start, was cancelled,
    // or was still running when the connection went bad.
    pa_operation* op = start();
    if (!op) return false;
    // Without this callback nothing would wake the wait when the operation ends.
    pa_operation_set_state_callback(op, &Connection::on_operation, this);
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && good()) pa_threaded_mainloop_wait(loop_);
    bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
    pa_operation_set_state_callback(op, nullptr, nullptr);
    pa_operation_unref(op);
    return done;
  }

  bool good() const { return PA_CONTEXT_IS_GOOD(pa_context_get_state(ctx_)); }
  void signal() { pa_threaded_mainloop_signal(loop_, 0); }
  pa_context* ctx() const { return ctx_; }
  pa_threaded_mainloop* loop() const { return loop_; }

  // Called on the event thread whenever the context changes state.
  std::function<void(pa_context_state_t)> on_context_state;

 private:
  Connection() {
    loop_ = pa_threaded_mainloop_new();
    if (loop_) ctx_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), kClientName);
  }
  static void on_state(pa_context* ctx, void* self) {
    auto* c = static_cast<Connection*>(self);
    if (c->on_context_state) c->on_context_state(pa_context_get_state(ctx));
    c->signal();
  }
  static void on_operation(pa_operation*, void* self) { static_cast<Connection*>(self)->signal(); }

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* ctx_ = nullptr;
  bool running_ = false;
};

struct SourceInfo {
  std::string name;
  std::optional<std::string> description;
  pa_sample_spec spec{};
  bool monitor = false;
};

// Copies the texts, since the library's structure is valid only during the callback. A source that
// belongs to no output has PA_INVALID_INDEX as its sink, which is how microphones are told from
// monitors.
SourceInfo copy_info(const pa_source_info* i) {
  SourceInfo s;
  s.name = i->name ? i->name : "";
  if (i->description) s.description = i->description;
  s.spec = i->sample_spec;
  s.monitor = i->monitor_of_sink != PA_INVALID_INDEX;
  return s;
}

struct InfoQuery {
  Connection* c;
  std::vector<SourceInfo> found;
};

// Called with eol 0 for a source and with a nonzero eol to mark the end or a failure, when there
// is nothing to copy. `userdata` is on the caller's stack, so the caller has to stay until the
// operation is over.
void collect_source(pa_context*, const pa_source_info* i, int eol, void* userdata) {
  auto* q = static_cast<InfoQuery*>(userdata);
  if (eol == 0 && i) q->found.push_back(copy_info(i));
  q->c->signal();
}

Result<SourceInfo> source_by_name(Connection& c, const std::string& name) {
  InfoQuery q{&c, {}};
  Connection::Lock lock(c);
  bool done = c.run([&] { return pa_context_get_source_info_by_name(c.ctx(), name.c_str(), collect_source, &q); });
  // An unknown name leaves `found` empty, and the context's last error then holds the reason.
  if (!done || q.found.empty()) return err(pulse_error(c.ctx()));
  return q.found.front();
}

// The input stream: a connection of its own, so releasing it stops the event thread and with it
// every callback.
class PulseStream : public AudioInputStream {
 public:
  PulseStream(std::shared_ptr<Connection> c, AudioDataCallback on_data, AudioErrorCallback on_error)
      : c_(std::move(c)), on_data_(std::move(on_data)), on_error_(std::move(on_error)) {}

  // Must not run on the event thread, so neither callback may destroy its own stream: locking the
  // loop and waiting for its thread both need another thread.
  ~PulseStream() override {
    {
      Connection::Lock lock(*c_);
      c_->on_context_state = nullptr;
      if (stream_) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
      }
    }
    c_.reset();  // stops the event thread; the callbacks are released after it
  }

  // On an error return stream_ may already be set; the destructor releases it.
  Status connect(const std::string& source, const AudioStreamConfig& config) {
    Connection::Lock lock(*c_);
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, config.sample_rate, static_cast<std::uint8_t>(config.channels)};
    if (!pa_sample_spec_valid(&spec)) return err("Invalid argument");
    stream_ = pa_stream_new(c_->ctx(), "Microphone", &spec, nullptr);
    if (!stream_) return err(pulse_error(c_->ctx()));
    pa_stream_set_state_callback(stream_, &PulseStream::on_state, this);
    pa_stream_set_read_callback(stream_, &PulseStream::on_read, this);
    // Small fragments keep the delay between a sample and its chunk short.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // Ten milliseconds of sound: mono at 48000 Hz is 480 samples of 4 bytes, so 1920 bytes.
    attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(10 * PA_USEC_PER_MSEC, &spec));
    attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
    // Corked means no samples arrive before play(). The latency flag lets the server tune the
    // source to the fragment size asked for above.
    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_record(stream_, source.c_str(), &attr, flags) < 0) return err(pulse_error(c_->ctx()));
    for (;;) {
      auto s = pa_stream_get_state(stream_);
      if (s == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(s)) return err(pulse_error(c_->ctx()));
      pa_threaded_mainloop_wait(c_->loop());
    }
    // Until this point a failure is the return value of connect; afterwards on_state passes it to
    // the error callback.
    ready_ = true;
    c_->on_context_state = [this](pa_context_state_t s) {
      if (!PA_CONTEXT_IS_GOOD(s)) report(pulse_error(c_->ctx()));
    };
    return {};
  }

  Status play() override {
    Connection::Lock lock(*c_);
    if (!stream_ || !c_->good()) return err(pulse_error(c_->ctx()));
    bool done = c_->run([&] { return pa_stream_cork(stream_, 0, nullptr, nullptr); });
    if (!done) return err(pulse_error(c_->ctx()));
    return {};
  }

 private:
  // One line per failure: a server that goes away fails the context and the stream together.
  void report(const std::string& text) {
    if (reported_) return;
    reported_ = true;
    try {
      if (on_error_) on_error_(text);
    } catch (...) {
    }
  }

  static void on_state(pa_stream* s, void* self) {
    auto* me = static_cast<PulseStream*>(self);
    if (me->ready_ && pa_stream_get_state(s) == PA_STREAM_FAILED) me->report(pulse_error(me->c_->ctx()));
    me->c_->signal();
  }

  // Drains all waiting fragments, as one call may stand for several. A peeked fragment has to be
  // dropped before the next peek, or the same one comes back.
  static void on_read(pa_stream* s, std::size_t, void* self) {
    auto* me = static_cast<PulseStream*>(self);
    const void* data = nullptr;
    std::size_t bytes = 0;
    while (pa_stream_readable_size(s) > 0) {
      if (pa_stream_peek(s, &data, &bytes) < 0) return;
      // An empty buffer has nothing to drop, unlike a hole, which has a length but no data.
      if (bytes == 0) return;
      if (data) me->deliver(data, bytes);  // a hole (no data) is skipped
      pa_stream_drop(s);
    }
  }

  // The span is valid only during the call: the fragment is dropped and scratch_ overwritten
  // afterwards, so a receiver has to copy what it keeps.
  void deliver(const void* data, std::size_t bytes) {
    std::size_t count = bytes / sizeof(float);
    try {
      if (reinterpret_cast<std::uintptr_t>(data) % alignof(float) == 0) {
        on_data_(std::span<const float>(static_cast<const float*>(data), count));
      } else {
        // Misaligned bytes cannot be read as floats in place. The buffer is kept between calls, so
        // it allocates only when a packet is larger than those before.
        scratch_.resize(count);
        std::memcpy(scratch_.data(), data, count * sizeof(float));
        on_data_(std::span<const float>(scratch_.data(), count));
      }
    } catch (...) {
      // An exception must not cross into the C library; the packet is lost.
    }
  }

  // As the first member this would be destroyed last, after the callbacks, which is why the
  // destructor resets it by hand.
  std::shared_ptr<Connection> c_;
  AudioDataCallback on_data_;
  AudioErrorCallback on_error_;
  pa_stream* stream_ = nullptr;
  bool ready_ = false;
  bool reported_ = false;
  std::vector<float> scratch_;
};

class PulseDevice : public AudioInputDevice {
 public:
  PulseDevice(std::shared_ptr<Connection> c, SourceInfo info) : c_(std::move(c)), info_(std::move(info)) {}

  Result<std::string> name() override {
    if (!info_.description) return err("The device has no name");
    return *info_.description;
  }

  // Asks the server again, since the source's format may have changed since the listing. A 16-bit
  // stereo source at 44100 Hz gives two ranges, kI16 and kF32, both with 2 channels and rates from
  // 1 to 44100; a float source gives one.
  Result<std::vector<AudioConfigRange>> supported_input_configs() override {
    auto fresh = source_by_name(*c_, info_.name);
    if (!fresh) return std::move(fresh).take_error();
    const auto& spec = fresh->spec;
    std::vector<AudioConfigRange> ranges;
    auto native = to_sample_format(spec.format);
    ranges.push_back({spec.channels, 1, spec.rate, native});
    // The server converts on the way, so 32-bit float is offered at the native layout too.
    if (native != SampleFormat::kF32) ranges.push_back({spec.channels, 1, spec.rate, SampleFormat::kF32});
    return ranges;
  }

  Result<std::unique_ptr<AudioInputStream>> build_input_stream(const AudioStreamConfig& config, AudioDataCallback on_data,
                                                               AudioErrorCallback on_error) override {
    auto c = Connection::open();
    if (!c) return std::move(c).take_error();
    auto stream = std::make_unique<PulseStream>(std::move(*c), std::move(on_data), std::move(on_error));
    if (auto s = stream->connect(info_.name, config); !s) return std::move(s).take_error();
    return std::unique_ptr<AudioInputStream>(std::move(stream));
  }

 private:
  std::shared_ptr<Connection> c_;
  SourceInfo info_;
};

class PulseHost : public AudioHost {
 public:
  std::string name() const override { return "PulseAudio"; }

  // Two queries, first the default source's name, then its details. Any failure, a missing server
  // included, gives nullptr.
  std::unique_ptr<AudioInputDevice> default_input_device() override {
    auto c = Connection::open();
    if (!c) return nullptr;
    std::string default_name;
    {
      Connection::Lock lock(**c);
      struct Q {
        Connection* c;
        std::string name;
      } q{c->get(), {}};
      bool done = (*c)->run([&] {
        return pa_context_get_server_info((*c)->ctx(),
                                          [](pa_context*, const pa_server_info* i, void* userdata) {
                                            auto* q = static_cast<Q*>(userdata);
                                            if (i && i->default_source_name) q->name = i->default_source_name;
                                            q->c->signal();
                                          },
                                          &q);
      });
      if (!done || q.name.empty()) return nullptr;
      default_name = q.name;
    }
    auto info = source_by_name(**c, default_name);
    if (!info) return nullptr;
    return std::make_unique<PulseDevice>(*c, std::move(*info));
  }

  Result<std::vector<std::unique_ptr<AudioInputDevice>>> input_devices() override {
    auto c = Connection::open();
    if (!c) return std::move(c).take_error();
    InfoQuery q{c->get(), {}};
    {
      Connection::Lock lock(**c);
      bool done = (*c)->run([&] { return pa_context_get_source_info_list((*c)->ctx(), collect_source, &q); });
      if (!done) return err(pulse_error((*c)->ctx()));
    }
    // The devices share this connection, which closes when the last of them is gone.
    std::vector<std::unique_ptr<AudioInputDevice>> out;
    for (auto& s : q.found)
      if (!s.monitor) out.push_back(std::make_unique<PulseDevice>(*c, std::move(s)));
    return out;
  }
};

}  // namespace

std::shared_ptr<AudioHost> system_audio_host() { return std::make_shared<PulseHost>(); }

}  // namespace corvanta::platform

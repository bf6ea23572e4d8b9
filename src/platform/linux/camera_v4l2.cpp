// Cameras through V4L2: capture nodes /dev/videoN in numeric order, memory-mapped streaming.
#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/camera.h"

namespace corvanta::platform {
namespace {

// Finds V4L2 capture nodes, picks a mode and streams frames out of buffers shared with the driver.
// V4l2Backend enumerates the nodes of its folder, gathers the modes of the chosen one, lets
// choose_camera_mode decide and hands the open descriptor to a V4l2Camera. The driver may change
// what it is asked for, so the camera works with the format the driver reports back. open_stream
// has to succeed before read_frame, which takes a filled buffer, copies it without row padding and
// gives the buffer back to the driver.
std::string errno_text() { return std::strerror(errno); }

// A signal can interrupt a call before it has done anything; repeating it keeps that from looking
// like a device failure.
int xioctl(int fd, unsigned long request, void* arg) {
  int r;
  do r = ioctl(fd, request, arg);
  while (r == -1 && errno == EINTR);
  return r;
}

// Formats without a counterpart give nothing: list_modes leaves them out, and create refuses a
// camera that settles on one.
std::optional<FrameFormat> from_fourcc(std::uint32_t fourcc) {
  switch (fourcc) {
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG: return FrameFormat::kMjpeg;
    case V4L2_PIX_FMT_YUYV: return FrameFormat::kYuyv;
    case V4L2_PIX_FMT_NV12: return FrameFormat::kNv12;
    case V4L2_PIX_FMT_GREY: return FrameFormat::kGrey;
    case V4L2_PIX_FMT_RGB24: return FrameFormat::kRgb;
    case V4L2_PIX_FMT_BGR24: return FrameFormat::kBgr;
    default: return std::nullopt;
  }
}

struct Node {
  std::string path;
  std::string name;
  std::string description;
};

// Closes the descriptor on every early return; release() gives it up to an owner that closes it
// itself.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The capture nodes of `dir` in numeric order. A node that cannot be opened or asked for its
// capabilities fails the whole enumeration; nodes that cannot stream video (metadata, output)
// are not cameras and are skipped.
Result<std::vector<Node>> enumerate(const std::string& dir) {
  // Sorted by number, not by text, so video2 comes before video10. A folder that cannot be opened
  // gives an empty list, not an error.
  std::vector<std::pair<unsigned long, std::string>> found;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      // The bare name "video" is skipped too, as it has no number to sort by.
      if (n.size() <= 5 || n.compare(0, 5, "video") != 0) continue;
      if (!std::all_of(n.begin() + 5, n.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
      found.emplace_back(std::stoul(n.substr(5)), dir + "/" + n);
    }
    ::closedir(d);
  }
  std::sort(found.begin(), found.end());
  std::vector<Node> nodes;
  for (auto& [num, path] : found) {
    Fd fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return err("Failed to open " + path + ": " + errno_text());
    v4l2_capability cap{};
    if (xioctl(fd.get(), VIDIOC_QUERYCAP, &cap) < 0) return err("Failed to query " + path + ": " + errno_text());
    // `capabilities` covers the whole device, `device_caps` just this node. A camera's metadata
    // node would pass the test below if judged by the former.
    std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    // Skipped nodes take no index: with video1 for metadata only, video0 and video2 become cameras
    // 0 and 1.
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) continue;
    Node node;
    node.path = path;
    // Bounded by the field's size, in case the name fills it without a terminator.
    node.name = std::string(reinterpret_cast<const char*>(cap.card),
                            strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card));
    node.description = std::string(reinterpret_cast<const char*>(cap.driver)) + " " +
                       std::string(reinterpret_cast<const char*>(cap.bus_info));
    nodes.push_back(std::move(node));
  }
  return nodes;
}

// The driver speaks in seconds per frame, so each fraction is turned over: 1/30 becomes 30, and
// 1001/30000 about 29.97. The list stays empty when the driver cannot enumerate intervals.
std::vector<double> frame_rates(int fd, std::uint32_t fourcc, std::uint32_t w, std::uint32_t h, double wanted) {
  std::vector<double> rates;
  v4l2_frmivalenum iv{};
  iv.pixel_format = fourcc;
  iv.width = w;
  iv.height = h;
  for (iv.index = 0; xioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &iv) == 0; ++iv.index) {
    if (iv.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
      if (iv.discrete.numerator) rates.push_back(double(iv.discrete.denominator) / iv.discrete.numerator);
      continue;
    }
    // A range of intervals: its ends, and the wanted rate when it lies inside.
    auto rate = [](const v4l2_fract& f) { return f.numerator ? double(f.denominator) / f.numerator : 0.0; };
    // The shortest interval is the fastest rate. With intervals from 1/60 to 1/5 and 15 wanted,
    // the list becomes 60, 5, 15.
    double fast = rate(iv.stepwise.min), slow = rate(iv.stepwise.max);
    if (fast > 0) rates.push_back(fast);
    if (slow > 0) rates.push_back(slow);
    if (wanted <= fast && wanted >= slow) rates.push_back(wanted);
    // A range is described by a single entry, so there is nothing further to enumerate.
    break;
  }
  return rates;
}

// Rates are asked for each format and size, since they can differ between them. `req` matters only
// for ranges, where it adds the size and rate nearest the wish to the two ends.
std::vector<CameraMode> list_modes(int fd, const CameraModeRequest& req) {
  std::vector<CameraMode> modes;
  v4l2_fmtdesc fd_desc{};
  fd_desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  for (fd_desc.index = 0; xioctl(fd, VIDIOC_ENUM_FMT, &fd_desc) == 0; ++fd_desc.index) {
    auto format = from_fourcc(fd_desc.pixelformat);
    if (!format) continue;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    v4l2_frmsizeenum fs{};
    fs.pixel_format = fd_desc.pixelformat;
    for (fs.index = 0; xioctl(fd, VIDIOC_ENUM_FRAMESIZES, &fs) == 0; ++fs.index) {
      if (fs.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
        sizes.emplace_back(fs.discrete.width, fs.discrete.height);
        continue;
      }
      auto& s = fs.stepwise;
      // Gives a size the driver can really deliver: brought into the range, then rounded down to a
      // whole number of steps above the minimum. With 160 to 1920 in steps of 16, a wish for 650
      // becomes 160 + 30 * 16 = 640, and 100 becomes 160. A step of 0 or 1 needs no rounding.
      auto fit = [](std::uint32_t want, std::uint32_t lo, std::uint32_t hi, std::uint32_t step) {
        std::uint32_t v = std::clamp(want, lo, hi);
        if (step > 1) v = lo + (v - lo) / step * step;
        return v;
      };
      sizes.emplace_back(s.min_width, s.min_height);
      sizes.emplace_back(s.max_width, s.max_height);
      sizes.emplace_back(fit(req.width, s.min_width, s.max_width, s.step_width),
                         fit(req.height, s.min_height, s.max_height, s.step_height));
      break;
    }
    for (auto [w, h] : sizes)
      modes.push_back(CameraMode{*format, w, h, frame_rates(fd, fd_desc.pixelformat, w, h, req.fps)});
  }
  return modes;
}

std::uint32_t to_fourcc(FrameFormat f) {
  switch (f) {
    case FrameFormat::kMjpeg: return V4L2_PIX_FMT_MJPEG;
    case FrameFormat::kYuyv: return V4L2_PIX_FMT_YUYV;
    case FrameFormat::kNv12: return V4L2_PIX_FMT_NV12;
    case FrameFormat::kGrey: return V4L2_PIX_FMT_GREY;
    case FrameFormat::kRgb: return V4L2_PIX_FMT_RGB24;
    case FrameFormat::kBgr: return V4L2_PIX_FMT_BGR24;
  }
  return 0;
}

class V4l2Camera : public Camera {
 public:
  // Takes over the descriptor. `pix` has to be the format as the driver returned it, because pack
  // relies on its size and row length.
  V4l2Camera(Fd fd, FrameFormat format, v4l2_pix_format pix) : fd_(fd.release()), format_(format), pix_(pix) {}
  ~V4l2Camera() override {
    if (streaming_) {
      int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      xioctl(fd_, VIDIOC_STREAMOFF, &type);
    }
    // Streaming is stopped before this, so the driver no longer fills the buffers when their
    // mappings go.
    unmap();
    ::close(fd_);
  }

  // Maps the driver's buffers and queues each one, so it has somewhere to write when streaming
  // starts. After a failure part way, the destructor unmaps those already in buffers_.
  Status open_stream() override {
    v4l2_requestbuffers req{};
    req.count = 4;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (xioctl(fd_, VIDIOC_REQBUFS, &req) < 0) return err("Failed to request camera buffers: " + errno_text());
    if (req.count == 0) return err("The camera gave no buffers");
    // The driver may grant more or fewer buffers than asked for and writes the real number back
    // into `count`.
    for (std::uint32_t i = 0; i < req.count; ++i) {
      v4l2_buffer buf{};
      buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buf.memory = V4L2_MEMORY_MMAP;
      buf.index = i;
      if (xioctl(fd_, VIDIOC_QUERYBUF, &buf) < 0) return err("Failed to query camera buffer: " + errno_text());
      void* p = ::mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buf.m.offset);
      if (p == MAP_FAILED) return err("Failed to map camera buffer: " + errno_text());
      // Pushed in index order, so a buffer's index from the driver is also its position here.
      buffers_.push_back({p, buf.length});
      if (xioctl(fd_, VIDIOC_QBUF, &buf) < 0) return err("Failed to queue camera buffer: " + errno_text());
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(fd_, VIDIOC_STREAMON, &type) < 0) return err("Failed to start the camera stream: " + errno_text());
    streaming_ = true;
    return {};
  }

  // An empty result means no usable frame this time, not an end: the time ran out, a signal cut
  // the wait short, no buffer was ready after all, or the frame was damaged.
  Result<std::optional<CameraFrame>> read_frame(std::chrono::milliseconds timeout) override {
    if (!streaming_) return err("The camera stream is not open");
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(timeout.count()));
    if (r < 0) {
      if (errno == EINTR) return std::optional<CameraFrame>();
      return err("Failed to wait for a camera frame: " + errno_text());
    }
    if (r == 0) return std::optional<CameraFrame>();
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return err("The camera is no longer available");
    v4l2_buffer buf{};
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    if (xioctl(fd_, VIDIOC_DQBUF, &buf) < 0) {
      // The node is opened non-blocking, so a missing buffer shows up as EAGAIN and does not hold
      // the caller.
      if (errno == EAGAIN) return std::optional<CameraFrame>();
      return err("Failed to take a camera frame: " + errno_text());
    }
    std::optional<CameraFrame> frame;
    // A buffer flagged as damaged gives no frame but is still queued again below; otherwise the
    // driver would run out of buffers.
    if (!(buf.flags & V4L2_BUF_FLAG_ERROR) && buf.index < buffers_.size()) {
      const auto* data = static_cast<const std::uint8_t*>(buffers_[buf.index].first);
      // Never reads past the mapping, whatever length the driver reports.
      std::size_t used = std::min<std::size_t>(buf.bytesused, buffers_[buf.index].second);
      // Copied before the buffer is queued again, since the driver may overwrite it from then on.
      frame = pack(data, used);
    }
    if (xioctl(fd_, VIDIOC_QBUF, &buf) < 0) return err("Failed to queue camera buffer: " + errno_text());
    return frame;
  }

  Status stop_stream() override {
    if (!streaming_) return {};
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Cleared before the call, so even after a failure read_frame refuses and the destructor does
    // not stop the stream a second time.
    streaming_ = false;
    if (xioctl(fd_, VIDIOC_STREAMOFF, &type) < 0) return err("Failed to stop the camera stream: " + errno_text());
    return {};
  }

 private:
  // Drivers may pad rows; the frame handed on has rows without gaps.
  CameraFrame pack(const std::uint8_t* data, std::size_t used) const {
    CameraFrame f;
    f.width = pix_.width;
    f.height = pix_.height;
    f.format = format_;
    // Bytes of picture in one row; stays 0 for compressed frames, which have no rows.
    std::size_t row = 0;
    switch (format_) {
      case FrameFormat::kYuyv: row = std::size_t(pix_.width) * 2; break;
      case FrameFormat::kRgb:
      case FrameFormat::kBgr: row = std::size_t(pix_.width) * 3; break;
      case FrameFormat::kGrey:
      case FrameFormat::kNv12: row = pix_.width; break;
      case FrameFormat::kMjpeg: break;
    }
    std::size_t stride = pix_.bytesperline;
    // Nothing to strip, so the bytes are taken as they are.
    if (row == 0 || stride <= row) {
      f.bytes.assign(data, data + used);
      return f;
    }
    // NV12 has a half-height colour plane below the brightness plane, with rows of the same
    // length: a height of 480 gives 480 + 240 = 720 rows. An odd height rounds the colour rows up.
    std::size_t rows = format_ == FrameFormat::kNv12 ? std::size_t(pix_.height) + (pix_.height + 1) / 2 : pix_.height;
    f.bytes.reserve(rows * row);
    // Copies whole rows only, so a short buffer gives fewer bytes than the size suggests. With
    // rows of 1280 bytes, a stride of 1344 and 2700 bytes used, row 1 ends at 2624 and is kept,
    // while row 2 would end at 3968. The last row needs no padding after it.
    for (std::size_t y = 0; y < rows && (y * stride + row) <= used; ++y)
      f.bytes.insert(f.bytes.end(), data + y * stride, data + y * stride + row);
    return f;
  }

  void unmap() {
    for (auto& [p, len] : buffers_) ::munmap(p, len);
    buffers_.clear();
  }

  int fd_;
  FrameFormat format_;
  v4l2_pix_format pix_;
  bool streaming_ = false;
  std::vector<std::pair<void*, std::size_t>> buffers_;
};

class V4l2Backend : public CameraBackend {
 public:
  explicit V4l2Backend(std::string dir) : dir_(std::move(dir)) {}

  Result<std::vector<CameraEntry>> list() override {
    auto nodes = enumerate(dir_);
    if (!nodes) return std::move(nodes).take_error();
    std::vector<CameraEntry> out;
    for (std::size_t i = 0; i < nodes->size(); ++i) {
      auto& n = (*nodes)[i];
      out.push_back(CameraEntry{n.name, static_cast<std::uint32_t>(i), n.description, n.path});
    }
    return out;
  }

  Result<std::unique_ptr<Camera>> create(std::uint32_t index, const CameraModeRequest& request,
                                         const std::vector<FrameFormat>& accepted) override {
    // Enumerates afresh, so `index` counts in the order found now, not in that of an earlier
    // list().
    auto nodes = enumerate(dir_);
    if (!nodes) return std::move(nodes).take_error();
    if (index >= nodes->size())
      return err("No camera at index " + std::to_string(index) + " (" + std::to_string(nodes->size()) + " found)");
    const std::string& path = (*nodes)[index].path;
    Fd fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return err("Failed to open " + path + ": " + errno_text());
    auto chosen = choose_camera_mode(list_modes(fd.get(), request), request, accepted);
    if (!chosen) return err("The camera offers no usable frame format");
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = chosen->width;
    fmt.fmt.pix.height = chosen->height;
    fmt.fmt.pix.pixelformat = to_fourcc(chosen->format);
    fmt.fmt.pix.field = V4L2_FIELD_ANY;
    if (xioctl(fd.get(), VIDIOC_S_FMT, &fmt) < 0) return err("Failed to set the camera format: " + errno_text());
    // The driver may replace the requested format with one it prefers, so the result is checked
    // against `accepted` again.
    auto got = from_fourcc(fmt.fmt.pix.pixelformat);
    if (!got || std::find(accepted.begin(), accepted.end(), *got) == accepted.end())
      return err("The camera did not accept a usable frame format");
    if (chosen->fps && *chosen->fps > 0) {
      v4l2_streamparm parm{};
      parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      parm.parm.capture.timeperframe.numerator = 1000;
      // The rate is positive here, so adding a half rounds it to the nearest.
      // NOLINTNEXTLINE(bugprone-incorrect-roundings)
      parm.parm.capture.timeperframe.denominator = static_cast<std::uint32_t>(*chosen->fps * 1000 + 0.5);
      xioctl(fd.get(), VIDIOC_S_PARM, &parm);  // a camera that keeps its own rate still works
    }
    return std::unique_ptr<Camera>(new V4l2Camera(std::move(fd), *got, fmt.fmt.pix));
  }

 private:
  std::string dir_;
};

}  // namespace

std::shared_ptr<CameraBackend> system_camera_backend() { return std::make_shared<V4l2Backend>("/dev"); }
std::shared_ptr<CameraBackend> v4l2_camera_backend(std::string device_dir) {
  return std::make_shared<V4l2Backend>(std::move(device_dir));
}

}  // namespace corvanta::platform

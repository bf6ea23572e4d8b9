#pragma once
// Managed capture states shared by the media commands and their capture threads.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace corvanta::media {

struct CaptureDeviceInfo {
  std::string id;
  std::string name;
  bool is_default = false;
};

struct MicrophoneFormat {
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
};

struct CameraState {
  std::shared_ptr<std::mutex> frame_mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::optional<std::vector<std::uint8_t>>> latest_frame =
      std::make_shared<std::optional<std::vector<std::uint8_t>>>();
  std::shared_ptr<std::atomic<bool>> stop_flag = std::make_shared<std::atomic<bool>>(true);
  std::mutex thread_mutex;
  std::optional<std::thread> capture_thread;
};

struct ScreenShareState {
  std::shared_ptr<std::mutex> frame_mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::optional<std::vector<std::uint8_t>>> latest_frame =
      std::make_shared<std::optional<std::vector<std::uint8_t>>>();
  std::shared_ptr<std::atomic<bool>> stop_flag = std::make_shared<std::atomic<bool>>(true);
  std::mutex thread_mutex;
  std::optional<std::thread> capture_thread;
};

struct MicrophoneState {
  std::shared_ptr<std::mutex> buffer_mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<float>> sample_buffer = std::make_shared<std::vector<float>>();
  std::shared_ptr<std::atomic<bool>> stop_flag = std::make_shared<std::atomic<bool>>(true);
  std::mutex thread_mutex;
  std::optional<std::thread> capture_thread;
};

}  // namespace corvanta::media

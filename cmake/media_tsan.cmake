# Media capture in a small library of its own plus test binaries that need nothing else, so the
# ThreadSanitizer run (.ci/tsan.sh) builds only these sources.
if(CORVANTA_TESTS)
  file(GLOB CORVANTA_MEDIA_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/src/media/*.cpp"
    "${CMAKE_SOURCE_DIR}/src/screen_share/*.cpp"
    "${CMAKE_SOURCE_DIR}/src/platform/linux/camera_v4l2*.cpp"
    "${CMAKE_SOURCE_DIR}/src/platform/linux/audio_pulse*.cpp"
    "${CMAKE_SOURCE_DIR}/src/platform/linux/screen_x11*.cpp")
  list(APPEND CORVANTA_MEDIA_SOURCES
    "${CMAKE_SOURCE_DIR}/src/common/jpeg.cpp"
    "${CMAKE_SOURCE_DIR}/src/common/base64.cpp"
    "${CMAKE_SOURCE_DIR}/src/common/utf8.cpp"
    "${CMAKE_SOURCE_DIR}/src/common/task_pool.cpp")
  pkg_check_modules(MEDIADEPS REQUIRED IMPORTED_TARGET libpulse libjpeg x11 xext xfixes xrandr)
  add_library(corvanta_media STATIC EXCLUDE_FROM_ALL ${CORVANTA_MEDIA_SOURCES})
  corvanta_compile_xlib_users_alone(${CORVANTA_MEDIA_SOURCES})
  target_include_directories(corvanta_media PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_compile_options(corvanta_media PRIVATE -Wall -Wextra)
  target_link_libraries(corvanta_media PUBLIC PkgConfig::MEDIADEPS nlohmann_json::nlohmann_json Threads::Threads)

  find_package(GTest REQUIRED)
  file(GLOB CORVANTA_MEDIA_UNIT_TESTS CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/tests/unit/media_*test.cpp" "${CMAKE_SOURCE_DIR}/tests/unit/camera_*test.cpp"
    "${CMAKE_SOURCE_DIR}/tests/unit/microphone_*test.cpp" "${CMAKE_SOURCE_DIR}/tests/unit/screen_*test.cpp"
    "${CMAKE_SOURCE_DIR}/tests/unit/jpeg_*test.cpp" "${CMAKE_SOURCE_DIR}/tests/unit/frame_*test.cpp")
  file(GLOB CORVANTA_MEDIA_INTEGRATION_TESTS CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/tests/integration/microphone_*test.cpp"
    "${CMAKE_SOURCE_DIR}/tests/integration/screen_*test.cpp"
    "${CMAKE_SOURCE_DIR}/tests/integration/v4l2_*test.cpp")
  corvanta_compile_xlib_users_alone(${CORVANTA_MEDIA_UNIT_TESTS} ${CORVANTA_MEDIA_INTEGRATION_TESTS})
  foreach(kind unit integration)
    string(TOUPPER ${kind} KIND)
    if(CORVANTA_MEDIA_${KIND}_TESTS)
      add_executable(media_${kind}_tests EXCLUDE_FROM_ALL ${CORVANTA_MEDIA_${KIND}_TESTS})
      target_link_libraries(media_${kind}_tests PRIVATE corvanta_media GTest::gtest GTest::gmock GTest::gtest_main)
      target_include_directories(media_${kind}_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests")
      corvanta_test_code(media_${kind}_tests)
    endif()
  endforeach()
endif()

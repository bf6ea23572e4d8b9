/*
 * Checks the application context assembled from a profile and the embedded assets, and the icon
 * decoder that supplies its window icon. The context test compares the compiled-in settings one by
 * one, so a deliberate change of such a value has to be made here as well. The icon tests build
 * their own PNGs in memory with gdk-pixbuf, then load the embedded icon at several sizes. Pixels
 * are expected as RGBA, four bytes each, without padding.
 */
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "config/profile.h"
#include "lib/asset_table.h"
#include "lib/context.h"
#include "lib/csp.h"
#include "lib/icon.h"

namespace corvanta::lib {
namespace {

TEST(AppContext, CompiledInValues) {
  // These values reappear below: the updater entries in the plugin settings, the origin in the
  // policy.
  auto profile = config::parse_profile({{"appHttpOrigin", "https://app.corvanta.app"},
                                        {"updaterEndpoint", "https://corvanta.app/downloads/update.json"},
                                        {"updaterPubkey", "UFVCS0VZ"}});
  auto assets = make_table_asset_provider(embedded_asset_table());
  shell::Context ctx = build_app_context(assets, profile);

  const auto& c = ctx.config;
  EXPECT_EQ(c.product_name, "Corvanta");
  EXPECT_EQ(c.version, "1.3.9");
  EXPECT_EQ(c.identifier, "com.vorlumex.corvanta");
  EXPECT_EQ(c.csp, build_csp(profile));
  EXPECT_EQ(c.capabilities, (std::vector<std::string>{"default", "desktop"}));
  EXPECT_EQ(c.dev_url, "http://localhost:1420/");
  EXPECT_EQ(c.frontend_dist, "../dist");
  EXPECT_EQ(c.bundle_icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                                      "icons/icon.icns", "icons/icon.ico"}));
  // Member order is part of the settings.
  EXPECT_EQ(c.plugins.dump(),
            R"({"deep-link":{"desktop":{"schemes":["corvanta"]}},"sql":{"preload":["sqlite:corvanta.db"]},)"
            R"("updater":{"endpoints":["https://corvanta.app/downloads/update.json"],"pubkey":"UFVCS0VZ",)"
            R"("windows":{"installMode":"passive"}}})");

  const auto& p = ctx.package;
  EXPECT_EQ(p.name, "Corvanta");
  EXPECT_EQ(p.version, c.version);
  // The three numbers are joined again, so they cannot drift from the version text.
  EXPECT_EQ(std::to_string(p.major) + "." + std::to_string(p.minor) + "." + std::to_string(p.patch), c.version);
  EXPECT_EQ(p.authors, "Corvanta");
  EXPECT_EQ(p.description, "Corvanta native desktop client");
  EXPECT_EQ(p.crate_name, "corvanta");
  // The version macro of the build has to be raised together with the configured one.
  EXPECT_EQ(std::string(CORVANTA_VERSION), c.version);

  EXPECT_EQ(ctx.assets, assets);  // moved in, not copied
  EXPECT_TRUE(ctx.authority);
  ASSERT_TRUE(ctx.default_icon);
  EXPECT_EQ(ctx.default_icon->width, 32);
  EXPECT_EQ(ctx.default_icon->rgba.size(), 32u * 32u * 4u);
}

// Makes a PNG of one solid colour. The result is a byte string that may contain zeros.
std::string encode_png(int width, int height, bool alpha) {
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height);
  // The colour is packed as RGBA: red 33, green 66, blue 99, alpha ff. Without an alpha channel
  // the last byte has no effect.
  gdk_pixbuf_fill(pb, 0x336699ff);
  gchar* buf = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pb, &buf, &size, "png", nullptr, nullptr);
  // The length is passed because a zero byte would otherwise end the copy early.
  std::string out(buf, size);
  // The buffer belongs to the caller and is released with g_free, the pixbuf by dropping its
  // reference.
  g_free(buf);
  g_object_unref(pb);
  return out;
}

TEST(DefaultIcon, DecodingCases) {
  // The truncated case keeps 40 bytes: signature and header take 33, so the data breaks off in the
  // chunk after them.
  struct Case {
    const char* name;
    std::string png;
    int size;
    bool ok;
  } cases[] = {
      {"opaque image without alpha", encode_png(16, 16, false), 16, true},
      {"scaled up to the size asked for", encode_png(16, 16, true), 48, true},
      {"not a PNG", "GIF89a", 32, false},
      {"truncated PNG", encode_png(16, 16, true).substr(0, 40), 32, false},
  };
  for (const auto& c : cases) {
    auto icon = decode_icon(c.png, c.size);
    ASSERT_EQ(icon.ok(), c.ok) << c.name;
    // A failed decode has no icon to look at.
    if (!c.ok) continue;
    EXPECT_EQ(icon->width, c.size) << c.name;
    ASSERT_EQ(icon->rgba.size(), static_cast<std::size_t>(c.size * c.size * 4)) << c.name;
    // Steps from pixel to pixel. A solid colour must survive scaling, and an image without alpha
    // must come out fully opaque.
    for (std::size_t i = 0; i < icon->rgba.size(); i += 4) {
      ASSERT_EQ(icon->rgba[i], 0x33) << c.name;
      ASSERT_EQ(icon->rgba[i + 3], 0xff) << c.name;
    }
  }
}

TEST(DefaultIcon, NonPositiveSizeBecomes32) {
  for (int size : {0, -5}) {
    auto icon = load_default_icon(size);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
  }
  auto large = load_default_icon(256);
  ASSERT_TRUE(large);
  EXPECT_EQ(large->width, 256);
  // The icon's rounded corners are transparent, its centre opaque.
  EXPECT_EQ(large->rgba[3], 0);
  // Row 128, column 128 of 256: pixel 32896, whose alpha is byte 131587.
  EXPECT_EQ(large->rgba[(128 * 256 + 128) * 4 + 3], 255);
}

}  // namespace
}  // namespace corvanta::lib

# Embeds the built interface (dist/) into the executable: a host tool compresses every file with
# Brotli and writes an assembler file that .incbin's the compressed blobs plus a C++ table of paths,
# offsets, lengths and the script hashes the served policy allows.
if(NOT IS_DIRECTORY "${CORVANTA_DIST}" OR NOT EXISTS "${CORVANTA_DIST}/index.html")
  message(FATAL_ERROR "The built interface is missing: ${CORVANTA_DIST}/index.html not found. "
                      "Run `make web` (or `cd web && npm run build`) before configuring.")
endif()

pkg_check_modules(CORVANTA_EMBED_DEPS REQUIRED IMPORTED_TARGET libbrotlienc libcrypto)
pkg_check_modules(CORVANTA_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(CORVANTA_PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)

set(CORVANTA_EMBED_QUALITY 11 CACHE STRING "Brotli quality of the embedded interface files (0-11)")

add_executable(corvanta_embed "${CMAKE_SOURCE_DIR}/tools/embed/embed.cpp")
target_link_libraries(corvanta_embed PRIVATE PkgConfig::CORVANTA_EMBED_DEPS Threads::Threads)

# Every file of dist/ is a dependency; CONFIGURE_DEPENDS re-globs so added or removed files count.
file(GLOB_RECURSE CORVANTA_DIST_FILES CONFIGURE_DEPENDS "${CORVANTA_DIST}/*")
set(CORVANTA_ASSETS_OUT "${CMAKE_BINARY_DIR}/generated/assets")
add_custom_command(
  OUTPUT "${CORVANTA_ASSETS_OUT}/assets.S" "${CORVANTA_ASSETS_OUT}/asset_table.cpp"
  COMMAND corvanta_embed "${CORVANTA_DIST}" "${CORVANTA_ASSETS_OUT}" --quality ${CORVANTA_EMBED_QUALITY}
  DEPENDS corvanta_embed ${CORVANTA_DIST_FILES}
  COMMENT "Embedding the built interface"
  VERBATIM)

# The application's own icons (icons/, made by tools/make-artwork.mjs) as the default window icon.
set(CORVANTA_ICONS_S "")
set(CORVANTA_ICON_FILES "")
foreach(pair "32:32x32.png" "128:128x128.png" "256:128x128@2x.png")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 size)
  list(GET pair 1 file)
  set(path "${CMAKE_SOURCE_DIR}/icons/${file}")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "icons/${file} is missing: run `node tools/make-artwork.mjs`.")
  endif()
  list(APPEND CORVANTA_ICON_FILES "${path}")
  string(APPEND CORVANTA_ICONS_S "\t.globl corvanta_icon_${size}\n\t.globl corvanta_icon_${size}_end\n"
    "corvanta_icon_${size}:\n\t.incbin \"${path}\"\ncorvanta_icon_${size}_end:\n")
endforeach()
set(CORVANTA_ICONS_S "\t.section .rodata.corvanta_icons,\"a\",@progbits\n${CORVANTA_ICONS_S}\t.section .note.GNU-stack,\"\",@progbits\n")
set(old "")
if(EXISTS "${CORVANTA_ASSETS_OUT}/icons.S")
  file(READ "${CORVANTA_ASSETS_OUT}/icons.S" old)
endif()
if(NOT old STREQUAL CORVANTA_ICONS_S)
  file(WRITE "${CORVANTA_ASSETS_OUT}/icons.S" "${CORVANTA_ICONS_S}")
endif()
set_source_files_properties("${CORVANTA_ASSETS_OUT}/icons.S" PROPERTIES OBJECT_DEPENDS "${CORVANTA_ICON_FILES}")

add_library(corvanta_assets STATIC "${CORVANTA_ASSETS_OUT}/assets.S" "${CORVANTA_ASSETS_OUT}/asset_table.cpp"
  "${CORVANTA_ASSETS_OUT}/icons.S")
target_include_directories(corvanta_assets PRIVATE "${CMAKE_SOURCE_DIR}/src")
target_compile_features(corvanta_assets PRIVATE cxx_std_20)

# The core refers to the table, and the asset server to cpp-httplib (a compiled library here; its
# flags change struct layouts, so they must come from its pkg-config file).
target_link_libraries(corvanta_core PUBLIC corvanta_assets PkgConfig::CORVANTA_HTTPLIB PkgConfig::CORVANTA_PIXBUF)

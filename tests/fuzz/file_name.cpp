// Suggested names for the Save dialog: the "x-file-name" header of a raw-body save and a
// download's file name. Both always give a non-empty, valid UTF-8 name.
#include <map>

#include "common/utf8.h"
#include "desktop/file_names.h"
#include "fuzz_check.h"

using namespace corvanta::desktop;

FUZZ_ENTRY {
  std::string_view in = fuzz_text(data, size);
  std::string saved = suggested_file_name({{"x-file-name", std::string(in)}});
  FUZZ_CHECK(!saved.empty() && corvanta::utf8::valid(saved));
  std::string download = download_file_name(in);
  FUZZ_CHECK(!download.empty() && corvanta::utf8::valid(download));
  FUZZ_CHECK(download.find_first_of("/\\") == std::string::npos);
  for (unsigned char c : download) FUZZ_CHECK(c >= 0x20 && c != 0x7f);
  return 0;
}

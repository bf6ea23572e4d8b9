// Addresses: parsing never fails on its own output, and a parsed URL's serialisation is stable
// (parsing href again gives the same href).
#include "common/url.h"
#include "fuzz_check.h"

FUZZ_ENTRY {
  std::string_view in = fuzz_text(data, size);
  (void)corvanta::strip_query(in);
  auto u = corvanta::parse_url(in);
  if (!u) {
    FUZZ_CHECK(!u.error().empty());
    return 0;
  }
  (void)u->pathname();
  (void)u->without_query();
  (void)u->port_or_default();
  std::string href = u->href();
  auto again = corvanta::parse_url(href);
  FUZZ_CHECK(again);
  FUZZ_CHECK(again->href() == href);
  return 0;
}

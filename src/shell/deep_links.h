#pragma once
// The deep links the program was started with: recorded once by the deep-link service while it is
// created and read by the application handle for "get_deep_link". Later launches never change it.
#include <string>
#include <vector>

namespace corvanta::shell {

// The arguments of argv (program path excluded) that are deep links of the "corvanta" scheme, in
// order. Empty until recorded.
std::vector<std::string> current_deep_links();

// Records the first launch's links; a second call is ignored. Returns true when this call set them.
bool record_deep_links(std::vector<std::string> links);

// True when `arg` begins with "corvanta://" (byte-wise, case-sensitive).
bool is_deep_link(const std::string& arg);

// The links the first launch records: exactly one argument after the program path (the test
// harness switch "--test-mode" aside) that parses as a URL of the "corvanta" scheme, as the URL
// serialiser writes it (scheme in lower case); anything else records none.
std::vector<std::string> startup_deep_links(const std::vector<std::string>& argv);

// The serialised text of `input` when it parses as a URL whose scheme is "corvanta"; empty
// otherwise.
std::string parse_scheme_url(const std::string& input);

// The deep-link arguments of a command line, in order (every element is examined; a program path
// never begins with the scheme).
std::vector<std::string> deep_link_args(const std::vector<std::string>& args);

}  // namespace corvanta::shell

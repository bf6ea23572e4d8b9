/*
 * Turns the feed's text into a FeedEntry and fills in endpoint templates. parse_feed stops with an
 * error at the first required item that is absent or of the wrong type: the version, then the
 * platform's url and signature. Notes and publication date are optional and stay empty when
 * unusable. The signature is only copied here, not checked.
 */
#include "shell/updater/feed.h"

namespace corvanta::shell::updater {

Result<FeedEntry> parse_feed(const std::string& body, const std::string& platform) {
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // line tests.
  auto doc = nlohmann::ordered_json::parse(body, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return err("the update feed is not a JSON object");
  FeedEntry e;
  e.raw = doc;
  auto version = doc.find("version");
  if (version == doc.end() || !version->is_string()) return err("the update feed has no version");
  auto parsed = parse_version(version->get<std::string>());
  if (!parsed) return err("the update feed's version is not a semantic version: " + version->get<std::string>());
  e.parsed = *parsed;
  e.version = version->get<std::string>();
  // parse_version has already accepted the text, so at most one prefix letter is present: "v1.4.0"
  // is stored as "1.4.0".
  if (!e.version.empty() && (e.version[0] == 'v' || e.version[0] == 'V')) e.version.erase(0, 1);
  if (auto n = doc.find("notes"); n != doc.end() && n->is_string()) e.notes = n->get<std::string>();
  if (auto d = doc.find("pub_date"); d != doc.end() && d->is_string()) e.pub_date = d->get<std::string>();
  auto platforms = doc.find("platforms");
  if (platforms == doc.end() || !platforms->is_object()) return err("the update feed has no platforms");
  auto entry = platforms->find(platform);
  if (entry == platforms->end() || !entry->is_object())
    return err("the update feed has no entry for the platform " + platform);
  auto url = entry->find("url");
  auto sig = entry->find("signature");
  if (url == entry->end() || !url->is_string() || sig == entry->end() || !sig->is_string())
    return err("the update feed's entry for " + platform + " needs a url and a signature");
  e.url = url->get<std::string>();
  e.signature = sig->get<std::string>();
  return e;
}

std::string expand_endpoint(std::string endpoint, const std::string& current_version) {
  const std::pair<const char*, std::string> subs[] = {
      {"{{current_version}}", current_version}, {"{{target}}", "linux"}, {"{{arch}}", "x86_64"}, {"{{bundle_type}}", "bin"}};
  // Each search resumes after the inserted value, so a value containing its own placeholder cannot
  // loop forever. "/{{target}}/{{arch}}" becomes "/linux/x86_64".
  for (const auto& [key, value] : subs)
    for (auto p = endpoint.find(key); p != std::string::npos; p = endpoint.find(key, p + value.size()))
      endpoint.replace(p, std::string(key).size(), value);
  return endpoint;
}

}  // namespace corvanta::shell::updater

#pragma once
// The clean-up rules: noise patterns (web addresses, download-site names, bitrate
// labels, quality words, the user's words) replaced by a space, then tidy-up pairs
// that repair what the removal leaves. Pure: no database, no files.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace orvanta::tags {

// One compiled pattern: group 1 is the part that is replaced; anything around it
// only states context (word boundaries, which RE2 cannot express without consuming).
struct CleanupPattern {
  std::shared_ptr<re2::RE2> re;
  std::string replacement;
};

struct CleanupRules {
  std::vector<CleanupPattern> noise;  // each match becomes one space
  std::vector<CleanupPattern> tidy;   // the seven repair pairs
  // Every noise pattern / every tidy pattern as one alternation: a value that
  // neither matches comes out of the rules trimmed and otherwise unchanged.
  std::shared_ptr<re2::RE2> any_noise, any_tidy;
};

// The built-in download-site names: lower-case ASCII letters and digits, 6 to 15 each.
const std::vector<std::string>& cleanup_site_names();

// Never fails: user entries that are blank or do not compile are skipped.
CleanupRules build_cleanup_rules(const std::vector<std::string>& user_entries);

std::string clean_field_value(const CleanupRules& rules, std::string_view value);

// Replaces group 1 of every match, left to right, without overlaps; the context
// around group 1 is looked at in the original text.
std::string replace_every(const re2::RE2& re, std::string_view text, std::string_view replacement);

}  // namespace orvanta::tags

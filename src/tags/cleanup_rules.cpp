#include "tags/cleanup_rules.hpp"

#include <re2/re2.h>

#include "lib/text.hpp"

namespace orvanta::tags {

namespace {

// RE2's \s, \d and \b are ASCII-only, so the Unicode forms are spelled out:
// white space is Unicode's White_Space set, a digit is any decimal digit, and a
// word character is any letter, mark, digit or connector punctuation.
const std::string kSpace = R"([\t\n\v\f\r\x{85}\p{Z}])";
const std::string kSpaceInClass = R"(\t\n\v\f\r\x{85}\p{Z})";
const std::string kNonWord = R"([^\p{L}\p{M}\p{N}\p{Pc}])";
// A word boundary before a word character / after one, as consumed context.
const std::string kBoundaryBefore = "(?:^|" + kNonWord + ")";
const std::string kBoundaryAfter = "(?:$|" + kNonWord + ")";
const std::string kAddressTail = R"([^)" + kSpaceInClass + R"(\])}>])";
const std::string kDigit = R"(\p{Nd})";

std::shared_ptr<re2::RE2> compile(const std::string& pattern, int64_t max_mem = 8 << 20) {
  RE2::Options opts;
  opts.set_log_errors(false);
  opts.set_max_mem(max_mem);
  auto re = std::make_shared<re2::RE2>(pattern, opts);
  if (!re->ok() || re->NumberOfCapturingGroups() < 1) return nullptr;
  return re;
}

void add(std::vector<CleanupPattern>& to, const std::string& pattern, std::string replacement) {
  if (auto re = compile(pattern)) to.push_back({std::move(re), std::move(replacement)});
}

// One alternation of the patterns' texts, or nullptr when it cannot be compiled.
std::shared_ptr<re2::RE2> any_of(const std::vector<CleanupPattern>& patterns) {
  if (patterns.empty()) return nullptr;
  std::string all;
  for (const auto& p : patterns) {
    if (!all.empty()) all += '|';
    all += "(?:" + p.re->pattern() + ")";
  }
  return compile(all, int64_t{64} << 20);
}

std::string join(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) {
    if (!out.empty()) out += '|';
    out += n;
  }
  return out;
}

// Byte length of the UTF-8 sequence that starts with this byte (1 for stray bytes).
size_t seq_len(unsigned char b) { return b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }

}  // namespace

const std::vector<std::string>& cleanup_site_names() {
  static const std::vector<std::string> names = {
      "mp3skull",    "mp3juices", "songspk",      "djmaza",     "pagalworld", "mrjatt", "djpunjab", "mp3mad",
      "wapking",     "webmusic",  "downloadming", "songslover", "freemp3",    "mp3goo", "mp3clan",  "mp3paw",
      "mp3tunes",    "tubidy",    "zippyshare",   "mediafire",  "emp3world",  "beemp3", "mp3bear",  "starmusiq",
      "masstamilan", "isaimini",  "naasongs",     "mp3quack",   "raagfm"};
  return names;
}

CleanupRules build_cleanup_rules(const std::vector<std::string>& user_entries) {
  CleanupRules r;
  const std::string sp = " ";
  // Web addresses with a known top-level domain, with an optional path.
  add(r.noise,
      "(?i)((?:https?://)?(?:www\\.)?[a-z0-9][a-z0-9-]*\\.(?:com|net|org|info|in|co|me|cc|biz|ws|fm|io|tk|xyz|fun|"
      "site|online|live|top|club|pro|mobi|cool|link|vip|asia|today|world)(?:\\.[a-z]{2})?(?:/" +
          kAddressTail + "*)?)" + kBoundaryAfter,
      sp);
  // Any other run starting with www and a dot.
  add(r.noise, "(?i)" + kBoundaryBefore + "(www\\." + kAddressTail + "+)", sp);
  // Download-site names as whole words.
  add(r.noise, "(?i)" + kBoundaryBefore + "((?:" + join(cleanup_site_names()) + "))" + kBoundaryAfter, sp);
  // Bitrate labels.
  add(r.noise, "(?i)(" + kDigit + "{2,3}" + kSpace + "*k(?:bps|b/s))" + kBoundaryAfter, sp);
  // Quality words.
  add(r.noise, "(?i)" + kBoundaryBefore + "((?:vbr|cbr|hq|high" + kSpace + "*quality))" + kBoundaryAfter, sp);
  // The user's words, literally, in any letter case, anywhere.
  for (const auto& entry : user_entries) {
    std::string_view t = text::trim_white(entry);
    if (t.empty()) continue;
    add(r.noise, "(?i)(" + RE2::QuoteMeta(re2::StringPiece(t.data(), t.size())) + ")", sp);
  }

  const std::string seps = "[-–—_|~•·:]";
  add(r.tidy, "(\\(" + kSpace + "*\\)|\\[" + kSpace + "*\\]|\\{" + kSpace + "*\\}|<" + kSpace + "*>)", " ");
  add(r.tidy, "([\\[({<]" + kSpace + "*$)", "");
  add(r.tidy, "(^" + kSpace + "*[\\])}>])", "");
  add(r.tidy, "(" + kSpace + "*" + seps + "+" + kSpace + "*$)", "");
  add(r.tidy, "(^" + kSpace + "*" + seps + "+" + kSpace + "*)", "");
  add(r.tidy, "(" + kSpace + "+[-–—|]" + kSpace + "+[-–—|]" + kSpace + "+)", " - ");
  add(r.tidy, "(" + kSpace + "{2,})", " ");
  r.any_noise = any_of(r.noise);
  r.any_tidy = any_of(r.tidy);
  return r;
}

std::string replace_every(const re2::RE2& re, std::string_view text, std::string_view replacement) {
  re2::StringPiece input(text.data(), text.size());
  re2::StringPiece groups[2];
  std::string out;
  size_t pos = 0, copied = 0;
  bool any = false;
  while (pos <= text.size() && re.Match(input, pos, text.size(), RE2::UNANCHORED, groups, 2)) {
    if (groups[1].data() == nullptr) break;
    size_t s = static_cast<size_t>(groups[1].data() - text.data());
    size_t e = s + groups[1].size();
    if (!any) out.reserve(text.size());
    any = true;
    out.append(text.substr(copied, s - copied));
    out.append(replacement);
    copied = e;
    if (e == s) {
      if (e >= text.size()) break;
      size_t n = std::min(seq_len(static_cast<unsigned char>(text[e])), text.size() - e);
      out.append(text.substr(e, n));
      copied = pos = e + n;
    } else {
      pos = e;
    }
  }
  if (!any) return std::string(text);
  out.append(text.substr(copied));
  return out;
}

std::string clean_field_value(const CleanupRules& rules, std::string_view value) {
  re2::StringPiece piece(value.data(), value.size());
  if (rules.any_noise && rules.any_tidy && !RE2::PartialMatch(piece, *rules.any_noise) &&
      !RE2::PartialMatch(piece, *rules.any_tidy))
    return std::string(text::trim_white(value));
  std::string text(value);
  for (const auto& p : rules.noise) text = replace_every(*p.re, text, p.replacement);
  for (int round = 0; round < 2; ++round)
    for (const auto& p : rules.tidy) text = replace_every(*p.re, text, p.replacement);
  return std::string(text::trim_white(text));
}

}  // namespace orvanta::tags

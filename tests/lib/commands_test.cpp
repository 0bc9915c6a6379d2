/*
 * Checks how command arguments are read from JSON, how commands are found by name and how a thrown
 * error becomes a command's outcome. The argument checks are table driven: each row names a
 * made-up command whose prefix picks a reader in one shared body, and run_command turns the value
 * read or the rejection into an Outcome that is compared as exact text. The name checks use a
 * small local Registry first, then the program's own from registry(), so a real command with a
 * name find can't match fails here.
 */
#include "lib/commands.hpp"

#include <gtest/gtest.h>

#include "app/command_table.hpp"

using namespace orvanta;
using namespace orvanta::commands;

namespace {

// A body that reads one argument of each kind, the way a command does.
Json read_one(Call& c) {
  // "optids_cmd" gives "optids". Without a '_', find returns npos and the whole name is the kind.
  const std::string kind = c.name.substr(0, c.name.find('_'));
  if (kind == "int") return arg_i64(c, "songId");
  if (kind == "index") return arg_index(c, "from");
  if (kind == "str") return arg_string(c, "path");
  if (kind == "optstr") {
    // An absent key and an explicit null both give an empty optional. The marker keeps them apart
    // from a present empty string, which dumps as "".
    auto v = arg_opt_string(c, "title");
    return v ? Json(*v) : Json("<absent>");
  }
  if (kind == "bool") return arg_bool(c, "enabled");
  if (kind == "ids") return arg_i64_list(c, "ids");
  if (kind == "optids") {
    auto v = arg_opt_i64_list(c, "songIds");
    return v ? Json(*v) : Json("<absent>");
  }
  if (kind == "strs") return arg_string_list(c, "paths");
  if (kind == "bytes") return arg_bytes(c, "data");
  if (kind == "path") return arg_path(c, "path");
  if (kind == "optpath") {
    auto v = arg_opt_path(c, "path");
    return v ? Json(*v) : Json("<absent>");
  }
  if (kind == "paths") return arg_path_list(c, "paths");
  // No row expects null, so a row with a mistyped prefix fails instead of passing unnoticed.
  return nullptr;
}

struct ArgCase {
  const char* command;  // the reader is chosen by the prefix before '_'
  const char* args;     // JSON text, or nullptr for a raw-bytes call
  bool ok;
  // An accepted value is compared as dumped JSON, so strings keep their quotes; a rejection is
  // compared as the bare text.
  const char* expected;  // the result JSON, or the rejection text
};

class ArgReaders : public ::testing::TestWithParam<ArgCase> {};

TEST_P(ArgReaders, AcceptOrRejectWithTheExactText) {
  const ArgCase& p = GetParam();
  CommandDef def{p.command, read_one};
  // Must outlive the call, which only points to it. Left empty, it makes the args pointer null,
  // which is a bytes payload and not the same as {}: the int_cmd rows expect a different text for
  // each.
  std::optional<Json> args;
  if (p.args) args = Json::parse(p.args);
  Call call{p.command, args ? &*args : nullptr, "main", nullptr};
  Outcome out = run_command(def, call);
  EXPECT_EQ(out.ok, p.ok);
  // The expected flag picks the comparison. If a number is wrongly accepted, get<std::string>()
  // throws, which also fails the row.
  if (p.ok)
    EXPECT_EQ(out.value.dump(), p.expected);
  else
    EXPECT_EQ(out.value.get<std::string>(), p.expected);
}

// Rows sit on the edges of each reader. The lowest i64 is accepted, while 9223372036854775808, one
// past the highest, is an invalid value rather than an invalid type. A float is refused even when
// whole, as 1.0 is. Lists keep order and duplicates, and one bad element rejects the whole list
// under the list's key, not the element's position.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgReaders,
    ::testing::Values(
        ArgCase{"int_cmd", R"({"songId": 5})", true, "5"},
        ArgCase{"int_cmd", R"({"songId": -9223372036854775808})", true, "-9223372036854775808"},
        ArgCase{"int_cmd", R"({})", false,
                "invalid args `songId` for command `int_cmd`: command int_cmd missing required key songId"},
        ArgCase{"int_cmd", R"([1, 2])", false,
                "invalid args `songId` for command `int_cmd`: command int_cmd missing required key songId"},
        ArgCase{"int_cmd", R"({"songId": "5"})", false,
                "invalid args `songId` for command `int_cmd`: invalid type: string \"5\", expected i64"},
        ArgCase{"int_cmd", R"({"songId": 1.5})", false,
                "invalid args `songId` for command `int_cmd`: invalid type: floating point `1.5`, expected i64"},
        ArgCase{"int_cmd", R"({"songId": null})", false,
                "invalid args `songId` for command `int_cmd`: invalid type: null, expected i64"},
        ArgCase{"int_cmd", R"({"songId": true})", false,
                "invalid args `songId` for command `int_cmd`: invalid type: boolean `true`, expected i64"},
        ArgCase{"int_cmd", R"({"songId": 9223372036854775808})", false,
                "invalid args `songId` for command `int_cmd`: invalid value: integer `9223372036854775808`, "
                "expected i64"},
        ArgCase{"int_cmd", nullptr, false,
                "invalid args `songId` for command `int_cmd`: command int_cmd expected a value for key songId but "
                "the IPC call used a bytes payload"},
        ArgCase{"index_cmd", R"({"from": 3})", true, "3"},
        ArgCase{"index_cmd", R"({"from": -1})", false,
                "invalid args `from` for command `index_cmd`: invalid value: integer `-1`, expected usize"},
        ArgCase{"str_cmd", R"({"path": " a "})", true, "\" a \""},
        ArgCase{"str_cmd", R"({"path": 3})", false,
                "invalid args `path` for command `str_cmd`: invalid type: integer `3`, expected a string"},
        ArgCase{"optstr_cmd", R"({})", true, "\"<absent>\""},
        ArgCase{"optstr_cmd", R"({"title": null})", true, "\"<absent>\""},
        ArgCase{"optstr_cmd", R"({"title": ""})", true, "\"\""},
        ArgCase{"optstr_cmd", R"({"title": 1})", false,
                "invalid args `title` for command `optstr_cmd`: invalid type: integer `1`, expected a string"},
        ArgCase{"bool_cmd", R"({"enabled": 1})", false,
                "invalid args `enabled` for command `bool_cmd`: invalid type: integer `1`, expected a boolean"},
        ArgCase{"ids_cmd", R"({"ids": [5, 3, 5]})", true, "[5,3,5]"},
        ArgCase{"ids_cmd", R"({"ids": 3})", false,
                "invalid args `ids` for command `ids_cmd`: invalid type: integer `3`, expected a sequence"},
        ArgCase{"ids_cmd", R"({"ids": [1, "2"]})", false,
                "invalid args `ids` for command `ids_cmd`: invalid type: string \"2\", expected i64"},
        ArgCase{"optids_cmd", R"({"songIds": null})", true, "\"<absent>\""},
        ArgCase{"optids_cmd", R"({"songIds": [1.0]})", false,
                "invalid args `songIds` for command `optids_cmd`: invalid type: floating point `1.0`, expected i64"},
        ArgCase{"strs_cmd", R"({"paths": ["a", 1]})", false,
                "invalid args `paths` for command `strs_cmd`: invalid type: integer `1`, expected a string"},
        ArgCase{"bytes_cmd", R"({"data": [0, 255]})", true, "[0,255]"},
        ArgCase{"bytes_cmd", R"({"data": [256]})", false,
                "invalid args `data` for command `bytes_cmd`: invalid value: integer `256`, expected u8"},
        // A NUL would end the path early for the system: "notes.txt\0.png" names "notes.txt".
        ArgCase{"path_cmd", R"({"path": "/m/a b.png"})", true, "\"/m/a b.png\""},
        ArgCase{"path_cmd", R"({"path": "/m/notes.txt\u0000.png"})", false,
                "invalid args `path` for command `path_cmd`: a path can't hold a NUL character"},
        ArgCase{"path_cmd", R"({"path": 3})", false,
                "invalid args `path` for command `path_cmd`: invalid type: integer `3`, expected a string"},
        ArgCase{"optpath_cmd", R"({"path": null})", true, "\"<absent>\""},
        ArgCase{"optpath_cmd", R"({"path": "\u0000"})", false,
                "invalid args `path` for command `optpath_cmd`: a path can't hold a NUL character"},
        ArgCase{"paths_cmd", R"({"paths": ["/a", "/b\u0000c"]})", false,
                "invalid args `paths` for command `paths_cmd`: a path can't hold a NUL character"}));

TEST(CommandNames, MatchExactlyAndOnlyWithinTheLengthRange) {
  Registry r;
  r.add("songs_count", [](Call&) { return Json(0); });
  EXPECT_NE(r.find("songs_count"), nullptr);
  // Near misses by case and by a trailing space, then by length: "song" has 4 bytes and the last
  // name 25, one outside the 5..24 range at either end.
  for (const char* name : {"Songs_count", "songs_count ", "", "song", "songs_count_songs_count_x"})
    EXPECT_EQ(r.find(name), nullptr) << name;
  // The name is inserted as it stands, so an empty one leaves two spaces.
  EXPECT_EQ(not_found("").get<std::string>(), "Command  not found");
  EXPECT_EQ(not_found("Songs_count").get<std::string>(), "Command Songs_count not found");
  r.add("song", [](Call&) { return Json(0); });  // registered, but too short to be reached
  // Sorted, not in order of adding, and listing even a name that find refuses.
  EXPECT_EQ(r.names(), (std::vector<std::string>{"song", "songs_count"}));
  EXPECT_EQ(r.find("song"), nullptr);
}

TEST(CommandOutcome, AppErrorsBecomeTheirText) {
  struct Case {
    AppError error;
    std::string text;
  } cases[] = {
      {AppError::msg("Song not found"), "Song not found"},
      {AppError::io(2), "No such file or directory (os error 2)"},
      {AppError::sql("no such table: x"), "no such table: x"},
  };
  for (auto& c : cases) {
    // The return type must be spelled out: a body that only throws would be deduced as void. The
    // capture by reference holds because the command runs within this iteration.
    CommandDef def{"fails_cmd", [&](Call&) -> Json { throw c.error; }};
    Call call{"fails_cmd", nullptr, "main", nullptr};
    Outcome out = run_command(def, call);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.value, Json(c.text));
  }
}

TEST(CommandTable, EveryRegisteredNameIsWithinTheMatchedLengths) {
  // A name outside 5..24 bytes could never be reached.
  const Registry& r = registry();
  // With an empty table the loop below would pass without checking anything.
  EXPECT_GT(r.size(), 0u);
  EXPECT_NE(r.find("get_settings"), nullptr);
  const std::vector<std::string> names = r.names();
  // Equal counts show that the loop visits as many names as there are commands.
  EXPECT_EQ(names.size(), r.size());
  for (const std::string& name : names) {
    EXPECT_GE(name.size(), 5u) << name;
    EXPECT_LE(name.size(), 24u) << name;
    EXPECT_NE(r.find(name), nullptr) << name;
  }
}

}  // namespace

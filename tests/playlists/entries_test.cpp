// Adding, removing, moving and arranging playlist entries; mixtape side filling.
#include <gtest/gtest.h>

#include "library/mixtape_sides.hpp"
#include "library/playlists_entries.hpp"
#include "playlists/song_rows.hpp"
#include "support/test_support.hpp"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// A playlist's label text and the length in seconds that one side should hold for it.
struct Capacity {
  std::optional<std::string> meta;
  double seconds;
};

class SideCapacity : public ::testing::TestWithParam<Capacity> {};

TEST_P(SideCapacity, HalfTheTapeOrThirtyMinutes) {
  EXPECT_DOUBLE_EQ(library::side_capacity(GetParam().meta), GetParam().seconds);
}

// The label gives the whole tape in minutes, so a side has tape * 60 / 2 seconds: 90 gives 2700
// and 60.5 gives 1815. Anything else falls back to 1800: no label, a tape given as text, JSON that
// is not an object, or text that is not JSON at all.
INSTANTIATE_TEST_SUITE_P(playlists, SideCapacity,
                         ::testing::Values(Capacity{std::nullopt, 1800}, Capacity{R"({"tape":90})", 2700},
                                           Capacity{R"({"tape":120,"label":"x"})", 3600},
                                           Capacity{R"({"tape":60.5})", 1815}, Capacity{R"({"tape":"90"})", 1800},
                                           Capacity{R"([90])", 1800}, Capacity{"{tape: 90}", 1800},
                                           Capacity{R"({"label":"x"})", 1800}, Capacity{"42", 1800}));

// Entries as (song id, side, position) in entry-list order.
using Entries = std::vector<std::tuple<int64_t, std::string, int64_t>>;

// Playlists are made and changed through commands, while songs are added and entries read directly
// from the database. Each helper that takes the database lock gives it back on return, so helpers
// and commands can follow each other freely in a test.
class Entries_ : public ::testing::Test {
 protected:
  // The label is set by a second command, since creation takes just a name and a kind. EXPECT is
  // used because ASSERT cannot leave a function that returns a value.
  int64_t playlist(const std::string& kind, const std::optional<std::string>& meta = std::nullopt) {
    auto [ok, p] = app.call("new_playlist", {{"name", "p"}, {"kind", kind}});
    EXPECT_TRUE(ok);
    if (meta) {
      EXPECT_TRUE(app.call("playlist_meta", {{"playlistId", p["id"]}, {"meta", *meta}}).first);
    }
    return p["id"];
  }
  // Adds one song for each duration and returns the ids in that order. The default index of -1
  // equals no position, so no song is marked missing. An empty list adds nothing.
  std::vector<int64_t> songs(const std::vector<double>& durations, int64_t missing_index = -1) {
    auto c = app.state().db.lock();
    std::vector<int64_t> ids;
    for (size_t i = 0; i < durations.size(); ++i)
      ids.push_back(add_song(*c, {.title = "s" + std::to_string(i),
                                  .duration = durations[i],
                                  .missing = static_cast<int64_t>(i) == missing_index}));
    return ids;
  }
  // The order comes from `playlist_entry_ids`, the same one that the commands count in, and not
  // from sorting by position here. The stored positions can therefore be checked against it.
  Entries entries(int64_t playlist_id) {
    auto c = app.state().db.lock();
    Entries out;
    for (int64_t id : library::playlist_entry_ids(*c, playlist_id)) {
      auto st = c->prepare("SELECT song_id, side, position FROM playlist_songs WHERE id = ?1");
      st.bind_values(id);
      st.step();
      out.emplace_back(st.get_i64(0), st.get_text(1), st.get_i64(2));
    }
    return out;
  }
  std::vector<int64_t> entry_ids(int64_t playlist_id) {
    auto c = app.state().db.lock();
    return library::playlist_entry_ids(*c, playlist_id);
  }
  TestApp app;
};
using playlists_entries = Entries_;

struct Filling {
  const char* kind;
  std::optional<std::string> meta;
  std::vector<double> before_a, before_b;  // lengths already on each side
  std::vector<double> added;
  // `kAbsent` leaves the argument out of the call, while `nullptr` sends a JSON null. Both ask for
  // automatic filling.
  Json side;             // the call's side argument
  std::string expected;  // sides of the added songs
};

class SideFilling : public Entries_, public ::testing::WithParamInterface<Filling> {};

// Puts the earlier songs on their sides first, then adds the new ones in one call and reads back
// the side that each was given.
TEST_P(SideFilling, ChoosesSidesByTapeLength) {
  const Filling& f = GetParam();
  int64_t p = playlist(f.kind, f.meta);
  auto a = songs(f.before_a), b = songs(f.before_b), added = songs(f.added);
  if (!a.empty()) {
    // The side is named here, so this preparation does not go through the automatic choice under
    // test.
    ASSERT_TRUE(app.call("playlist_add", {{"playlistId", p}, {"songIds", a}, {"side", "A"}}).first);
  }
  if (!b.empty()) {
    ASSERT_TRUE(app.call("playlist_add", {{"playlistId", p}, {"songIds", b}, {"side", "B"}}).first);
  }
  Json args = {{"playlistId", p}, {"songIds", added}};
  if (!f.side.is_discarded()) args["side"] = f.side;
  ASSERT_TRUE(app.call("playlist_add", args).first);
  std::string sides;
  auto c = app.state().db.lock();
  for (int64_t id : added) {
    // Each song was created for this test and added once, so its id finds a single entry.
    auto st = c->prepare("SELECT side FROM playlist_songs WHERE song_id = ?1");
    st.bind_values(id);
    st.step();
    sides += st.get_text(0);
  }
  EXPECT_EQ(sides, f.expected);
}

// A discarded value cannot be mistaken for JSON null, which is itself one of the cases.
const Json kAbsent = Json(Json::value_t::discarded);

// Automatic filling does not go back to A once a song has gone to B. In the second case 600 + 600
// + 601 is 1801, so the third song goes to B, and the 10 seconds follow it although A has 600
// left. With 1799 already on A, one more second fills it exactly and the next goes to B. Normal
// and smart playlists do not look at the length, so even 5000 seconds stay on A.
INSTANTIATE_TEST_SUITE_P(
    playlists, SideFilling,
    ::testing::Values(
        // 1800 s without a label: exactly full still fits, the next goes to B, and so does all after it.
        Filling{"mixtape", std::nullopt, {}, {}, {600, 600, 600, 600, 600}, kAbsent, "AAABB"},
        Filling{"mixtape", std::nullopt, {}, {}, {600, 600, 601, 10}, nullptr, "AABB"},
        Filling{"mixtape", std::nullopt, {1799}, {}, {1, 1}, kAbsent, "AB"},
        Filling{"mixtape", R"({"tape":90})", {}, {}, {2700, 1}, kAbsent, "AB"},
        Filling{"mixtape", R"({"tape":120})", {3000}, {}, {600, 1}, kAbsent, "AB"},
        Filling{"mixtape", R"({"tape":"90"})", {}, {}, {1800, 1}, kAbsent, "AB"},
        // Side B holding any length takes every automatic addition; a zero-length B counts as empty.
        Filling{"mixtape", std::nullopt, {}, {100}, {100}, kAbsent, "B"},
        Filling{"mixtape", std::nullopt, {}, {0}, {100}, kAbsent, "A"},
        // A side named by the caller wins; only exactly "B" is B.
        Filling{"mixtape", std::nullopt, {}, {}, {5000}, "A", "A"},
        Filling{"mixtape", std::nullopt, {}, {}, {1, 1, 1}, "b", "AAA"},
        Filling{"normal", std::nullopt, {}, {}, {5000, 5000}, nullptr, "AA"},
        Filling{"normal", std::nullopt, {}, {}, {1, 1}, "B", "BB"},
        Filling{"smart", std::nullopt, {}, {}, {1}, "AB", "A"}));

TEST_F(playlists_entries, AddIsAllOrNothingAndContinuesPositions) {
  int64_t p = playlist("mixtape");
  auto s = songs({10, 20, 30});
  // The third id does not exist, so the whole call fails, and the two entries before it must not
  // remain.
  EXPECT_EQ(app.call("playlist_add", {{"playlistId", p}, {"songIds", {s[0], s[1], 9999, s[2]}}}).second,
            "FOREIGN KEY constraint failed");
  EXPECT_TRUE(entries(p).empty());
  // An unknown playlist is an error even when there are no songs to add.
  EXPECT_EQ(app.call("playlist_add", {{"playlistId", 777}, {"songIds", Json::array()}}).second,
            "Query returned no rows");
  // The same song may be in a playlist twice; the two entries have ids of their own and can be
  // arranged separately.
  ASSERT_TRUE(app.call("playlist_add", {{"playlistId", p}, {"songIds", {s[0], s[0]}}}).first);
  auto ids = entry_ids(p);
  ASSERT_TRUE(app.call("mixtape_arrange", {{"playlistId", p}, {"sideA", {ids[1]}}, {"sideB", {ids[0]}}}).first);
  // After the arrangement each side has one entry at position 0. The new entry gets 1, one past
  // the highest position, and not 2, the number of entries.
  ASSERT_TRUE(app.call("playlist_add", {{"playlistId", p}, {"songIds", {s[1]}}, {"side", "B"}}).first);
  EXPECT_EQ(entries(p), (Entries{{s[0], "A", 0}, {s[0], "B", 0}, {s[1], "B", 1}}));
}

struct Renumber {
  const char* command;      // "remove" or "move"
  std::vector<int> remove;  // indices into the entry list before the call
  uint64_t from = 0, to = 0;
  std::vector<int> order;  // the original indices, in the new order
  // False where positions do not rise by one along the list, either because a move crossed the
  // sides or because nothing was renumbered.
  bool contiguous = true;  // positions 0..n-1 along the resulting list
};

class Renumbering : public Entries_, public ::testing::WithParamInterface<Renumber> {};

// Indices count along the entry list, which shows side A, then side B, then songs whose file is
// missing. The expected orders refer to the list before the call, so they do not depend on the
// actual ids.
TEST_P(Renumbering, PositionsRunFromZeroAlongTheEntryList) {
  const Renumber& r = GetParam();
  int64_t p = playlist("mixtape");
  // Three entries on A, two on B; the fourth song's file is missing.
  auto s = songs({1, 1, 1, 1, 1}, 3);
  ASSERT_TRUE(app.call("playlist_add", {{"playlistId", p}, {"songIds", {s[0], s[1], s[3]}}, {"side", "A"}}).first);
  ASSERT_TRUE(app.call("playlist_add", {{"playlistId", p}, {"songIds", {s[2], s[4]}}, {"side", "B"}}).first);
  std::vector<int64_t> before = entry_ids(p);  // s0 s1 (A) s2 s4 (B), then s3 (missing)
  if (std::string(r.command) == "remove") {
    std::vector<int64_t> ids;
    // A negative index stands for 9999, an id that no entry has; removing it succeeds and removes
    // nothing.
    for (int i : r.remove) ids.push_back(i < 0 ? 9999 : before[static_cast<size_t>(i)]);
    ASSERT_TRUE(app.call("playlist_remove", {{"playlistId", p}, {"entryIds", ids}}).first);
  } else {
    ASSERT_TRUE(app.call("playlist_move", {{"playlistId", p}, {"from", r.from}, {"to", r.to}}).first);
  }
  std::vector<int64_t> expected;
  for (int i : r.order) expected.push_back(before[static_cast<size_t>(i)]);
  EXPECT_EQ(entry_ids(p), expected);
  Entries e = entries(p);
  if (r.contiguous) {
    for (size_t i = 0; i < e.size(); ++i) EXPECT_EQ(std::get<2>(e[i]), static_cast<int64_t>(i));
  }
}

// A move takes the entry out, puts it in at the target index and numbers the result. Moving 0 to 3
// gives s1, s2, s4, s0, s3 with positions 0 to 4. As s0 is still on side A, it is listed right
// after s1, and the positions along the list read 0, 3, 1, 2, 4. An index of 5 is outside the five
// entries: the call succeeds and changes nothing.
INSTANTIATE_TEST_SUITE_P(
    playlists, Renumbering,
    ::testing::Values(Renumber{"remove", {1}, 0, 0, {0, 2, 3, 4}}, Renumber{"remove", {0, 2}, 0, 0, {1, 3, 4}},
                      Renumber{"remove", {-1}, 0, 0, {0, 1, 2, 3, 4}}, Renumber{"remove", {4}, 0, 0, {0, 1, 2, 3}},
                      Renumber{"move", {}, 0, 1, {1, 0, 2, 3, 4}}, Renumber{"move", {}, 3, 2, {0, 1, 3, 2, 4}},
                      Renumber{"move", {}, 2, 2, {0, 1, 2, 3, 4}},
                      // Moving never changes a side: an A entry moved into B's part ends A.
                      Renumber{"move", {}, 0, 3, {1, 0, 2, 3, 4}, false},
                      Renumber{"move", {}, 0, 4, {1, 0, 2, 3, 4}, false},
                      Renumber{"move", {}, 5, 0, {0, 1, 2, 3, 4}, false},
                      Renumber{"move", {}, 0, 5, {0, 1, 2, 3, 4}, false}));

TEST_F(playlists_entries, MoveOnANormalPlaylistPutsTheFirstLast) {
  int64_t p = playlist("normal");
  auto s = songs({1, 1, 1, 1});
  ASSERT_TRUE(app.call("playlist_add", {{"playlistId", p}, {"songIds", s}}).first);
  // The target is the index the entry has afterwards, so 3 makes it the last of four.
  ASSERT_TRUE(app.call("playlist_move", {{"playlistId", p}, {"from", uint64_t{0}}, {"to", uint64_t{3}}}).first);
  EXPECT_EQ(entries(p), (Entries{{s[1], "A", 0}, {s[2], "A", 1}, {s[3], "A", 2}, {s[0], "A", 3}}));
  // Indices are unsigned, so -1 is refused as an argument, unlike an index past the end, which is
  // ignored.
  EXPECT_FALSE(app.call("playlist_move", {{"playlistId", p}, {"from", -1}, {"to", 0}}).first);
}

TEST_F(playlists_entries, RemoveWithAnotherPlaylistsEntryStillRenumbers) {
  int64_t p = playlist("normal"), q = playlist("normal");
  auto s = songs({1, 1, 1});
  ASSERT_TRUE(app.call("playlist_add", {{"playlistId", p}, {"songIds", s}}).first);
  ASSERT_TRUE(app.call("playlist_add", {{"playlistId", q}, {"songIds", {s[0]}}}).first);
  ASSERT_TRUE(app.call("playlist_remove", {{"playlistId", p}, {"entryIds", {entry_ids(p)[1]}}}).first);
  // Entries are removed from the named playlist alone. The id belongs to `q`, so its entry
  // survives, and `p` keeps positions 0 and 1.
  ASSERT_TRUE(app.call("playlist_remove", {{"playlistId", p}, {"entryIds", entry_ids(q)}}).first);
  EXPECT_EQ(entries(p), (Entries{{s[0], "A", 0}, {s[2], "A", 1}}));
  EXPECT_EQ(entries(q).size(), 1u);
}

TEST_F(playlists_entries, ArrangeSetsBothSides) {
  int64_t p = playlist("mixtape"), other = playlist("mixtape");
  auto s = songs({1, 1, 1, 1});
  ASSERT_TRUE(app.call("playlist_add", {{"playlistId", p}, {"songIds", {s[0], s[1], s[2]}}}).first);
  ASSERT_TRUE(app.call("playlist_add", {{"playlistId", other}, {"songIds", {s[3]}}}).first);
  auto e = entry_ids(p);
  auto foreign = entry_ids(other);
  // e[0] in both lists ends on B; e[2] named twice keeps its later index; a foreign id changes nothing.
  ASSERT_TRUE(
      app.call("mixtape_arrange", {{"playlistId", p}, {"sideA", {e[0], e[2], e[2]}}, {"sideB", {foreign[0], e[0]}}})
          .first);
  // An entry's position is its index in the given list. s0 gets A 0, then B 1, because the foreign
  // id uses up index 0 without any effect. s2 gets 1 and then 2. s1 is in neither list and keeps
  // side A and position 1.
  EXPECT_EQ(entries(p), (Entries{{s[1], "A", 1}, {s[2], "A", 2}, {s[0], "B", 1}}));
  // The other playlist's entry keeps its side and position although its id was sent.
  EXPECT_EQ(entries(other), (Entries{{s[3], "A", 0}}));
}

TEST_F(playlists_entries, MetaStoresAnyJsonAndRefusesTheRest) {
  int64_t p = playlist("normal");
  // The text is stored as sent and read back unchanged. Even "null" comes back as that text, not
  // as a missing label.
  for (const char* ok : {"42", R"({"tape":90,"label":"Summer"})", "null", "[1]"}) {
    ASSERT_TRUE(app.call("playlist_meta", {{"playlistId", p}, {"meta", ok}}).first);
    EXPECT_EQ(app.call("playlist", {{"id", p}}).second["playlist"]["meta"], ok);
  }
  auto [ok, err] = app.call("playlist_meta", {{"playlistId", p}, {"meta", "{tape: 90}"}});
  EXPECT_FALSE(ok);
  // Only the prefix is checked, because the parser's own message follows it.
  EXPECT_EQ(err.get<std::string>().rfind("Invalid label: ", 0), 0u);
  EXPECT_EQ(app.call("playlist", {{"id", p}}).second["playlist"]["meta"], "[1]");
  // This text is also far beyond the size limit, but the error is about depth, so the nesting is
  // checked before the length. A limit on depth keeps such input from using up the stack of a
  // recursive parser.
  std::tie(ok, err) = app.call("playlist_meta", {{"playlistId", p}, {"meta", test::nested_arrays(1'000'000)}});
  EXPECT_FALSE(ok);
  EXPECT_EQ(err, "Invalid label: nested deeper than 512 levels");
  EXPECT_EQ(app.call("playlist", {{"id", p}}).second["playlist"]["meta"], "[1]");
  // An unknown playlist is not an error here, unlike in `playlist_add`: the label is simply stored
  // nowhere.
  EXPECT_TRUE(app.call("playlist_meta", {{"playlistId", 999}, {"meta", "1"}}).first);

  // The label travels with every list of playlists: its text has a size limit.
  const std::string longest = "\"" + std::string(4094, 'x') + "\"";
  // The quotes count towards the limit: 4094 + 2 is exactly 4096 bytes, the longest text accepted.
  EXPECT_TRUE(app.call("playlist_meta", {{"playlistId", p}, {"meta", longest}}).first);
  // One byte over the limit, 4097, and about 20 MiB must give the same error.
  for (const std::string& meta : {"\"" + std::string(4095, 'x') + "\"", "\"" + std::string(20 << 20, 'x') + "\""}) {
    std::tie(ok, err) = app.call("playlist_meta", {{"playlistId", p}, {"meta", meta}});
    EXPECT_FALSE(ok);
    EXPECT_EQ(err, "Invalid label: longer than 4096 bytes");
  }
  // The refused texts leave the last accepted label in place.
  EXPECT_EQ(app.call("playlist", {{"id", p}}).second["playlist"]["meta"], longest);
}

}  // namespace

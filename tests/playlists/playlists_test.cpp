// Playlist commands over a small library: smart playlists read through the rules,
// normal playlists through their entries.
#include "library/playlists.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <utility>

#include "lib/current_version.hpp"
#include "lib/database.hpp"
#include "lib/db.hpp"
#include "library/records.hpp"
#include "playlists/song_rows.hpp"
#include "support/test_support.hpp"

using namespace orvanta;
using namespace orvanta::test;

namespace {

class Library : public ::testing::Test {
 protected:
  void SetUp() override {
    const int64_t now = db::now_seconds();
    auto c = app.state().db.lock();
    c->exec("DELETE FROM playlists");  // the seeded smart playlists, where a test wants none
    add_song(*c, {.title = "Alpha",
                  .artist = "Ann",
                  .album = "Zeta",
                  .genre = "Rock",
                  .year = 1990,
                  .duration = 100,
                  .date_added = now - 2 * 86400,
                  .play_count = 5,
                  .last_played = now - 3600,
                  .rating = 5,
                  .favorite = 1,
                  .composers = {{"Bach", "tag"}}});
    add_song(*c, {.title = "beta",
                  .artist = "Bob",
                  .album_artist = "Various",
                  .album = "yankee",
                  .genre = "Jazz",
                  .year = 2005,
                  .duration = 300,
                  .date_added = now - 40 * 86400,
                  .play_count = 1,
                  .last_played = now - 90 * 86400,
                  .rating = 3,
                  .composers = {{"Ann", "album_artist"}}});
    add_song(*c, {.title = "x' OR '1'='1",
                  .artist = "Cy",
                  .year = 0,
                  .duration = 50,
                  .date_added = now - 400 * 86400,
                  .path = "/other/100%_done.mp3"});
    add_song(*c, {.title = "Gone", .artist = "Ann", .album = "Zeta", .duration = 10, .date_added = now, .missing = 1});
  }

  std::vector<std::string> titles(const Json& songs) {
    std::vector<std::string> out;
    for (const Json& s : songs) out.push_back(s["title"].get<std::string>());
    return out;
  }

  // A normal list's answer built as a tree from the plain query of its entries
  // and songs_by_ids, on the main connection.
  Json plain_answer(int64_t id) {
    auto c = app.state().db.lock();
    auto st = c->prepare(
        "SELECT ps.id, ps.song_id, ps.side FROM playlist_songs ps JOIN songs s ON s.id = ps.song_id\n"
        "    WHERE ps.playlist_id = ?1 AND s.missing = 0 ORDER BY ps.side, ps.position, ps.id");
    st.bind_values(id);
    std::vector<int64_t> entry_ids, song_ids;
    std::vector<std::string> sides;
    while (st.step()) {
      entry_ids.push_back(st.get_i64(0));
      song_ids.push_back(st.get_i64(1));
      sides.push_back(st.get_text(2));
    }
    Json expected = json_object(4);
    expected["playlist"] = library::playlist_json(library::load_playlist(*c, id));
    expected["songs"] = library::songs_json(library::songs_by_ids(*c, song_ids));
    expected["entryIds"] = entry_ids;
    expected["sides"] = sides;
    return expected;
  }

  Json smart(const std::string& rules) {
    auto [ok, p] = app.call("new_playlist", {{"name", "s"}, {"kind", "smart"}, {"rules", rules}});
    EXPECT_TRUE(ok) << p.dump();
    auto [ok2, contents] = app.call("playlist", {{"id", p["id"]}});
    EXPECT_TRUE(ok2) << contents.dump();
    EXPECT_EQ(contents["playlist"]["songCount"], contents["songs"].size());
    return contents;
  }

  TestApp app;
};
using playlists_library = Library;

struct Match {
  const char* rules;
  std::vector<std::string> titles;  // in the playlist's order
};

class SmartMatch : public Library, public ::testing::WithParamInterface<Match> {};

TEST_P(SmartMatch, SelectsThePresentSongsTheRulesName) {
  Json c = smart(GetParam().rules);
  EXPECT_EQ(titles(c["songs"]), GetParam().titles) << GetParam().rules;
  EXPECT_EQ(c["entryIds"], Json::array());
  EXPECT_EQ(c["sides"], Json::array());
}

INSTANTIATE_TEST_SUITE_P(
    playlists, SmartMatch,
    ::testing::Values(
        // Every present song, album order (no album first), the missing one never.
        Match{"{}", {"x' OR '1'='1", "beta", "Alpha"}}, Match{R"({"sort":"title"})", {"Alpha", "beta", "x' OR '1'='1"}},
        Match{R"({"sort":"play_count","limit":2})", {"Alpha", "beta"}},
        Match{R"({"sort":"play_count","limit":0})", {"Alpha", "beta", "x' OR '1'='1"}},
        Match{R"({"rules":[{"field":"title","op":"is","value":"ALPHA"}]})", {"Alpha"}},
        Match{R"({"rules":[{"field":"title","op":"is_not","value":"alpha"}],"sort":"title"})",
              {"beta", "x' OR '1'='1"}},
        Match{R"({"rules":[{"field":"title","op":"starts_with","value":"b"}]})", {"beta"}},
        // A value shaped like SQL matches only its own text.
        Match{R"({"rules":[{"field":"title","op":"is","value":"x' OR '1'='1"}]})", {"x' OR '1'='1"}},
        Match{R"({"rules":[{"field":"title","op":"contains","value":"' OR 1=1 --"}]})", {}},
        Match{R"({"rules":[{"field":"album","op":"contains","value":"ank"}]})", {"beta"}},
        Match{R"({"rules":[{"field":"genre","op":"not_contains","value":"rock"}],"sort":"title"})",
              {"beta", "x' OR '1'='1"}},
        Match{R"({"rules":[{"field":"artist","op":"contains","value":"various"}]})", {"beta"}},
        Match{R"({"rules":[{"field":"path","op":"contains","value":"100%"}]})", {"x' OR '1'='1"}},
        Match{R"({"rules":[{"field":"composer","op":"is","value":"ann"}]})", {"beta"}},
        Match{R"({"rules":[{"field":"year","op":"gte","value":" 1990 "}],"sort":"year"})", {"beta", "Alpha"}},
        Match{R"({"rules":[{"field":"year","op":"lt","value":"nineteen"}]})", {}},
        Match{R"({"rules":[{"field":"rating","op":"eq","value":5}]})", {"Alpha"}},
        Match{R"({"rules":[{"field":"favorite","op":"is","value":true}]})", {"Alpha"}},
        Match{R"({"rules":[{"field":"duration","op":"lte","value":100}],"sort":"title"})", {"Alpha", "x' OR '1'='1"}},
        Match{R"({"rules":[{"field":"play_count","op":"gt","value":1}]})", {"Alpha"}},
        Match{R"({"rules":[{"field":"date_added","op":"within_days","value":30}]})", {"Alpha"}},
        Match{R"({"rules":[{"field":"date_added","op":"within_days","value":-1}]})", {}},
        Match{R"({"rules":[{"field":"last_played","op":"within_days","value":7.9}]})", {"Alpha"}},
        Match{R"({"rules":[{"field":"last_played","op":"not_within_days","value":30}],"sort":"title"})",
              {"beta", "x' OR '1'='1"}},
        Match{
            R"({"match":"any","rules":[{"field":"title","op":"is","value":"alpha"},{"field":"genre","op":"is","value":"jazz"}],"sort":"title"})",
            {"Alpha", "beta"}},
        Match{
            R"({"match":"ANY","rules":[{"field":"title","op":"is","value":"alpha"},{"field":"genre","op":"is","value":"jazz"}]})",
            {}}));

TEST_F(playlists_library, RulesThatDoNotReadAreRefusedAndNothingIsStored) {
  std::string many = R"({"rules":[)";
  for (int i = 0; i < 1500; ++i) many += std::string(i ? "," : "") + R"({"field":"title","op":"is","value":"a"})";
  many += "]}";
  struct Case {
    std::string rules;
    std::string starts;
  };
  for (const Case& k :
       {Case{R"({"limit":12.5})", "Invalid rules: "}, Case{R"({"sort":"x","sort":"y"})", "Invalid rules: "},
        Case{"", "Invalid rules: "}, Case{many, "Invalid rules: "}}) {
    auto [ok, err] = app.call("new_playlist", {{"name", "n"}, {"kind", "smart"}, {"rules", k.rules}});
    ASSERT_FALSE(ok);
    EXPECT_EQ(err.get<std::string>().rfind(k.starts, 0), 0u) << err;
  }
  EXPECT_EQ(app.call("playlists").second, Json::array());

  auto [ok, p] = app.call("new_playlist", {{"name", "keep"}, {"kind", "smart"}, {"rules", R"({"sort":"title"})"}});
  ASSERT_TRUE(ok);
  auto [ok2, err] = app.call("edit_playlist", {{"id", p["id"]}, {"name", "changed"}, {"rules", many}});
  EXPECT_FALSE(ok2);
  auto [ok3, list] = app.call("playlists");
  ASSERT_TRUE(ok3);
  EXPECT_EQ(list[0]["name"], "keep");
  EXPECT_EQ(list[0]["rules"], R"({"sort":"title"})");
}

TEST_F(playlists_library, NewEditAndRemove) {
  auto [ok, p] = app.call("new_playlist", {{"name", "\u00a0 Mine \t"}, {"kind", "Smart"}, {"rules", R"({"limit":1})"}});
  ASSERT_TRUE(ok) << p;
  EXPECT_EQ(p, Json::parse(R"({"id":)" + p["id"].dump() +
                           R"(,"name":"Mine","kind":"normal","rules":"{\"limit\":1}","meta":null,"songCount":0})"));
  auto [ok2, e] = app.call("edit_playlist", {{"id", p["id"]}, {"name", " New "}, {"rules", nullptr}});
  ASSERT_TRUE(ok2);
  EXPECT_EQ(e["name"], "New");
  EXPECT_EQ(e["rules"], R"({"limit":1})");
  auto [ok3, s] = app.call("new_playlist", {{"name", "all"}, {"kind", "smart"}, {"rules", nullptr}});
  ASSERT_TRUE(ok3);
  EXPECT_EQ(s["songCount"], 3);
  EXPECT_EQ(app.call("edit_playlist", {{"id", 999}, {"name", "x"}}).second, "Query returned no rows");
  EXPECT_EQ(app.call("playlist", {{"id", 999}}).second, "Query returned no rows");
  EXPECT_EQ(app.call("remove_playlist", {{"id", p["id"]}}), std::make_pair(true, Json(nullptr)));
  EXPECT_EQ(app.call("remove_playlist", {{"id", 999}}), std::make_pair(true, Json(nullptr)));
  EXPECT_EQ(app.call("playlists").second.size(), 1u);
}

// Every list of playlists carries each name: one of megabytes would make every
// such answer as large. Names are counted in characters, after trimming.
TEST_F(playlists_library, NamesOverAThousandCharactersAreRefused) {
  const std::string e_acute = "\u00e9";
  std::string many_e;
  for (int i = 0; i < 1000; ++i) many_e += e_acute;
  const struct {
    std::string name;
    bool kept;
  } cases[] = {
      {std::string(1000, 'a'), true},
      {many_e, true},
      {std::string(3000, ' ') + "b" + std::string(999, 'b') + "\t", true},
      {std::string(1001, 'c'), false},
      {many_e + e_acute, false},
      {std::string(20 << 20, 'd'), false},
  };
  const std::string refused = "The playlist name is too long (at most 1000 characters)";
  auto [ok0, keep] = app.call("new_playlist", {{"name", "keep"}, {"kind", "normal"}});
  ASSERT_TRUE(ok0);
  for (const auto& c : cases) {
    const std::string shown = c.name.substr(0, 12) + "... " + std::to_string(c.name.size());
    auto [ok, made] = app.call("new_playlist", {{"name", c.name}, {"kind", "normal"}});
    EXPECT_EQ(ok, c.kept) << shown;
    if (!ok) {
      EXPECT_EQ(made, refused) << shown;
    }
    auto [ok2, edited] = app.call("edit_playlist", {{"id", keep["id"]}, {"name", c.name}});
    EXPECT_EQ(ok2, c.kept) << shown;
    if (!ok2) {
      EXPECT_EQ(edited, refused) << shown;
    } else {
      ASSERT_TRUE(app.call("edit_playlist", {{"id", keep["id"]}, {"name", "keep"}}).first);
    }
  }
  auto [ok, lists] = app.call_text("playlists");
  ASSERT_TRUE(ok);
  EXPECT_LT(lists.size(), 10000u);
  EXPECT_EQ(Json::parse(lists).size(), 4u);  // "keep" and the three names kept
}

TEST_F(playlists_library, PlaylistsAreListedByKindThenName) {
  for (auto [name, kind] : {std::pair{"b", "normal"}, {"A", "smart"}, {"c", "mixtape"}, {"a", "normal"}})
    ASSERT_TRUE(app.call("new_playlist", {{"name", name}, {"kind", kind}}).first);
  std::vector<std::string> names;
  for (const Json& p : app.call("playlists").second) names.push_back(p["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "A"}));
}

TEST_F(playlists_library, NormalPlaylistLeavesMissingSongsOut) {
  auto [ok, p] = app.call("new_playlist", {{"name", "n"}, {"kind", "normal"}});
  ASSERT_TRUE(ok);
  // Songs 1..4; song 4 is missing. Song 2 twice, one on side B.
  ASSERT_TRUE(app.call("playlist_add", {{"playlistId", p["id"]}, {"songIds", {2, 4, 1, 2}}}).first);
  ASSERT_TRUE(app.call("playlist_add", {{"playlistId", p["id"]}, {"songIds", {3}}, {"side", "B"}}).first);
  auto [ok2, c] = app.call("playlist", {{"id", p["id"]}});
  ASSERT_TRUE(ok2);
  EXPECT_EQ(titles(c["songs"]), (std::vector<std::string>{"beta", "Alpha", "beta", "x' OR '1'='1"}));
  EXPECT_EQ(c["entryIds"], Json::parse("[1,3,4,5]"));
  EXPECT_EQ(c["sides"], Json::parse(R"(["A","A","A","B"])"));
  EXPECT_EQ(c["playlist"]["songCount"], 4);
}

// The entries come in the list's order (side, position, then entry id), with
// the records songs_by_ids gives, whether or not the order's index is there; the
// answer's text is byte for byte that of the same answer built as a tree.
TEST_F(playlists_library, NormalPlaylistOrderAndRecordsMatchThePlainQuery) {
  auto [ok, p] = app.call("new_playlist", {{"name", "n \x01 \xC3("}, {"kind", "mixtape"}});
  ASSERT_TRUE(ok);
  const int64_t id = p["id"].get<int64_t>();
  {
    auto c = app.state().db.lock();
    // Text of every kind, and measured loudness (numbers that are not whole).
    add_song(*c, {.title = "bad \xFF\xC3 utf-8 \"quoted\"\ttab",
                  .artist = "\xE2\x82",
                  .album = "Zeta",
                  .duration = 0.1,
                  .path = "/music/\x80\\back.mp3"});
    c->exec("UPDATE songs SET loudness = -9.25 + id / 3.0, peak = 0.1 * id WHERE id IN (1, 5)");
    c->prepare("UPDATE songs SET composer = ?1 WHERE id = 5").bind_values(std::string("C\u00e9 \"q\"\t\\ \x01")).exec();
    auto add = c->prepare("INSERT INTO playlist_songs (playlist_id, song_id, position, side) VALUES (?1, ?2, ?3, ?4)");
    // Ties on position, sides out of order, the missing song 4 among them.
    const std::vector<std::tuple<int64_t, int64_t, std::string>> rows = {{3, 2, "B"}, {1, 1, "A"}, {2, 1, "A"},
                                                                         {4, 0, "A"}, {2, 0, "B"}, {1, 2, "B"},
                                                                         {3, 1, "A"}, {1, 0, "A"}, {5, 3, "A"}};
    for (const auto& [song, position, side] : rows) {
      add.bind_values(id, song, position, side).exec();
      add.reset();
    }
  }
  for (bool with_index : {true, false}) {
    SCOPED_TRACE(with_index ? "with the index" : "without it");
    if (!with_index) app.state().db.lock()->exec("DROP INDEX playlist_songs_side_order");
    Json expected = plain_answer(id);
    ASSERT_EQ(expected["entryIds"].size(), 8u);
    EXPECT_EQ(expected["playlist"]["songCount"], 8);
    auto [ok2, text] = app.call_text("playlist", {{"id", id}});
    ASSERT_TRUE(ok2) << text;
    EXPECT_EQ(text, dump_json(expected));
  }
}

// Start-up warming keeps the texts of the longest normal lists and mixtapes, as
// many as fit 20,000 entries together, longest first, none under 2,000 entries
// and no smart list. A warmed text, and a long list read afresh on a side
// connection, are byte for byte the answer built from the plain query; after a
// write the answer follows it.
TEST_F(playlists_library, TheLongestListsAreWarmedAsTheirFreshAnswers) {
  struct List {
    const char* kind;
    int entries;
    bool warmed;
  };
  const std::vector<List> lists = {{"normal", 15000, true}, {"mixtape", 6000, false}, {"mixtape", 4000, true},
                                   {"normal", 1999, false}, {"smart", 3000, false},   {"normal", 2000, false}};
  std::vector<int64_t> ids;
  {
    auto c = app.state().db.lock();
    for (const List& l : lists) {
      c->prepare("INSERT INTO playlists (name, kind, rules, created_at) VALUES ('l', ?1, ?2, 1)")
          .bind_values(l.kind,
                       std::string(l.kind) == "smart" ? std::optional<std::string>("{\"rules\":[]}") : std::nullopt)
          .exec();
      ids.push_back(c->last_insert_rowid());
      // Songs 1 to 4 over and over, the missing song 4 among them.
      c->prepare(
           "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?2)\n"
           "INSERT INTO playlist_songs (playlist_id, song_id, position, side) SELECT ?1, i % 4 + 1, i, 'A' FROM n")
          .bind_values(ids.back(), l.entries)
          .exec();
    }
  }
  auto kept = [&](int64_t id) {
    return app.state().read_cache.find<std::string>(*current_version(app.state()), "playlist:" + std::to_string(id));
  };
  auto fresh = [&](int64_t id) {
    app.state().read_cache.clear();
    return app.call_text("playlist", {{"id", id}}).second;
  };
  {
    db::Connection side = open_side_reader(app.state().db_path.string());
    library::warm_long_lists(app.state(), side);
  }
  // The album averages with them, for a long list read again after a play.
  EXPECT_NE(app.state().read_cache.find<library::AlbumLoudness>(*current_version(app.state()), "album_loudness"),
            nullptr);
  std::vector<std::shared_ptr<const std::string>> warmed;
  for (size_t i = 0; i < lists.size(); ++i) {
    warmed.push_back(kept(ids[i]));
    EXPECT_EQ(warmed.back() != nullptr, lists[i].warmed) << i;
  }
  for (size_t i = 0; i < lists.size(); ++i) {
    if (!warmed[i]) continue;
    auto [ok, text] = app.call_text("playlist", {{"id", ids[i]}});
    ASSERT_TRUE(ok) << text;
    EXPECT_EQ(text, *warmed[i]) << i;
    EXPECT_EQ(text, dump_json(plain_answer(ids[i]))) << i;
  }
  // Every normal list and mixtape, long or short, read afresh.
  for (size_t i = 0; i < lists.size(); ++i) {
    if (std::string(lists[i].kind) != "smart") {
      EXPECT_EQ(fresh(ids[i]), dump_json(plain_answer(ids[i]))) << i;
    }
  }
  // Kept again, then a play of a listed song, a change of its album's loudness,
  // that measured song moved to another album: each next answer is the plain one.
  for (const char* write :
       {"UPDATE songs SET play_count = play_count + 1 WHERE id = 2", "UPDATE songs SET loudness = -6.5 WHERE id = 1",
        "UPDATE songs SET album_id = (SELECT album_id FROM songs WHERE id = 2) WHERE id = 1"}) {
    const std::string before = app.call_text("playlist", {{"id", ids[0]}}).second;
    app.state().db.lock()->exec(write);
    const std::string after = app.call_text("playlist", {{"id", ids[0]}}).second;
    EXPECT_NE(after, before) << write;
    EXPECT_EQ(after, dump_json(plain_answer(ids[0]))) << write;
  }
}

// A play, a rating or a favourite of a listed song changes a long list's
// answer; it is computed ahead again, so the next open finds it kept, and kept
// as the plain answer.
TEST_F(playlists_library, LongListsAreWarmedAgainAfterAPlayOrARating) {
  int64_t id = 0;
  {
    auto c = app.state().db.lock();
    c->exec("INSERT INTO playlists (name, kind, created_at) VALUES ('long', 'normal', 1)");
    id = c->last_insert_rowid();
    c->prepare(
         "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 2500)\n"
         "INSERT INTO playlist_songs (playlist_id, song_id, position, side) SELECT ?1, i % 3 + 1, i, 'A' FROM n")
        .bind_values(id)
        .exec();
  }
  const std::string key = "playlist:" + std::to_string(id);
  auto kept_now = [&] { return app.state().read_cache.find<std::string>(*current_version(app.state()), key); };
  // Waits for the warming the write set off, on the blocking pool.
  auto kept_soon = [&] {
    for (int i = 0; i < 1000; ++i) {
      if (auto k = kept_now()) return k;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::shared_ptr<const std::string>();
  };
  for (auto [name, args] : std::vector<std::pair<std::string, Json>>{{"played", {{"songId", 2}}},
                                                                     {"rate_song", {{"songId", 1}, {"stars", 4}}},
                                                                     {"favorite_toggle", {{"songId", 3}}}}) {
    const std::string before = app.call_text("playlist", {{"id", id}}).second;
    ASSERT_TRUE(app.call_text(name, args).first) << name;
    auto kept = kept_soon();
    ASSERT_NE(kept, nullptr) << name;
    EXPECT_NE(*kept, before) << name;
    EXPECT_EQ(*kept, dump_json(plain_answer(id))) << name;
  }
}

// An open right after a play, a rating or a favourite waits for no warming of
// the list under way (here one begun and held until the end): the lists' kept
// texts are mended by the write itself, and kept at the version it leaves, long
// and short lists alike; each open answers from them, as the plain answer.
TEST_F(playlists_library, AnOpenRightAfterAPlayWaitsForNoWarming) {
  std::vector<int64_t> ids;
  {
    auto c = app.state().db.lock();
    // A long list (read on a side connection) and a short one, songs 1 to 4
    // over and over, the missing song 4 among them.
    for (int entries : {2500, 9}) {
      c->exec("INSERT INTO playlists (name, kind, created_at) VALUES ('l', 'normal', 1)");
      ids.push_back(c->last_insert_rowid());
      c->prepare(
           "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?2)\n"
           "INSERT INTO playlist_songs (playlist_id, song_id, position, side) SELECT ?1, i % 4 + 1, i, 'A' FROM n")
          .bind_values(ids.back(), entries)
          .exec();
    }
  }
  ReadCache& cache = app.state().read_cache;
  const std::string key = "playlist:" + std::to_string(ids[0]);
  for (int64_t id : ids) ASSERT_TRUE(app.call_text("playlist", {{"id", id}}).first);
  // A warming of the long list, begun and not ended.
  auto held = cache.begin(*current_version(app.state()), key, Reads::everything());
  ASSERT_NE(held, nullptr);
  auto release = [&, done = false]() mutable {
    if (!std::exchange(done, true)) cache.end<std::string>(held, nullptr, 0);
  };
  struct AtEnd {
    std::function<void()> run;
    ~AtEnd() { run(); }
  } at_end{[&] { release(); }};

  for (auto [name, args] : std::vector<std::pair<std::string, Json>>{{"played", {{"songId", 2}}},
                                                                     {"played", {{"songId", 2}}},
                                                                     {"rate_song", {{"songId", 1}, {"stars", 4}}},
                                                                     {"favorite_toggle", {{"songId", 3}}},
                                                                     {"played", {{"songId", 4}}}}) {
    ASSERT_TRUE(app.call_text(name, args).first) << name;
    for (int64_t id : ids) {
      const std::string expected = dump_json(plain_answer(id));
      auto kept = cache.find<std::string>(*current_version(app.state()), "playlist:" + std::to_string(id));
      // (Compared whole, not printed: the long list's text is 1 MB.)
      EXPECT_TRUE(kept && *kept == expected) << (kept ? "kept otherwise: " : "none kept: ") << name << " " << id;
      auto open = std::async(std::launch::async, [&] { return app.call_text("playlist", {{"id", id}}); });
      // Bounds a failure only: an open that waits for the held warming would
      // never end, and is let go before the test stops.
      if (open.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        release();
        FAIL() << "the open waited for the warming: " << name << " " << id;
      }
      auto [ok, text] = open.get();
      ASSERT_TRUE(ok) << name << " " << id;
      EXPECT_TRUE(text == expected) << name << " " << id;
    }
  }
}

// The album averages read album by album and in one walk of every album agree:
// missing songs count, albums without a measured song and songs without an
// album have none.
TEST_F(playlists_library, AlbumLoudnessTheSameEitherWay) {
  auto c = app.state().db.lock();
  c->exec("UPDATE songs SET loudness = -7.5 WHERE id = 1");
  c->exec("UPDATE songs SET loudness = -10.25 WHERE id = 4");
  add_song(*c, {.title = "Other", .album = "Kilo"});
  c->exec("UPDATE songs SET loudness = -3.0 WHERE id = 5");
  std::vector<library::Song> by_album = library::songs_by_ids(*c, {1, 2, 3, 4});
  std::vector<library::Song> walked = by_album;
  library::fill_album_loudness(*c, by_album, 1000);
  library::fill_album_loudness(*c, walked, 0);
  std::vector<std::optional<double>> expected = {-8.875, std::nullopt, std::nullopt, -8.875};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(by_album[i].album_loudness, expected[i]) << i;
    EXPECT_EQ(walked[i].album_loudness, expected[i]) << i;
  }
}

TEST_F(playlists_library, SeededSmartPlaylistsCapTheirCount) {
  TestApp fresh;
  {
    auto c = fresh.state().db.lock();
    for (int i = 0; i < 205; ++i) add_song(*c, {.title = "t" + std::to_string(i), .date_added = db::now_seconds()});
  }
  auto [ok, list] = fresh.call("playlists");
  ASSERT_TRUE(ok);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["name"], "Most Played");
  EXPECT_EQ(list[0]["songCount"], 0);
  EXPECT_EQ(list[1]["name"], "Recently Added");
  EXPECT_EQ(list[1]["songCount"], 200);
  EXPECT_EQ(fresh.call("playlist", {{"id", list[1]["id"]}}).second["songs"].size(), 200u);
}

}  // namespace

namespace {

// The list's counts, read for every list at once and kept, are those each list
// gives alone, after entries are added, a song goes missing, a song is played.
TEST_F(playlists_library, ListedCountsAreThoseOfEachPlaylistAlone) {
  std::vector<int64_t> ids;
  for (auto [name, kind] : {std::pair{"n", "normal"}, {"m", "mixtape"}, {"e", "normal"}}) {
    auto [ok, p] = app.call("new_playlist", {{"name", name}, {"kind", kind}});
    ASSERT_TRUE(ok);
    ids.push_back(p["id"]);
  }
  ASSERT_TRUE(app.call("playlist_add", {{"playlistId", ids[0]}, {"songIds", {2, 4, 1, 2}}}).first);
  ASSERT_TRUE(app.call("playlist_add", {{"playlistId", ids[1]}, {"songIds", {3, 1}}}).first);
  auto check = [&](const std::string& when) {
    auto [ok, list] = app.call("playlists");
    ASSERT_TRUE(ok);
    for (const Json& p : list) {
      auto [ok2, alone] = app.call("playlist", {{"id", p["id"]}});
      ASSERT_TRUE(ok2);
      EXPECT_EQ(p, alone["playlist"]) << when;
    }
  };
  check("at first");
  ASSERT_TRUE(app.call("playlist_add", {{"playlistId", ids[2]}, {"songIds", {1}}}).first);
  check("after an add");
  app.state().db.lock()->exec("UPDATE songs SET missing = 1 WHERE id = 1");
  check("after a song went missing");
  ASSERT_TRUE(app.call("played", {{"songId", 2}}).first);
  check("after a play");
  ASSERT_TRUE(app.call("remove_playlist", {{"id", ids[1]}}).first);
  check("after a removal");
}

}  // namespace

namespace {

// The smart lists' counts, read along the indexes of the newest added and the
// most played, are those of a plain pass over every song: below and at their
// limit, with missing songs among the newest, ties on the date and on the play
// count, and songs never played.
TEST_F(playlists_library, SmartCountsEqualThePlainCount) {
  TestApp fresh;
  const int64_t now = db::now_seconds();
  {
    auto c = fresh.state().db.lock();
    for (int i = 0; i < 320; ++i) {
      // Days ago: 0.5 to 79.5 in half days, four songs per date; every fifth missing.
      add_song(*c, {.title = "t" + std::to_string(i),
                    .date_added = now - 43200 - (i / 4) * 86400,
                    .play_count = i % 3 == 0 ? 0 : i % 7,
                    .missing = i % 5 == 0 ? 1 : 0});
    }
  }
  struct Case {
    const char* rules;
    const char* condition;  // of the plain count, over present songs
    int64_t limit;          // 0: none
  };
  const std::string days30 = std::to_string(now - 30 * 86400), days10 = std::to_string(now - 10 * 86400);
  const std::vector<Case> cases = {
      {R"({"rules":[{"field":"date_added","op":"within_days","value":30}],"sort":"date_added","limit":200})",
       "date_added >= D30", 200},
      {R"({"rules":[{"field":"date_added","op":"within_days","value":30}],"sort":"date_added","limit":50})",
       "date_added >= D30", 50},
      {R"({"rules":[{"field":"date_added","op":"within_days","value":10}]})", "date_added >= D10", 0},
      {R"({"rules":[{"field":"play_count","op":"gte","value":1}],"sort":"play_count","limit":100})", "play_count >= 1",
       100},
      {R"({"rules":[{"field":"play_count","op":"gte","value":1}],"sort":"play_count","limit":500})", "play_count >= 1",
       500},
      {R"({"rules":[{"field":"play_count","op":"gt","value":5}]})", "play_count > 5", 0},
  };
  std::vector<int64_t> ids;
  for (const Case& k : cases) {
    auto [ok, p] = fresh.call("new_playlist", {{"name", "s"}, {"kind", "smart"}, {"rules", k.rules}});
    ASSERT_TRUE(ok) << p.dump();
    ids.push_back(p["id"]);
  }
  auto plain = [&](const Case& k) {
    std::string cond = k.condition;
    if (auto at = cond.find("D30"); at != std::string::npos) cond.replace(at, 3, days30);
    if (auto at = cond.find("D10"); at != std::string::npos) cond.replace(at, 3, days10);
    auto c = fresh.state().db.lock();
    auto st = c->prepare("SELECT COUNT(*) FROM songs NOT INDEXED WHERE missing = 0 AND " + cond);
    st.step();
    int64_t n = st.get_i64(0);
    return k.limit > 0 ? std::min(n, k.limit) : n;
  };
  auto check = [&](const std::string& when) {
    auto [ok, list] = fresh.call("playlists");
    ASSERT_TRUE(ok);
    for (size_t i = 0; i < cases.size(); ++i) {
      int64_t expected = plain(cases[i]);
      auto [ok2, alone] = fresh.call("playlist", {{"id", ids[i]}});
      ASSERT_TRUE(ok2);
      EXPECT_EQ(alone["playlist"]["songCount"], expected) << cases[i].rules << " " << when;
      EXPECT_EQ(alone["songs"].size(), static_cast<size_t>(expected)) << cases[i].rules << " " << when;
      for (const Json& p : list) {
        if (p["id"] == ids[i]) {
          EXPECT_EQ(p["songCount"], expected) << cases[i].rules << " " << when;
        }
      }
    }
  };
  check("at first");
  fresh.state().db.lock()->exec("UPDATE songs SET missing = 1 WHERE id % 2 = 0");
  check("with half the songs missing");
  fresh.state().db.lock()->exec("UPDATE songs SET missing = 0, play_count = 1 WHERE id % 4 = 0");
  check("with some back and played");
  fresh.state().db.lock()->exec("DROP INDEX songs_added_order");
  fresh.state().db.lock()->exec("DROP INDEX songs_play_order");
  check("without the indexes");
}

}  // namespace

namespace {

// "{"match":M,"rules":[R,R,...]}" with n copies of the rule R.
std::string repeated_rules(int n, const char* match, const char* rule) {
  std::string s = std::string(R"({"match":")") + match + R"(","rules":[)";
  for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::string(rule);
  return s + "]}";
}

// A rules text is read, and refused when it does not read, before the library is
// locked: while something else holds the lock, new_playlist and edit_playlist
// still give their refusal, and the other commands never wait on a rules text.
TEST_F(playlists_library, RulesAreReadBeforeTheLibraryIsLocked) {
  auto [ok, p] = app.call("new_playlist", {{"name", "keep"}, {"kind", "smart"}, {"rules", R"({"sort":"title"})"}});
  ASSERT_TRUE(ok);
  std::string wide = R"({"rules":[{})";
  for (int i = 1; i < 5000; ++i) wide += ",{}";
  wide += "]}";
  struct Case {
    const char* command;
    Json args;
    const char* refused;
  } cases[] = {
      {"new_playlist",
       {{"name", "n"}, {"kind", "smart"}, {"rules", wide}},
       "Invalid rules: missing key `field` in rules[0]"},
      {"new_playlist",
       {{"name", "n"}, {"kind", "normal"}, {"rules", R"({"limit":1,"limit":2})"}},
       "Invalid rules: duplicate key `limit`"},
      {"edit_playlist",
       {{"id", p["id"]}, {"name", "x"}, {"rules", wide}},
       "Invalid rules: missing key `field` in rules[0]"},
      {"edit_playlist",
       {{"id", p["id"]}, {"name", "x"}, {"rules", R"({"rules":[{"field":"title","op":1,"value":1}]})"}},
       "Invalid rules: invalid type at `rules[0].op`: an integer, expected a string"},
  };
  for (const Case& k : cases) {
    std::future<std::pair<bool, Json>> answer;
    bool answered = false;
    {
      auto held = app.state().db.lock();
      answer = std::async(std::launch::async, [&] { return app.call(k.command, k.args); });
      // Answered while the lock is held. A command that takes the lock first is
      // answered only once it is released below: the bound ends that failure.
      answered = answer.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    }
    auto [ok2, err] = answer.get();
    ASSERT_TRUE(answered) << k.command << " waited for the library lock";
    EXPECT_FALSE(ok2) << k.command;
    EXPECT_EQ(err, Json(k.refused)) << k.command;
  }
  auto [ok3, list] = app.call("playlists");
  ASSERT_TRUE(ok3);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["name"], "keep");
  EXPECT_EQ(list[0]["rules"], R"({"sort":"title"})");
}

// A rule set whose query the database refuses as too deep gets the program's own
// words, not the database's, and nothing is stored; a long one within reach is kept.
TEST_F(playlists_library, RuleSetsTooDeepForTheDatabaseAreTooManyRules) {
  auto [ok, p] = app.call("new_playlist", {{"name", "keep"}, {"kind", "smart"}, {"rules", R"({"sort":"title"})"}});
  ASSERT_TRUE(ok);
  const char* title = R"({"field":"title","op":"is","value":"a"})";
  const char* composer = R"({"field":"composer","op":"contains","value":"a"})";
  const char* year = R"({"field":"year","op":"gte","value":1})";
  const char* played = R"({"field":"last_played","op":"not_within_days","value":3})";
  struct Case {
    std::string rules;
    bool kept;
  } cases[] = {
      {repeated_rules(1500, "all", title), false},    {repeated_rules(1500, "any", year), false},
      {repeated_rules(1200, "any", composer), false}, {repeated_rules(20000, "all", played), false},
      {repeated_rules(300, "all", title), true},      {repeated_rules(300, "any", composer), true},
  };
  for (const Case& k : cases) {
    for (const char* command : {"new_playlist", "edit_playlist"}) {
      Json args = {{"name", "n"}, {"kind", "smart"}, {"rules", k.rules}};
      if (std::string(command) == "edit_playlist") args = {{"id", p["id"]}, {"name", "keep"}, {"rules", k.rules}};
      auto [ok2, got] = app.call(command, args);
      if (k.kept) {
        EXPECT_TRUE(ok2) << command << ": " << got;
        EXPECT_EQ(got["rules"], k.rules);
        if (std::string(command) == "new_playlist") {
          ASSERT_TRUE(app.call("remove_playlist", {{"id", got["id"]}}).first);
        }
      } else {
        EXPECT_FALSE(ok2) << command;
        EXPECT_EQ(got, Json("Invalid rules: too many rules")) << command;
      }
    }
  }
  ASSERT_TRUE(app.call("edit_playlist", {{"id", p["id"]}, {"name", "keep"}, {"rules", R"({"sort":"title"})"}}).first);
  EXPECT_EQ(app.call("playlists").second.size(), 1u);
}

// A query made ready from a smart list's rules text (outside the lock) is used
// only while the list still holds that text: an edit in between reads it afresh.
TEST_F(playlists_library, ReadyQueriesServeOnlyTheRulesTheyWereMadeFrom) {
  auto [ok, p] = app.call("new_playlist", {{"name", "s"}, {"kind", "smart"}, {"rules", R"({"limit":1})"}});
  ASSERT_TRUE(ok);
  const int64_t id = p["id"];
  // Made as from {"limit":2}, the text given each time.
  auto ready_from = [&](std::string text) {
    library::SmartQueries ready;
    ready.emplace(id, library::smart_query(std::move(text), library::read_smart_rules(R"({"limit":2})")));
    return ready;
  };
  struct Case {
    const char* text;
    int64_t count;
  } cases[] = {{R"({"limit":1})", 2}, {R"({"limit":3})", 1}, {R"({"limit": 1})", 1}};
  auto c = app.state().db.lock();
  for (const Case& k : cases) {
    library::SmartQueries ready = ready_from(k.text);
    EXPECT_EQ(library::load_playlist(*c, id, &ready).song_count, k.count) << k.text;
    EXPECT_EQ(library::playlist_contents(*c, id, nullptr, &ready).songs.size(), static_cast<size_t>(k.count)) << k.text;
  }
}

}  // namespace
